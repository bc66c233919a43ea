// Binds the backend's ticket hooks to the server's ticket authority.
#pragma once

#include "services/auth/ticket.h"
#include "services/backend/backend_service.h"

namespace ruvo::backend {

// `authority` must outlive the hooks.
TicketHooks TicketHooksFor(const services::TicketAuthority& authority, std::function<int64_t()> unixMs);

}  // namespace ruvo::backend
