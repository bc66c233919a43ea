// A blocking chat client for tests: connects over a real socket; its own thread runs every socket operation
// (a websocket stream takes one reader and one writer only when both run on the same thread), reads into a
// queue and writes what the test thread hands over in order.
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace ruvo::chat::testing {

class TestChatClient {
 public:
  // `ticket` empty: no Authorization header.
  TestChatClient(uint16_t port, const std::string& ticket, const std::string& app = "ruvo-test") : ws_(io_) {
    namespace beast = boost::beast;
    ws_.next_layer().connect(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    ws_.set_option(beast::websocket::stream_base::decorator([&](beast::websocket::request_type& r) {
      if (!ticket.empty()) r.set(beast::http::field::authorization, "Bearer " + ticket);
      r.set("X-Ruvo-App", app);
    }));
    ws_.handshake("127.0.0.1", "/chat");
    ws_.binary(true);
    StartRead();
    reader_ = std::thread([this] { io_.run(); });
  }
  ~TestChatClient() {
    boost::asio::post(io_, [this] {
      boost::beast::error_code ignored;
      ws_.next_layer().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
      ws_.next_layer().socket().close(ignored);
    });
    if (reader_.joinable()) reader_.join();
  }

  void Send(const nlohmann::json& frame) {
    auto bytes = nlohmann::json::to_msgpack(frame);
    SendRaw(std::string(bytes.begin(), bytes.end()));
  }
  void SendRaw(std::string bytes) {
    boost::asio::post(io_, [this, bytes = std::move(bytes)]() mutable {
      outbox_.push_back(std::move(bytes));
      if (outbox_.size() == 1) WriteNext();
    });
  }

  // The first queued frame with this op (removed from the queue), or null after the timeout (generous:
  // the sanitizer build on a loaded machine can be slow to deliver).
  nlohmann::json Next(int op, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    nlohmann::json found;
    arrived_.wait_for(lock, timeout, [&] {
      for (auto it = frames_.begin(); it != frames_.end(); ++it) {
        if ((*it)["op"] == op) {
          found = *it;
          frames_.erase(it);
          return true;
        }
      }
      return closed_;
    });
    return found;
  }
  // The oldest frame of any op (removed from the queue), or null after the timeout.
  nlohmann::json NextAny(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    nlohmann::json found;
    arrived_.wait_for(lock, timeout, [&] {
      if (frames_.empty()) return closed_;
      found = std::move(frames_.front());
      frames_.pop_front();
      return true;
    });
    return found;
  }
  // Whether a frame with this op arrives within a short while (for "nothing arrives" checks).
  bool Receives(int op, std::chrono::milliseconds within = std::chrono::milliseconds(300)) {
    return !Next(op, within).is_null();
  }
  // The close code once the server closed the connection, or -1 after the timeout.
  int WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [&] { return closed_; })) return -1;
    return closeCode_;
  }

 private:
  void StartRead() {
    ws_.async_read(buffer_, [this](boost::beast::error_code ec, size_t) {
      std::lock_guard lock(mutex_);
      if (ec) {
        closed_ = true;
        closeCode_ = ws_.reason().code;
        arrived_.notify_all();
        return;
      }
      auto data = static_cast<const uint8_t*>(buffer_.data().data());
      frames_.push_back(nlohmann::json::from_msgpack(data, data + buffer_.size(), true, false));
      buffer_.consume(buffer_.size());
      arrived_.notify_all();
      StartRead();
    });
  }
  void WriteNext() {
    ws_.async_write(boost::asio::buffer(outbox_.front()), [this](boost::beast::error_code ec, size_t) {
      if (ec) {
        outbox_.clear();
        return;
      }
      outbox_.pop_front();
      if (!outbox_.empty()) WriteNext();
    });
  }

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;  // touched only on the socket thread
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<nlohmann::json> frames_;
  bool closed_ = false;
  int closeCode_ = 0;
};

}  // namespace ruvo::chat::testing
