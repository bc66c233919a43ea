/*
 * Turns a WebSocket upgrade into a chat session. The factory takes the ticket and app id from the
 * headers or the query string, verifies them, and either closes the connection or registers it
 * with the hub. From then on ChatConnection carries incoming frames and the close to the hub under
 * the session id, while ConnectionSink carries the hub's frames back.
 */
#include "services/chat/chat_endpoint.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "platform/wire/chat_protocol.h"

namespace ruvo::chat {
namespace http = services::http;

namespace {

// Monotonic time for the hub's rate limiting, unaffected by changes to the wall clock.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The value of `name` in the query string of `target` (no percent-decoding: tickets and app ids are
// url-safe by construction).
std::string QueryValue(std::string_view target, std::string_view name) {
  auto q = target.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    auto eq = pair.find('=');
    // The first match wins, and only the first '=' splits a pair, so a value may contain more of
    // them. For "/chat?ticket=abc&app=x" and the name "app", the first pair is skipped and "x" is
    // returned.
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return std::string(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return {};
}

std::string Header(const services::HttpRequest& r, std::string_view name) {
  auto it = r.find(services::BeastView(name));
  return it == r.end() ? std::string() : std::string(services::StdView(it->value()));
}

class ConnectionSink : public ChatSink {
 public:
  // Shares ownership of the connection, so it stays alive as long as the hub's session holds the
  // sink.
  explicit ConnectionSink(std::shared_ptr<services::WebSocketConnection> c) : connection_(std::move(c)) {}
  void Send(std::string frame) override { connection_->Send(std::move(frame), true); }
  void Close() override { connection_->Close(1000, "closed by the chat service"); }

 private:
  std::shared_ptr<services::WebSocketConnection> connection_;
};

class ChatConnection : public services::WebSocketHandler {
 public:
  ChatConnection(ChatHub& hub, ChatHub::SessionId id) : hub_(hub), id_(id) {}
  void OnMessage(std::string_view message, bool) override { hub_.Receive(id_, message, SteadyMs()); }
  // Also runs after the hub itself has dropped the session; Disconnect then finds no such id and
  // does nothing.
  void OnClose() override { hub_.Disconnect(id_); }

 private:
  ChatHub& hub_;
  ChatHub::SessionId id_;
};

// Holds a refused connection until the close completes.
class RefusedConnection : public services::WebSocketHandler {
 public:
  void OnMessage(std::string_view, bool) override {}
  void OnClose() override {}
};

}  // namespace

services::WebSocketEndpoint MakeChatEndpoint(ChatHub& hub, const services::TicketAuthority& authority) {
  services::WebSocketEndpoint endpoint;
  endpoint.maxMessageBytes = 64 * 1024;
  endpoint.idleTimeout = std::chrono::seconds(30);
  endpoint.factory =
      [&hub, &authority](
          std::shared_ptr<services::WebSocketConnection> connection,
          const services::HttpRequest& upgrade) -> std::unique_ptr<services::WebSocketHandler> {
    const std::string_view target = services::StdView(upgrade.target());
    std::string ticket = Header(upgrade, "Authorization");
    // Only a Bearer header supplies the ticket; with no header or another scheme, the query string
    // is used. The 7 erased characters are "Bearer " with its space.
    if (ticket.rfind("Bearer ", 0) == 0) {
      ticket.erase(0, 7);
    } else {
      ticket = QueryValue(target, "ticket");
    }
    std::string app = Header(upgrade, "X-Ruvo-App");
    if (app.empty()) app = QueryValue(target, "app");

    auto check = authority.Verify(ticket, services::Clock::now());
    // A ticket error takes precedence in the reported reason. An app id over 128 bytes is refused
    // in the same way as a missing one.
    if (!check.Ok() || app.empty() || app.size() > 128) {
      const std::string why =
          !check.Ok() ? std::string(services::TicketErrorText(check.error)) : "missing app id";
      spdlog::warn("chat {} from {}: refused: {}", connection->Id(), connection->RemoteAddress(), why);
      connection->Close(kCloseUnauthenticated, "chat login refused: " + why);
      return std::make_unique<RefusedConnection>();
    }
    // Connected under the player id from the verified ticket, not under a name the client sends,
    // so the hub can use it as the sender of messages.
    auto id =
        hub.Connect(app, check.claims.playerId, std::make_shared<ConnectionSink>(connection), SteadyMs());
    spdlog::info("chat {} from {}: user {} connected", connection->Id(), connection->RemoteAddress(),
                 check.claims.playerId);
    return std::make_unique<ChatConnection>(hub, id);
  };
  return endpoint;
}

}  // namespace ruvo::chat
