/*
 * Runs one WebSocket connection at a time as a chain of asynchronous steps: resolve, TCP connect,
 * TLS handshake if asked for, WebSocket handshake, then a read loop beside a write queue. The
 * public methods only post work to the I/O thread, where the Connection does it; the mutex guards
 * nothing but the pointer to the current Connection. Whatever ends a connection goes through
 * Finish(), which reports the reason once.
 */
#include "platform/net/websocket_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "platform/wire/maybe_tls_stream.h"
#include "platform/net/tls_client.h"

namespace ruvo::net {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// After construction this runs on the I/O thread alone, so its flags and queue need no lock. Each
// pending step holds a shared_ptr to the object, which keeps buffers and stream alive until the
// handler has run; Start() therefore needs an object already owned by a shared_ptr.
class WebSocketClient::Connection : public std::enable_shared_from_this<WebSocketClient::Connection> {
 public:
  // This runs on the thread that calls Connect(). A context that cannot be made leaves its reason
  // in tlsProblem_, and Start() reports it through onClosed on the I/O thread.
  Connection(asio::io_context& io, Options options, Callbacks callbacks)
      : tls_(options.tls ? MakeTlsClientContext(options.caFile, &tlsProblem_) : nullptr),
        resolver_(io),
        ws_(io, tls_.get()),
        options_(options),
        callbacks_(std::move(callbacks)) {}

  void Start(std::string host, uint16_t port, std::string path) {
    if (options_.tls && !tls_) return Finish(tlsProblem_);
    if (tls_ && !ExpectServerName(ws_.next_layer().NativeTls(), host))
      return Finish("cannot check the server's name " + host);
    host_ = host + ":" + std::to_string(port);
    path_ = std::move(path);
    resolver_.async_resolve(
        host, std::to_string(port),
        [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
          if (ec) return self->Finish("cannot resolve the server: " + ec.message());
          self->DoConnect(results);
        });
  }

  void Send(std::string message) {
    if (!open_ || closing_ || finished_) return;
    queue_.push_back(std::move(message));
    if (!writing_) DoWrite();
  }

  void Close() {
    if (finished_ || closing_) return;
    closing_ = true;
    // There is no WebSocket session to close yet, so the socket is cut, which also ends a connect
    // or handshake under way.
    if (!open_) return Abort("closed before it opened");
    if (!writing_) StartClose();
  }

  void Abort(const std::string& why) {
    if (finished_) return;
    beast::error_code ignored;
    resolver_.cancel();
    beast::get_lowest_layer(ws_).socket().close(ignored);
    Finish(why);
  }

  // Stops every callback of this connection (a newer one replaced it).
  void Detach() {
    // Emptied before Abort(), so that Finish() finds no onClosed to call.
    callbacks_ = {};
    Abort("replaced");
  }

 private:
  void DoConnect(const tcp::resolver::results_type& results) {
    // One deadline covers the TCP connect and the TLS handshake together: with 5000 ms, a connect
    // that takes 2000 leaves 3000 for TLS.
    beast::get_lowest_layer(ws_).expires_after(options_.connectTimeout);
    beast::get_lowest_layer(ws_).async_connect(
        results, [self = shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
          if (ec) return self->Finish("cannot connect to the server: " + ec.message());
          beast::error_code ignored;
          beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true), ignored);
          if (!self->tls_) return self->DoHandshake();
          self->ws_.next_layer().AsyncHandshake(asio::ssl::stream_base::client, [self](beast::error_code ec) {
            if (ec) return self->Finish("TLS with the server failed: " + TlsFailureText(ec));
            self->DoHandshake();
          });
        });
  }

  void DoHandshake() {
    // From here the WebSocket stream keeps its own timeouts; the earlier deadline would otherwise
    // still run and cut a healthy connection.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = options_.connectTimeout;
    timeout.idle_timeout = options_.idleTimeout;
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.read_message_max(options_.maxMessageBytes);
    ws_.binary(true);
    ws_.async_handshake(host_, path_, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->Finish("the server refused the connection: " + ec.message());
      self->open_ = true;
      // Close() came before the handshake's handler and has already finished the connection, so
      // StartClose() returns at once and onOpen stays silent.
      if (self->closing_) return self->StartClose();
      if (self->callbacks_.onOpen) self->callbacks_.onOpen();
      self->DoRead();
    });
  }

  void DoRead() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        if (ec == websocket::error::closed) {
          const auto& reason = self->ws_.reason();
          // Code 1001 with the reason "restart" gives "closed by the server (1001 restart)".
          std::string text = "closed by the server (" + std::to_string(reason.code);
          if (!reason.reason.empty()) text += " " + std::string(reason.reason.data(), reason.reason.size());
          return self->Finish(text + ")");
        }
        if (ec == beast::error::timeout) return self->Finish("the server stopped answering");
        return self->Finish("connection lost: " + ec.message());
      }
      std::string message = beast::buffers_to_string(self->buffer_.data());
      // A read appends to the buffer, so without this the next message would begin with the bytes
      // of this one.
      self->buffer_.consume(self->buffer_.size());
      // An abort may have run between the end of the read and this handler.
      if (self->callbacks_.onMessage && !self->finished_) self->callbacks_.onMessage(std::move(message));
      if (!self->finished_) self->DoRead();
    });
  }

  // The stream allows one write at a time, so writing_ stays set until the handler runs and starts
  // the next. The front string stays in the queue meanwhile, because the write reads from it;
  // push_back on a deque does not move it. Once the queue is empty, a close that was waiting
  // begins.
  void DoWrite() {
    if (queue_.empty()) {
      if (closing_) StartClose();
      return;
    }
    writing_ = true;
    ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->writing_ = false;
      // Finish() may have cleared the queue while the write was pending.
      if (!self->queue_.empty()) self->queue_.pop_front();
      if (ec) return self->Abort("send failed: " + ec.message());
      self->DoWrite();
    });
  }

  void StartClose() {
    if (closeStarted_ || finished_) return;
    closeStarted_ = true;
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code ec) {
      if (ec) self->Abort("closed");
      // Otherwise the pending read ends with "closed" and finishes.
    });
  }

  // The first reason wins. The flag is set and the callbacks are taken out before onClosed runs,
  // so nothing can be reported after it.
  void Finish(const std::string& why) {
    if (finished_) return;
    finished_ = true;
    queue_.clear();
    auto onClosed = std::move(callbacks_.onClosed);
    callbacks_ = {};
    if (onClosed) onClosed(why);
  }

  // Stands before tls_, whose initialiser writes to it.
  std::string tlsProblem_;
  std::unique_ptr<asio::ssl::context> tls_;  // before ws_, which refers to it
  tcp::resolver resolver_;
  websocket::stream<MaybeTlsStream> ws_;
  beast::flat_buffer buffer_;
  Options options_;
  Callbacks callbacks_;
  std::string host_, path_;
  std::deque<std::string> queue_;
  bool open_ = false, writing_ = false, closing_ = false, closeStarted_ = false, finished_ = false;
};

// The work guard keeps run() from returning while there is nothing to do yet.
WebSocketClient::WebSocketClient() : work_(io_.get_executor()), thread_([this] { io_.run(); }) {}

// Must not run on the I/O thread, which it joins. stop() makes run() return even with operations
// still pending, so the join does not wait for the network.
WebSocketClient::~WebSocketClient() {
  {
    std::lock_guard lock(mutex_);
    if (current_) {
      asio::post(io_, [connection = current_] { connection->Detach(); });
      current_.reset();
    }
  }
  work_.reset();
  io_.stop();
  if (thread_.joinable()) thread_.join();
}

void WebSocketClient::Connect(std::string host, uint16_t port, std::string path, Options options,
                              Callbacks callbacks) {
  auto connection = std::make_shared<Connection>(io_, options, std::move(callbacks));
  std::shared_ptr<Connection> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(current_, connection);
  }
  asio::post(io_, [previous, connection, host = std::move(host), port, path = std::move(path)]() mutable {
    // The old connection is silenced first, so none of its callbacks can follow one of the new
    // connection.
    if (previous) previous->Detach();
    connection->Start(std::move(host), port, std::move(path));
  });
}

void WebSocketClient::Send(std::string message) {
  std::lock_guard lock(mutex_);
  if (!current_) return;
  asio::post(io_, [connection = current_, message = std::move(message)]() mutable {
    connection->Send(std::move(message));
  });
}

void WebSocketClient::Close() {
  std::lock_guard lock(mutex_);
  if (current_) asio::post(io_, [connection = current_] { connection->Close(); });
}

void WebSocketClient::Abort() {
  std::lock_guard lock(mutex_);
  if (current_) asio::post(io_, [connection = current_] { connection->Abort("dropped"); });
}

}  // namespace ruvo::net
