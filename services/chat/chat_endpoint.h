// The chat service's WebSocket endpoint: authenticates the upgrade with a session ticket and connects
// each accepted connection to the hub.
#pragma once

#include "services/auth/ticket.h"
#include "services/chat/chat_hub.h"
#include "services/server/websocket_endpoint.h"

namespace ruvo::chat {

// Close code of a connection refused for its ticket (missing, forged or expired) or a missing app id.
inline constexpr uint16_t kCloseUnauthenticated = 4001;

// `hub` and `authority` must outlive the server's Stop().
services::WebSocketEndpoint MakeChatEndpoint(ChatHub& hub, const services::TicketAuthority& authority);

}  // namespace ruvo::chat
