#include "services/server/server.h"

#include <spdlog/spdlog.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <limits>
#include <optional>
#include <variant>

#include "services/server/connection_registry.h"
#include "services/server/websocket_session.h"
#include "services/server/work_pool.h"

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
  std::shared_ptr<MemoryBudget> budget;
  WorkPool& blocking;
  net::ssl::context* tls;  // null: plain TCP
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
      : stream_(beast::tcp_stream(std::move(socket)), state.tls),
        executor_(stream_.get_executor()),
        state_(std::move(state)),
        remote_(PeerText(stream_.Tcp().socket())),
        open_(metrics::Registry::Global().GaugeOf(
            "ruvo_http_connections", "Open HTTP connections (once upgraded, a WebSocket connection)")) {
    open_.Add(1);
  }
  ~HttpSession() override {
    open_.Add(-1);
    if (id_ != 0) state_.registry->Remove(id_);
  }

  void Run() {
    id_ = state_.registry->Add(weak_from_this());
    if (!stream_.Tls()) return DoRead();
    stream_.Tcp().expires_after(state_.options.httpTimeout);
    stream_.AsyncHandshake(net::ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
      if (ec) {
        // Scanners and clients that do not trust the certificate end here; not worth a warning each.
        spdlog::debug("http {} from {}: TLS handshake failed: {}", self->id_, self->remote_, ec.message());
        return self->Close();
      }
      self->DoRead();
    });
  }

  // Called from the thread that stops the server while this connection's own thread may be handing the
  // stream to a WebSocket session: only the executor, kept apart from the stream, is touched here, and the
  // stream only on that executor, where an upgrade that happened first has left nothing to close.
  void Shutdown() override {
    net::post(executor_, [self = shared_from_this()] {
      if (!self->stream_.HasLayers()) return;  // upgraded: the WebSocket session shuts down its own
      beast::error_code ignored;
      self->stream_.Tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
      self->stream_.Tcp().socket().close(ignored);
    });
  }
  void Abandon() override {}

 private:
  void DoRead() {
    // An idle keep-alive connection keeps no read buffer grown by an earlier body.
    if (buffer_.size() == 0) buffer_.shrink_to_fit();
    parser_.emplace();
    // The route's limit is applied once the head is known; until then only the head's own limit holds.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.Tcp().expires_after(state_.options.httpTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHead(ec); });
  }

  // Decides on the body before any of it is read: where it goes, whether it may come, how large it may be
  // and whether the server has room for it now.
  void OnHead(beast::error_code ec) {
    if (ec) return OnReadFailed(ec);
    const HttpRequest& head = parser_->get();
    if (websocket::is_upgrade(head)) {
      if (!parser_->is_done())
        return Refuse(MakeJsonError(head, http::status::bad_request, "an upgrade has no body"));
      return Upgrade(parser_->release());
    }
    auto match = state_.router.Match(head);
    if (auto* answer = std::get_if<HttpResponse>(&match))
      return parser_->is_done() ? Write(std::move(*answer)) : Refuse(std::move(*answer));
    route_ = std::get<const HttpRoute*>(match);
    BodyAdmission admission;
    if (route_->checkHead) admission = route_->checkHead(head);
    if (admission.refusal)
      return parser_->is_done() ? Write(std::move(*admission.refusal))
                                : Refuse(std::move(*admission.refusal));
    const size_t limit =
        admission.maxBodyBytes > 0 ? admission.maxBodyBytes : state_.options.maxHttpBodyBytes;
    const auto declared = parser_->content_length();
    bodyLimit_ = limit;
    if (declared && *declared > limit) return RefuseTooLarge();
    // A chunked body may grow to the limit, so that much is held for it.
    const size_t hold = parser_->is_done() ? 0 : static_cast<size_t>(declared.value_or(limit));
    if (hold > 0) {
      if (!state_.budget->TryTake(hold)) return RefuseBusy(head);
      bodyHold_ = BudgetHold(state_.budget.get(), hold);
    }
    if (parser_->is_done()) return OnRead({});
    parser_->body_limit(limit);
    if (head[http::field::expect] == "100-continue") {
      auto proceed =
          std::make_shared<http::response<http::empty_body>>(http::status::continue_, head.version());
      return http::async_write(stream_, *proceed,
                               [self = shared_from_this(), proceed](beast::error_code ec, size_t) {
                                 if (ec) return self->Close();
                                 self->ReadBody();
                               });
    }
    ReadBody();
  }

  void ReadBody() {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnReadFailed(beast::error_code ec) {
    bodyHold_.Release();
    if (ec == http::error::end_of_stream || ec == net::error::operation_aborted) return Close();
    if (ec == http::error::body_limit) return RefuseTooLarge();
    if (ec != beast::error::timeout && ec != net::error::connection_reset) {
      spdlog::warn("http {} from {}: bad request: {}", id_, remote_, ec.message());
    }
    Close();
  }

  void OnRead(beast::error_code ec) {
    if (ec) return OnReadFailed(ec);
    if (route_->thread == HandlerThread::kBlocking) return InvokeBlocking();
    HttpResponse response;
    {
      HttpRequest request = parser_->release();
      const HttpContext context{remote_, id_};
      response = state_.router.Invoke(*route_, request, context);
    }
    bodyHold_.Release();
    Write(std::move(response));
  }

  // The handler runs on a blocking thread; its response is written from this connection's executor, as
  // every other operation of the stream, and the next request is read only after it. The body stays
  // counted against the server's budget until the handler is done with it.
  void InvokeBlocking() {
    struct Call {
      HttpRequest request;
      BudgetHold bodyHold;
    };
    auto call = std::make_shared<Call>(Call{parser_->release(), std::move(bodyHold_)});
    state_.blocking.Post([self = shared_from_this(), call, route = route_,
                          context = HttpContext{remote_, id_}, executor = executor_] {
      auto response =
          std::make_shared<HttpResponse>(self->state_.router.Invoke(*route, call->request, context));
      call->bodyHold.Release();
      net::post(executor, [self, response] { self->Write(std::move(*response)); });
    });
  }

  void RefuseTooLarge() {
    spdlog::warn("http {} from {}: body above {} bytes refused", id_, remote_, bodyLimit_);
    Refuse(MakeJsonError(parser_->get(), http::status::payload_too_large, "request body too large"));
  }

  void RefuseBusy(const HttpRequest& head) {
    spdlog::warn("http {} from {}: {} bytes of bodies in flight, request refused", id_, remote_,
                 state_.budget->Used());
    auto response = MakeJsonError(head, http::status::service_unavailable, "server busy: retry shortly");
    response.set(http::field::retry_after, "1");
    Refuse(std::move(response));
  }

  // Answers a request whose body stays unread, then closes: what the client still sends is dropped.
  void Refuse(HttpResponse response) {
    response.keep_alive(false);
    refused_ = true;
    Write(std::move(response));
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
    stream_.Tcp().expires_never();
    auto session = std::make_shared<WebSocketSession>(std::move(stream_), endpoint->second, state_.registry,
                                                      remote_, path);
    session->Run(std::move(request));
    // The WebSocket session, registered by Run, is now the connection the server shuts down.
    state_.registry->Remove(id_);
    id_ = 0;
  }

  void Write(HttpResponse response) {
    // A response too large for the room left is swapped for a short 503: the large one is freed at once.
    const size_t size = response.body().size();
    BudgetHold hold;
    if (size > 0) {
      if (state_.budget->TryTake(size)) {
        hold = BudgetHold(state_.budget.get(), size);
      } else {
        spdlog::warn("http {} from {}: no room for a {}-byte answer", id_, remote_, size);
        HttpResponse busy(http::status::service_unavailable, response.version());
        busy.set(http::field::server, "ruvo-server");
        busy.set(http::field::content_type, "application/json");
        busy.set(http::field::retry_after, "1");
        busy.keep_alive(response.keep_alive());
        busy.body() = R"({"error":"server busy: retry shortly"})";
        busy.prepare_payload();
        response = std::move(busy);
      }
    }
    auto shared = std::make_shared<HttpResponse>(std::move(response));
    stream_.Tcp().expires_after(state_.options.httpTimeout);
    http::async_write(stream_, *shared,
                      [self = shared_from_this(), shared,
                       hold = std::make_shared<BudgetHold>(std::move(hold))](beast::error_code ec, size_t) {
                        hold->Release();
                        if (ec) return self->Close();
                        if (!shared->keep_alive()) return self->Close();
                        self->DoRead();
                      });
  }

  void Close() {
    beast::error_code ignored;
    stream_.Tcp().socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (refused_) Drain();
  }

  // Reads and drops what a refused client still sends, into one small buffer, until it stops or the
  // linger ends; closing with unread data would reset the connection before the client read the answer.
  void Drain() {
    refused_ = false;
    drain_ = std::make_unique<std::array<char, 4096>>();
    stream_.Tcp().expires_after(state_.options.refusalLinger);
    DrainMore();
  }
  void DrainMore() {
    stream_.async_read_some(net::buffer(*drain_), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (!ec) self->DrainMore();
    });
  }

  ruvo::net::MaybeTlsStream stream_;
  ruvo::net::MaybeTlsStream::executor_type executor_;  // the stream's, still there once it is handed on
  ServerShared state_;
  std::string remote_;
  uint64_t id_ = 0;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  const HttpRoute* route_ = nullptr;
  size_t bodyLimit_ = 0;
  BudgetHold bodyHold_;
  bool refused_ = false;
  std::unique_ptr<std::array<char, 4096>> drain_;
  metrics::Gauge& open_;
};

}  // namespace

class Server::Listener : public std::enable_shared_from_this<Server::Listener> {
 public:
  Listener(std::vector<std::unique_ptr<net::io_context>>& ios, ServerShared state)
      : ios_(ios),
        acceptor_(net::make_strand(*ios.front())),
        retryTimer_(acceptor_.get_executor()),
        state_(state) {}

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
    // Each I/O context has exactly one thread, which already runs a connection's handlers one at a time, so
    // a connection needs no strand of its own; without one its executor fits inside the type-erased executor
    // every asynchronous operation copies, instead of being allocated anew for each.
    acceptor_.async_accept(next.get_executor(),
                           [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
                             if (ec == net::error::operation_aborted || !self->acceptor_.is_open()) return;
                             if (ec) return self->RetryLater(ec);
                             self->retryDelay_ = {};
                             socket.set_option(tcp::no_delay(true), ec);
                             std::make_shared<HttpSession>(std::move(socket), self->state_)->Run();
                             self->Accept();
                           });
  }
  void Close() {
    net::post(acceptor_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      self->acceptor_.close(ignored);
      self->retryTimer_.cancel();
    });
  }

 private:
  // Accepting fails while the process is out of descriptors (or the kernel out of memory), and fails again
  // at once if asked again: wait, doubling the pause, and say so once per log interval. Connections already
  // open are served meanwhile; the waiting ones stay in the kernel's backlog.
  void RetryLater(const beast::error_code& ec) {
    const auto& options = state_.options;
    retryDelay_ =
        retryDelay_.count() == 0 ? options.acceptRetryMin : std::min(retryDelay_ * 2, options.acceptRetryMax);
    ++failuresUnlogged_;
    const auto now = std::chrono::steady_clock::now();
    if (lastFailureLog_ == std::chrono::steady_clock::time_point{} ||
        now - lastFailureLog_ >= options.acceptFailureLogInterval) {
      spdlog::warn("accept failed: {} ({} times since the last report); retrying in {} ms", ec.message(),
                   failuresUnlogged_, retryDelay_.count());
      failuresUnlogged_ = 0;
      lastFailureLog_ = now;
    }
    retryTimer_.expires_after(retryDelay_);
    retryTimer_.async_wait([self = shared_from_this()](const beast::error_code& waited) {
      if (waited || !self->acceptor_.is_open()) return;
      self->Accept();
    });
  }

  std::vector<std::unique_ptr<net::io_context>>& ios_;
  size_t nextContext_ = 0;
  tcp::acceptor acceptor_;
  net::steady_timer retryTimer_;  // on the acceptor's strand, like every use of the fields below
  std::chrono::milliseconds retryDelay_{0};
  std::chrono::steady_clock::time_point lastFailureLog_{};
  uint64_t failuresUnlogged_ = 0;
  ServerShared state_;
};

Server::Server(ServerOptions options)
    : options_(std::move(options)),
      registry_(std::make_shared<ConnectionRegistry>()),
      budget_(std::make_shared<MemoryBudget>(options_.maxInFlightBytes)),
      blocking_(std::make_unique<WorkPool>(options_.blockingThreads, options_.blockingNice)) {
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
  if (!options_.tlsCertFile.empty() || !options_.tlsKeyFile.empty()) {
    if (!LoadTls(whyNot)) return false;
  } else if (!address.is_loopback() && !options_.allowPlainTcp) {
    *whyNot = "plain TCP only on a loopback address: give a TLS certificate and key for " + options_.address +
              ", or allow plain TCP (behind a load balancer that ends TLS)";
    return false;
  }
  listener_ = std::make_shared<Listener>(
      ios_, ServerShared{options_, router_, webSockets_, registry_, budget_, *blocking_, tls_.get()});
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
  spdlog::info("listening on {}:{} ({}) with {} I/O threads", options_.address, port_,
               tls_ ? "TLS" : "plain TCP", threads);
  return true;
}

bool Server::LoadTls(std::string* whyNot) {
  if (options_.tlsCertFile.empty() || options_.tlsKeyFile.empty()) {
    *whyNot = "TLS needs both a certificate and a key";
    return false;
  }
  auto context = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
  context->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                       net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                       net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use);
  beast::error_code ec;
  context->use_certificate_chain_file(options_.tlsCertFile, ec);
  if (ec) {
    *whyNot = "cannot use the TLS certificate " + options_.tlsCertFile + ": " + ec.message();
    return false;
  }
  context->use_private_key_file(options_.tlsKeyFile, net::ssl::context::pem, ec);
  if (ec) {
    *whyNot = "cannot use the TLS key " + options_.tlsKeyFile + ": " + ec.message();
    return false;
  }
  if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
    *whyNot = "the TLS key " + options_.tlsKeyFile + " does not belong to the certificate";
    return false;
  }
  tls_ = std::move(context);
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
  // Blocking handlers already started finish while the I/O threads still run to take their responses.
  blocking_->Stop();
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
