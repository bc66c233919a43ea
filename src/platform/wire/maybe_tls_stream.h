// The byte stream the wire's frames travel on, plain TCP or TLS over it, chosen when the connection is
// made: one type for both, shared by the server (its HTTP and WebSocket sessions) and the client (its
// WebSocket and health check) like the messages themselves. The TCP stream underneath keeps the timeouts
// (beast::get_lowest_layer reaches it through next_layer()).
#pragma once

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <memory>
#include <optional>
#include <utility>

namespace ruvo::net {

class MaybeTlsStream {
 public:
  using executor_type = boost::beast::tcp_stream::executor_type;
  using next_layer_type = boost::beast::tcp_stream;

  // `tls` null: plain TCP. Otherwise the TLS handshake (AsyncHandshake) comes first.
  explicit MaybeTlsStream(boost::asio::io_context& io, boost::asio::ssl::context* tls = nullptr)
      : MaybeTlsStream(boost::beast::tcp_stream(io), tls) {}
  MaybeTlsStream(boost::beast::tcp_stream tcp, boost::asio::ssl::context* tls)
      : layers_(std::make_unique<Layers>(std::move(tcp))) {
    if (tls) layers_->tls.emplace(layers_->tcp, *tls);
  }

  executor_type get_executor() { return layers_->tcp.get_executor(); }
  // False once the stream has been moved away (its connection handed on).
  bool HasLayers() const { return layers_ != nullptr; }
  boost::beast::tcp_stream& next_layer() { return layers_->tcp; }
  boost::beast::tcp_stream& Tcp() { return layers_->tcp; }
  bool Tls() const { return layers_->tls.has_value(); }

  // The TLS connection, to set the name to check and to send (before the handshake); null for plain TCP.
  SSL* NativeTls() { return layers_->tls ? layers_->tls->native_handle() : nullptr; }

  template <typename Handler>
  void AsyncHandshake(boost::asio::ssl::stream_base::handshake_type side, Handler&& handler) {
    layers_->tls->async_handshake(side, std::forward<Handler>(handler));
  }

  // For a plain stream whose layer above keeps its own timeouts (a WebSocket's): reads and writes go to the
  // socket itself, past the TCP stream's timeout machinery, whose operation wrappers cost an allocation
  // each on a busy relay. The TCP stream's expiry no longer applies to them.
  void UseSocketDirectly() { layers_->direct = true; }
  template <typename MutableBuffers, typename Handler>
  void async_read_some(const MutableBuffers& buffers, Handler&& handler) {
    if (layers_->tls) return layers_->tls->async_read_some(buffers, std::forward<Handler>(handler));
    if (layers_->direct)
      return layers_->tcp.socket().async_read_some(buffers, std::forward<Handler>(handler));
    layers_->tcp.async_read_some(buffers, std::forward<Handler>(handler));
  }
  template <typename ConstBuffers, typename Handler>
  void async_write_some(const ConstBuffers& buffers, Handler&& handler) {
    if (layers_->tls) return layers_->tls->async_write_some(buffers, std::forward<Handler>(handler));
    if (layers_->direct)
      return layers_->tcp.socket().async_write_some(buffers, std::forward<Handler>(handler));
    layers_->tcp.async_write_some(buffers, std::forward<Handler>(handler));
  }

  // A WebSocket's closing handshake ends with the stream's own teardown: TLS close_notify, then TCP.
  template <typename Handler>
  friend void async_teardown(boost::beast::role_type role, MaybeTlsStream& stream, Handler&& handler) {
    using boost::beast::async_teardown;
    if (stream.layers_->tls)
      return async_teardown(role, *stream.layers_->tls, std::forward<Handler>(handler));
    async_teardown(role, stream.layers_->tcp, std::forward<Handler>(handler));
  }
  friend void teardown(boost::beast::role_type role, MaybeTlsStream& stream, boost::beast::error_code& ec) {
    using boost::beast::teardown;
    if (stream.layers_->tls) return teardown(role, *stream.layers_->tls, ec);
    teardown(role, stream.layers_->tcp, ec);
  }

 private:
  // On the heap: the TLS stream refers to the TCP stream, and the stream is moved (the server's session
  // that takes it over after a WebSocket upgrade).
  struct Layers {
    explicit Layers(boost::beast::tcp_stream stream) : tcp(std::move(stream)) {}
    boost::beast::tcp_stream tcp;
    std::optional<boost::asio::ssl::stream<boost::beast::tcp_stream&>> tls;
    bool direct = false;
  };
  std::unique_ptr<Layers> layers_;
};

}  // namespace ruvo::net
