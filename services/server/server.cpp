#include "services/server/server.h"

#include <spdlog/spdlog.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>

#include "services/server/connection_registry.h"
#include "services/server/websocket_session.h"

namespace ruvo::services {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// What every connection of one server reads (outside the anonymous namespace: Server::Listener holds it).
struct ServerShared {
  const ServerOptions& options;
  const HttpRouter& router;
  const std::map<std::string, WebSocketEndpoint, std::less<>>& webSockets;
  std::shared_ptr<ConnectionRegistry> registry;
};

namespace {

std::string PeerText(const tcp::socket& socket) {
  beast::error_code ec;
  const auto endpoint = socket.remote_endpoint(ec);
  if (ec) return "unknown";
  return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

// One HTTP/1.1 connection: reads requests, answers them in order, and hands a WebSocket upgrade to its
// endpoint.
class HttpSession : public TrackedConnection, public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, ServerShared state)
      : stream_(std::move(socket)), state_(std::move(state)), remote_(PeerText(stream_.socket())) {}
  ~HttpSession() override {
    if (id_ != 0) state_.registry->Remove(id_);
  }

  void Run() {
    id_ = state_.registry->Add(weak_from_this());
    DoRead();
  }

  void Shutdown() override {
    net::post(stream_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      self->stream_.socket().close(ignored);
    });
  }
  void Abandon() override {}

 private:
  void DoRead() {
    parser_.emplace();
    parser_->body_limit(state_.options.maxHttpBodyBytes);
    stream_.expires_after(state_.options.httpTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == net::error::operation_aborted) return Close();
    if (ec == http::error::body_limit) {
      spdlog::warn("http {} from {}: body above {} bytes refused", id_, remote_,
                   state_.options.maxHttpBodyBytes);
      HttpRequest head;
      head.version(11);
      head.keep_alive(false);
      return Write(MakeJsonError(head, http::status::payload_too_large, "request body too large"));
    }
    if (ec) {
      if (ec != beast::error::timeout && ec != net::error::connection_reset) {
        spdlog::warn("http {} from {}: bad request: {}", id_, remote_, ec.message());
      }
      return Close();
    }
    HttpRequest request = parser_->release();
    if (websocket::is_upgrade(request)) return Upgrade(std::move(request));
    const HttpContext context{remote_, id_};
    Write(state_.router.Route(request, context));
  }

  void Upgrade(HttpRequest request) {
    const std::string path(TargetPath(StdView(request.target())));
    auto endpoint = state_.webSockets.find(path);
    if (endpoint == state_.webSockets.end()) {
      spdlog::warn("http {} from {}: websocket upgrade to unknown path {}", id_, remote_, path);
      auto response = MakeJsonError(request, http::status::not_found, "no websocket endpoint here");
      response.keep_alive(false);
      return Write(std::move(response));
    }
    stream_.expires_never();
    auto session = std::make_shared<WebSocketSession>(std::move(stream_), endpoint->second, state_.registry,
                                                      remote_, path);
    session->Run(std::move(request));
  }

  void Write(HttpResponse response) {
    auto shared = std::make_shared<HttpResponse>(std::move(response));
    stream_.expires_after(state_.options.httpTimeout);
    http::async_write(stream_, *shared, [self = shared_from_this(), shared](beast::error_code ec, size_t) {
      if (ec) return self->Close();
      if (!shared->keep_alive()) return self->Close();
      self->DoRead();
    });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  ServerShared state_;
  std::string remote_;
  uint64_t id_ = 0;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

}  // namespace

class Server::Listener : public std::enable_shared_from_this<Server::Listener> {
 public:
  Listener(std::vector<std::unique_ptr<net::io_context>>& ios, ServerShared state)
      : ios_(ios), acceptor_(net::make_strand(*ios.front())), state_(state) {}

  bool Open(const tcp::endpoint& endpoint, std::string* whyNot) {
    beast::error_code ec;
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
      *whyNot = "cannot listen on " + endpoint.address().to_string() + ":" + std::to_string(endpoint.port()) +
                ": " + ec.message();
      return false;
    }
    return true;
  }
  uint16_t Port() const {
    beast::error_code ec;
    return acceptor_.local_endpoint(ec).port();
  }
  void Accept() {
    net::io_context& next = *ios_[nextContext_++ % ios_.size()];
    acceptor_.async_accept(net::make_strand(next),
                           [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
                             if (ec == net::error::operation_aborted || !self->acceptor_.is_open()) return;
                             if (ec) {
                               spdlog::warn("accept failed: {}", ec.message());
                             } else {
                               socket.set_option(tcp::no_delay(true), ec);
                               std::make_shared<HttpSession>(std::move(socket), self->state_)->Run();
                             }
                             self->Accept();
                           });
  }
  void Close() {
    net::post(acceptor_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      self->acceptor_.close(ignored);
    });
  }

 private:
  std::vector<std::unique_ptr<net::io_context>>& ios_;
  size_t nextContext_ = 0;
  tcp::acceptor acceptor_;
  ServerShared state_;
};

Server::Server(ServerOptions options)
    : options_(std::move(options)), registry_(std::make_shared<ConnectionRegistry>()) {
  for (int i = 0; i < std::max(1, options_.threads); ++i) {
    ios_.push_back(std::make_unique<net::io_context>(1));
    work_.push_back(net::make_work_guard(*ios_.back()));
  }
}

Server::~Server() {
  Stop();
}

void Server::AddWebSocket(std::string path, WebSocketEndpoint endpoint) {
  webSockets_[std::move(path)] = std::move(endpoint);
}

bool Server::Start(std::string* whyNot) {
  std::string ignored;
  if (!whyNot) whyNot = &ignored;
  std::lock_guard lock(stopMutex_);
  if (started_) {
    *whyNot = "the server was started before";
    return false;
  }
  beast::error_code ec;
  const auto address = net::ip::make_address(options_.address, ec);
  if (ec) {
    *whyNot = "not an IP address: " + options_.address;
    return false;
  }
  listener_ = std::make_shared<Listener>(ios_, ServerShared{options_, router_, webSockets_, registry_});
  if (!listener_->Open(tcp::endpoint(address, options_.port), whyNot)) {
    listener_.reset();
    return false;
  }
  port_ = listener_->Port();
  listener_->Accept();
  started_ = true;
  const int threads = static_cast<int>(ios_.size());
  for (auto& io : ios_) {
    threads_.emplace_back([io = io.get()] {
      for (;;) {
        try {
          io->run();
          return;
        } catch (const std::exception& e) {
          spdlog::error("I/O thread: unexpected failure, continuing: {}", e.what());
        }
      }
    });
  }
  spdlog::info("listening on {}:{} with {} I/O threads", options_.address, port_, threads);
  return true;
}

void Server::Stop() {
  std::lock_guard lock(stopMutex_);
  if (!started_ || stopped_) return;
  stopped_ = true;
  listener_->Close();
  registry_->ForEach([](TrackedConnection& connection) { connection.Shutdown(); });
  if (!registry_->WaitEmpty(options_.stopGrace)) {
    spdlog::warn("some connections did not close within {} ms; dropping them", options_.stopGrace.count());
  }
  work_.clear();
  for (auto& io : ios_)
    io->stop();
  for (auto& thread : threads_)
    thread.join();
  threads_.clear();
  registry_->ForEach([](TrackedConnection& connection) { connection.Abandon(); });
  spdlog::info("stopped");
}

}  // namespace ruvo::services
