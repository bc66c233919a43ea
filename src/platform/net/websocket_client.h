// A WebSocket client (Boost.Beast) on its own I/O thread. Callbacks run on that thread, one at a time and
// in order; users hand them to the main thread themselves (see platform/room). One connection at a time:
// Connect() replaces any earlier one, whose callbacks then stop.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ruvo::net {

class WebSocketClient {
 public:
  struct Options {
    std::chrono::milliseconds connectTimeout{5'000};  // TCP connect and WebSocket handshake
    // Keep-alive: the client pings when the line is quiet and drops a server silent for this long.
    std::chrono::milliseconds idleTimeout{10'000};
    size_t maxMessageBytes = 4 << 20;
    // wss://: TLS with the server's certificate checked against the system's authorities, or only against
    // `caFile` (PEM) when given, and its name or IP address against the host connected to.
    bool tls = false;
    std::string caFile;
  };
  struct Callbacks {
    std::function<void()> onOpen;
    std::function<void(std::string message)> onMessage;
    // Exactly once per Connect(): the connection failed, was closed by either side, or timed out.
    std::function<void(std::string why)> onClosed;
  };

  WebSocketClient();
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Thread-safe. `host` is an address or a name resolved on the I/O thread.
  void Connect(std::string host, uint16_t port, std::string path, Options options, Callbacks callbacks);
  // Thread-safe; queued behind earlier messages, dropped when not connected.
  void Send(std::string message);
  // Thread-safe; sends what is queued, then closes. onClosed follows.
  void Close();
  // Drops the connection at once without a close frame, as a lost network would (tests, watchdogs).
  void Abort();

  // The I/O thread's executor, for timers whose handlers must run beside the callbacks.
  boost::asio::any_io_executor Executor() { return io_.get_executor(); }

 private:
  class Connection;

  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::mutex mutex_;
  std::shared_ptr<Connection> current_;
  std::thread thread_;
};

}  // namespace ruvo::net
