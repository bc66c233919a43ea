// One simulated player of ruvo-load: a raw room-protocol connection on a shared I/O pool. It does the
// handshake, creates or joins its table's room, and hands every event to its table.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/wire/messages.h"

namespace ruvo::load {

class LoadPlayer : public std::enable_shared_from_this<LoadPlayer> {
 public:
  struct Handlers {
    std::function<void()> onReady;  // handshake accepted
    std::function<void(const wire::Frame&)> onFrame;
    // An RPC event, read without the general decoder's JSON document so that the generator stays light.
    std::function<void(const wire::RpcEvent&)> onRpc;
    std::function<void(const std::string& why)> onError;  // once; the player is dead afterwards
  };

  LoadPlayer(boost::asio::io_context& io, Handlers handlers);
  void Start(const std::string& host, uint16_t port, wire::HandshakeOp hello);
  // Thread-safe.
  void Send(const wire::Frame& frame);
  void Close();

 private:
  void Fail(const std::string& why);
  void Read();
  // Hands every frame of one message to the handlers; false once the player is dead.
  bool Deliver(std::string_view bytes);
  void Write();

  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  Handlers handlers_;
  std::deque<std::string> queue_;
  bool writing_ = false;
  bool dead_ = false;
  bool handshaken_ = false;
};

}  // namespace ruvo::load
