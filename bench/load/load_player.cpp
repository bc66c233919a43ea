/*
 * Drives one client websocket connection as a chain of asynchronous steps: connect, upgrade, send
 * the handshake frame, then read message after message while a queue feeds the writes. Completions
 * and the bodies posted by Send and Close run on the strand, so the queue and the flags need no
 * lock. Pending operations hold a shared_ptr, so a player must be owned by one and lives until
 * they finish. The first frame received has to accept the handshake before others reach the
 * handlers.
 */
#include "bench/load/load_player.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include "platform/wire/msgpack_guard.h"
#include "platform/wire/relay_codec.h"

namespace ruvo::load {

namespace beast = boost::beast;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

LoadPlayer::LoadPlayer(asio::io_context& io, Handlers handlers)
    : strand_(asio::make_strand(io)), ws_(strand_), handlers_(std::move(handlers)) {}

// The host must be a numeric address, since no name lookup is done; a bad one calls onError before
// Start returns.
void LoadPlayer::Start(const std::string& host, uint16_t port, wire::HandshakeOp hello) {
  beast::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  if (ec) return Fail("not an IP address: " + host);
  beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
  beast::get_lowest_layer(ws_).async_connect(
      tcp::endpoint(address, port), [self = shared_from_this(), host, hello](beast::error_code ec) {
        if (ec) return self->Fail("connect: " + ec.message());
        // The websocket layer keeps its own timeouts, set below, so the TCP layer's 10 s connect
        // limit must be off first.
        beast::get_lowest_layer(self->ws_).expires_never();
        beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true), ec);
        self->ws_.set_option(beast::websocket::stream_base::timeout::suggested(beast::role_type::client));
        self->ws_.binary(true);
        self->ws_.async_handshake(host, "/room", [self, hello](beast::error_code ec) {
          if (ec) return self->Fail("websocket handshake: " + ec.message());
          self->queue_.push_back(wire::EncodeFrame(wire::OperationFrame(wire::Op::kHandshake, 1, hello)));
          self->Write();
          self->Read();
        });
      });
}

void LoadPlayer::Send(const wire::Frame& frame) {
  // Encoding happens on the caller's thread, so the frame need not outlive the call.
  asio::post(strand_, [self = shared_from_this(), bytes = wire::EncodeFrame(frame)]() mutable {
    if (self->dead_) return;
    self->queue_.push_back(std::move(bytes));
    if (!self->writing_) self->Write();
  });
}

void LoadPlayer::Close() {
  asio::post(strand_, [self = shared_from_this()] {
    // Fail does nothing once dead_ is set, so the operations aborted by the close below report no
    // error.
    self->dead_ = true;
    self->handlers_ = {};
    beast::error_code ignored;
    beast::get_lowest_layer(self->ws_).socket().close(ignored);
  });
}

void LoadPlayer::Fail(const std::string& why) {
  if (dead_) return;
  dead_ = true;
  if (handlers_.onError) handlers_.onError(why);
}

void LoadPlayer::Write() {
  if (queue_.empty() || dead_) return;
  writing_ = true;
  // The buffer points into the front string, which therefore stays queued until the write
  // completes; push_back on a deque leaves it in place.
  ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
    self->writing_ = false;
    self->queue_.pop_front();
    if (ec) return self->Fail("send: " + ec.message());
    self->Write();
  });
}

void LoadPlayer::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec) return self->Fail("connection: " + ec.message());
    const auto data = self->buffer_.cdata();
    const bool ok = self->Deliver(std::string_view(static_cast<const char*>(data.data()), data.size()));
    self->buffer_.consume(self->buffer_.size());
    if (!ok) return;
    if (!self->dead_) self->Read();
  });
}

bool LoadPlayer::Deliver(std::string_view bytes) {
  // One message may carry several frames; RPC events, nearly all of them, skip the general decoder.
  std::string why;
  while (!bytes.empty() && !dead_) {
    const size_t length = wire::MsgpackValueLength(bytes, wire::kMaxFrameDepth, &why);
    // Leaves bytes non-empty, so the check after the loop fails the connection.
    if (length == 0) break;
    const std::string_view one = bytes.substr(0, length);
    bytes.remove_prefix(length);
    wire::RpcEvent call;
    // Before the handshake is accepted, an RPC event takes the general path and is refused there.
    if (handshaken_ && wire::DecodeRpcEvent(one, &call)) {
      if (handlers_.onRpc) handlers_.onRpc(call);
      continue;
    }
    wire::Frame frame;
    if (!wire::DecodeFrame(one, &frame, &why)) break;
    if (!handshaken_) {
      if (frame.code != static_cast<int32_t>(wire::Op::kHandshake) || frame.result != wire::error::kOk) {
        Fail("handshake refused: " + std::string(wire::ErrorText(frame.result)));
        return false;
      }
      handshaken_ = true;
      if (handlers_.onReady) handlers_.onReady();
    } else if (handlers_.onFrame) {
      handlers_.onFrame(frame);
    }
  }
  if (dead_) return false;
  if (!bytes.empty()) {
    Fail("undecodable frame from the server: " + why);
    return false;
  }
  return true;
}

}  // namespace ruvo::load
