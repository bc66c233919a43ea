// ruvo-server's one listening port: HTTP routes and WebSocket endpoints by path, served by an I/O thread
// pool. The same class runs inside the program, inside tests and inside the game client (127.0.0.1 and an
// ephemeral port). Register routes and endpoints, Start(), and Stop() before destroying any service that
// registered handlers here: Stop() returns only when no handler of any connection runs or will run.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/server/http_router.h"
#include "services/server/memory_budget.h"
#include "services/server/websocket_endpoint.h"

namespace ruvo::services {

struct ServerOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 0;  // 0: an ephemeral port, see Server::Port()
  // TLS for every connection (HTTP and WebSocket) when both are given: the certificate chain and the
  // private key, PEM files.
  std::string tlsCertFile;
  std::string tlsKeyFile;
  // Without TLS the server listens only on a loopback address, unless this is set (a node behind a load
  // balancer that ends TLS for it, on a private network).
  bool allowPlainTcp = false;
  int threads = 2;
  int blockingThreads = 64;  // for handlers added with HandlerThread::kBlocking (the backend's)
  // Their nice value; above 0 the I/O threads run first when the CPU is short (setting blocking_nice). Nice
  // values count against every process of the machine, so the default is 0.
  int blockingNice = 0;
  size_t maxHttpBodyBytes = 64 << 10;  // for routes whose head check sets no limit of its own
  // HTTP bodies held at once (requests being read or handled, responses being written); above it a request
  // is answered 503 with Retry-After before its body is read.
  size_t maxInFlightBytes = 64 << 20;
  std::chrono::milliseconds httpTimeout{30'000};  // reading one request, writing one response
  // After a refusal sent before the body was read, how long the rest of the body is read and dropped
  // (a client that is still sending then reads the answer instead of a reset connection).
  std::chrono::milliseconds refusalLinger{1'000};
  std::chrono::milliseconds stopGrace{2'000};  // how long Stop() lets connections close politely
  // A failed accept (out of descriptors) is tried again after a pause that doubles from min to max, and
  // is logged at most once per interval with the number of failures since the last line.
  std::chrono::milliseconds acceptRetryMin{10};
  std::chrono::milliseconds acceptRetryMax{1'000};
  std::chrono::milliseconds acceptFailureLogInterval{10'000};
};

class ConnectionRegistry;
class WorkPool;

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Before Start() only.
  HttpRouter& Http() { return router_; }
  void AddWebSocket(std::string path, WebSocketEndpoint endpoint);

  // For services' timers; their handlers run on an I/O thread.
  boost::asio::any_io_executor Executor() { return ios_.front()->get_executor(); }

  // Binds and starts the I/O threads. False (with the reason) when the address cannot be bound, the TLS
  // files cannot be used, or plain TCP is asked for on an address other than loopback.
  bool Start(std::string* whyNot);
  // The bound port, once started.
  uint16_t Port() const { return port_; }
  bool Tls() const { return tls_ != nullptr; }
  // Bytes of HTTP bodies held now, counted against maxInFlightBytes.
  size_t InFlightBytes() const { return budget_->Used(); }
  // Refuses new connections, closes open ones (1001 going away), lets the blocking handlers that were
  // started finish, joins the I/O threads. Idempotent.
  void Stop();

 private:
  class Listener;
  bool LoadTls(std::string* whyNot);

  ServerOptions options_;
  HttpRouter router_;
  std::map<std::string, WebSocketEndpoint, std::less<>> webSockets_;
  // One io_context per I/O thread, connections spread over them: a single shared scheduler makes every
  // thread contend for its queue once a room's fan-out posts to many connections.
  std::vector<std::unique_ptr<boost::asio::io_context>> ios_;
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::shared_ptr<ConnectionRegistry> registry_;
  std::shared_ptr<MemoryBudget> budget_;
  std::unique_ptr<WorkPool> blocking_;
  std::unique_ptr<boost::asio::ssl::context> tls_;
  std::shared_ptr<Listener> listener_;
  std::vector<std::thread> threads_;
  uint16_t port_ = 0;
  std::mutex stopMutex_;
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace ruvo::services
