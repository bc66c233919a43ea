// WebSocket endpoints of ruvo-server, one per path ("/room", "/chat"). A service registers a factory:
//
//   WebSocketEndpoint endpoint;
//   endpoint.factory = [&](std::shared_ptr<WebSocketConnection> connection, const HttpRequest& upgrade) {
//     return std::make_unique<MyHandler>(std::move(connection));   // nullptr refuses the connection
//   };
//   server.AddWebSocket("/chat", std::move(endpoint));
//
// The server makes one handler per accepted connection and calls it on that connection's I/O thread: never
// two calls at once for one connection, OnMessage in arrival order, OnClose exactly once at the end (peer
// closed, timeout, error, Close() or server stop). After OnClose the handler is destroyed. Handlers of
// different connections run in parallel on the I/O pool, so state shared between connections needs its
// own lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/server/http_router.h"

namespace ruvo::services {

// Thread-safe handle to one accepted WebSocket connection; stays valid (as a no-op) after it closed.
class WebSocketConnection {
 public:
  virtual ~WebSocketConnection() = default;
  // Queues one message; messages leave in the order of the calls. A peer that lets the queue grow past the
  // endpoint's maxQueuedBytes is closed (it does not read).
  virtual void Send(std::string message, bool binary = true) = 0;
  // The same for one message sent to many connections: the bytes are shared, not copied.
  virtual void SendShared(std::shared_ptr<const std::string> message, bool binary = true) = 0;
  // Sends what is queued, then a close frame with `code` and `reason`; OnClose follows.
  virtual void Close(uint16_t code, std::string reason) = 0;
  virtual uint64_t Id() const = 0;
  virtual const std::string& RemoteAddress() const = 0;
};

class WebSocketHandler {
 public:
  virtual ~WebSocketHandler() = default;
  virtual void OnMessage(std::string_view message, bool binary) = 0;
  virtual void OnClose() = 0;
};

using WebSocketHandlerFactory = std::function<std::unique_ptr<WebSocketHandler>(
    std::shared_ptr<WebSocketConnection> connection, const HttpRequest& upgrade)>;

struct WebSocketEndpoint {
  WebSocketHandlerFactory factory;
  // Messages above this size close the connection with 1009 (message too big) before they are read whole.
  size_t maxMessageBytes = 1 << 20;
  // Nothing received for this long (the server pings at half of it) closes the connection.
  std::chrono::milliseconds idleTimeout{10'000};
  size_t maxQueuedBytes = 8 << 20;
  // Binary messages that queue up behind a write leave together as one message, their bytes back to back
  // (up to 64 KiB): one system call instead of many when a peer falls behind. Only for protocols whose
  // frames delimit themselves.
  bool coalesceBinary = false;
  // How long a message may wait for more to the same peer before its write starts; 0 waits only for the
  // handlers the I/O thread already has ready. A longer wait trades that much latency for fewer writes.
  std::chrono::microseconds writeDelay{0};
};

}  // namespace ruvo::services
