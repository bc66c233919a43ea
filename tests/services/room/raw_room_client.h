// A room protocol client that speaks frames directly, for what the client library never sends; used
// against the in-process service and against the ruvo-server program.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/wire/messages.h"

namespace ruvo::testing {

inline const std::string kApp = "ruvo-test";

// Speaks frames directly, for what the client library never sends.
class RawClient {
 public:
  explicit RawClient(uint16_t port) : ws_(io_) {
    namespace net = boost::asio;
    boost::beast::get_lowest_layer(ws_).connect(
        net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    ws_.handshake("127.0.0.1", "/room");
    ws_.binary(true);
  }
  // The server may close while a large frame is still being written; that shows in the next Read().
  void SendBytes(const std::string& bytes) {
    boost::beast::error_code ignored;
    ws_.write(boost::asio::buffer(bytes), ignored);
  }
  void Send(const wire::Frame& frame) { SendBytes(wire::EncodeFrame(frame)); }
  void SendText(const std::string& text) {
    ws_.text(true);
    ws_.write(boost::asio::buffer(text));
    ws_.binary(true);
  }
  bool Handshake(const std::string& ticket, const std::string& version = "1") {
    Send(wire::OperationFrame(wire::Op::kHandshake, 1, wire::HandshakeOp{kApp, version, ticket, "raw"}));
    auto reply = Read();
    return reply && reply->result == wire::error::kOk;
  }
  // The next frame, or nothing when the connection closed or nothing came within `timeout`.
  std::optional<wire::Frame> Read(std::chrono::milliseconds timeout = std::chrono::milliseconds(3'000)) {
    if (!pending_.empty()) {
      wire::Frame frame = std::move(pending_.front());
      pending_.pop_front();
      return frame;
    }
    boost::beast::flat_buffer buffer;
    bool done = false;
    boost::beast::error_code result;
    ws_.async_read(buffer, [&](boost::beast::error_code ec, size_t) {
      done = true;
      result = ec;
    });
    io_.restart();
    io_.run_for(timeout);
    if (!done) {
      boost::beast::get_lowest_layer(ws_).cancel();
      io_.restart();
      io_.run();
      return std::nullopt;
    }
    if (result) {
      closed = true;
      closeCode = ws_.reason().code;
      return std::nullopt;
    }
    std::vector<wire::Frame> frames;
    std::string why;
    const std::string bytes = boost::beast::buffers_to_string(buffer.data());
    if (!wire::DecodeFrames(bytes, &frames, &why)) {
      ADD_FAILURE() << "server sent an undecodable message: " << why;
      return std::nullopt;
    }
    pending_.assign(std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end()));
    return Read(timeout);
  }
  // Reads until a frame with this kind and code arrives.
  std::optional<wire::Frame> ReadUntil(wire::FrameKind kind, int32_t code) {
    for (int i = 0; i < 100; ++i) {
      auto frame = Read();
      if (!frame) return std::nullopt;
      if (frame->kind == kind && frame->code == code) return frame;
    }
    return std::nullopt;
  }

  bool closed = false;
  uint16_t closeCode = 0;

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  std::deque<wire::Frame> pending_;
};

}  // namespace ruvo::testing
