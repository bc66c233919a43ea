#include "services/server/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <future>
#include <thread>
#include <vector>

#include "services/metrics/metrics.h"

namespace ruvo::services {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Echoes every message back and counts closes.
class EchoHandler : public WebSocketHandler {
 public:
  EchoHandler(std::shared_ptr<WebSocketConnection> connection, std::atomic<int>* closes)
      : connection_(std::move(connection)), closes_(closes) {}
  void OnMessage(std::string_view message, bool binary) override {
    if (message == "close-me") return connection_->Close(4000, "asked");
    connection_->Send(std::string(message), binary);
  }
  void OnClose() override { ++*closes_; }

 private:
  std::shared_ptr<WebSocketConnection> connection_;
  std::atomic<int>* closes_;
};

// On "go", sends kPerThread messages "T:N;" from each of kThreads threads at once, the way the room
// service's receivers get messages from many rooms' handlers. On "last", sends "last;" and closes, from a
// thread of its own.
class FanInHandler : public WebSocketHandler {
 public:
  static constexpr int kThreads = 4;
  static constexpr int kPerThread = 500;
  explicit FanInHandler(std::shared_ptr<WebSocketConnection> connection)
      : connection_(std::move(connection)) {}
  void OnMessage(std::string_view message, bool) override {
    if (message == "last") {
      std::thread([connection = connection_] {
        connection->Send("last;");
        connection->Close(4001, "done");
      }).join();
      return;
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([this, t] {
        for (int n = 0; n < kPerThread; ++n)
          connection_->Send(std::to_string(t) + ":" + std::to_string(n) + ";");
      });
    }
    for (auto& thread : threads)
      thread.join();
  }
  void OnClose() override {}

 private:
  std::shared_ptr<WebSocketConnection> connection_;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<Server>(ServerOptions{});
    server_->Http().Add(http::verb::get, "/healthz", [](const HttpRequest& request, const HttpContext&) {
      return MakeResponse(request, http::status::ok, R"({"status":"ok"})");
    });
    server_->Http().AddPrefix(http::verb::post, "/api/", [](const HttpRequest& request, const HttpContext&) {
      return MakeResponse(request, http::status::ok,
                          std::string(StdView(request.target())) + ":" + request.body());
    });
    server_->Http().Add(http::verb::get, "/boom", [](const HttpRequest&, const HttpContext&) -> HttpResponse {
      throw std::runtime_error("handler fault");
    });
    // Admits bodies of up to 100 bytes when the head carries "X-Pass: yes".
    server_->Http().Add(
        http::verb::post, "/guarded",
        [](const HttpRequest& request, const HttpContext&) {
          return MakeResponse(request, http::status::ok, "got " + std::to_string(request.body().size()));
        },
        [](const HttpRequest& head) {
          BodyAdmission admission;
          if (head["X-Pass"] != "yes")
            admission.refusal = MakeJsonError(head, http::status::forbidden, "no pass");
          admission.maxBodyBytes = 100;
          return admission;
        });
    WebSocketEndpoint echo;
    echo.maxMessageBytes = 1024;
    echo.factory = [this](std::shared_ptr<WebSocketConnection> connection, const HttpRequest&) {
      return std::make_unique<EchoHandler>(std::move(connection), &closes_);
    };
    server_->AddWebSocket("/echo", std::move(echo));
    WebSocketEndpoint fanIn;
    fanIn.coalesceBinary = true;
    fanIn.factory = [](std::shared_ptr<WebSocketConnection> connection, const HttpRequest&) {
      return std::make_unique<FanInHandler>(std::move(connection));
    };
    server_->AddWebSocket("/fan-in", fanIn);
    // The same with a write delay: the senders' threads hand the connection to its I/O thread's batch,
    // short enough that batches flush while the senders still hand over.
    fanIn.writeDelay = std::chrono::milliseconds(2);
    server_->AddWebSocket("/fan-in-batched", std::move(fanIn));
    WebSocketEndpoint batched;
    batched.coalesceBinary = true;
    batched.writeDelay = kBatchedWriteDelay;
    batched.factory = [this](std::shared_ptr<WebSocketConnection> connection, const HttpRequest&) {
      return std::make_unique<EchoHandler>(std::move(connection), &closes_);
    };
    server_->AddWebSocket("/batched", std::move(batched));
    std::string why;
    ASSERT_TRUE(server_->Start(&why)) << why;
  }
  void TearDown() override { server_->Stop(); }

  http::response<http::string_body> Request(http::verb verb, const std::string& target,
                                            std::string body = "") {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->Port()));
    http::request<http::string_body> request(verb, target, 11);
    request.set(http::field::host, "127.0.0.1");
    request.body() = std::move(body);
    request.prepare_payload();
    // A refused body may be answered and the sending side shut before all of it is written: the
    // write then fails with a broken pipe, and the answer is still there to read.
    beast::error_code writeError;
    http::write(stream, request, writeError);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    return response;
  }

  std::unique_ptr<websocket::stream<tcp::socket>> OpenWebSocket(net::io_context& io,
                                                                const std::string& path) {
    auto ws = std::make_unique<websocket::stream<tcp::socket>>(io);
    ws->next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->Port()));
    ws->handshake("127.0.0.1", path);
    return ws;
  }

  // Long, so that the second message of a test is surely handled within it.
  static constexpr std::chrono::microseconds kBatchedWriteDelay{1'000'000};
  std::unique_ptr<Server> server_;
  std::atomic<int> closes_{0};
};

TEST_F(ServerTest, RoutesHttpByPathAndMethod) {
  EXPECT_EQ(Request(http::verb::get, "/healthz").body(), R"({"status":"ok"})");
  EXPECT_EQ(Request(http::verb::get, "/healthz?probe=1").result(), http::status::ok);
  EXPECT_EQ(Request(http::verb::post, "/api/login", "x").body(), "/api/login:x");
  EXPECT_EQ(Request(http::verb::get, "/nothing").result(), http::status::not_found);
  const auto wrongMethod = Request(http::verb::post, "/healthz");
  EXPECT_EQ(wrongMethod.result(), http::status::method_not_allowed);
  EXPECT_EQ(wrongMethod[http::field::allow], "GET");
}

TEST_F(ServerTest, FailingHandlerAnswers500AndServerGoesOn) {
  EXPECT_EQ(Request(http::verb::get, "/boom").result(), http::status::internal_server_error);
  EXPECT_EQ(Request(http::verb::get, "/healthz").result(), http::status::ok);
}

TEST_F(ServerTest, OversizedBodyIsRefused) {
  EXPECT_EQ(Request(http::verb::post, "/api/x", std::string(2 << 20, 'a')).result(),
            http::status::payload_too_large);
}

// What the route decides from the head alone: the raw exchange shows what the server sent before the body.
TEST_F(ServerTest, ARouteDecidesOnTheBodyFromTheHead) {
  auto exchange = [&](const std::string& head, const std::string& body, bool waitForInterim) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->Port()));
    stream.expires_after(std::chrono::seconds(10));
    net::write(stream.socket(), net::buffer(head));
    std::string seen;
    beast::error_code ec;
    if (waitForInterim) {  // the body goes only after the server's "100 Continue"
      char buffer[256];
      const size_t got = stream.socket().read_some(net::buffer(buffer), ec);
      seen.assign(buffer, got);
    }
    net::write(stream.socket(), net::buffer(body), ec);
    beast::flat_buffer rest;
    http::response<http::string_body> response;
    http::read(stream, rest, response, ec);
    return std::make_pair(seen, response);
  };
  const std::string declared = "POST /guarded HTTP/1.1\r\nHost: x\r\nContent-Length: 20\r\n";
  auto [interim, passed] =
      exchange(declared + "X-Pass: yes\r\nExpect: 100-continue\r\n\r\n", std::string(20, 'b'), true);
  EXPECT_EQ(interim.rfind("HTTP/1.1 100 Continue", 0), 0u) << interim;
  EXPECT_EQ(passed.body(), "got 20");

  // Refused before the body: no interim answer, the final one at once, and the connection closes.
  auto [none, refused] = exchange(declared + "Expect: 100-continue\r\n\r\n", "", false);
  EXPECT_EQ(refused.result(), http::status::forbidden);
  EXPECT_FALSE(refused.keep_alive());
  auto [also, tooLarge] =
      exchange("POST /guarded HTTP/1.1\r\nHost: x\r\nX-Pass: yes\r\nContent-Length: 101\r\n\r\n", "", false);
  EXPECT_EQ(tooLarge.result(), http::status::payload_too_large);
  // A chunked body has no declared size: it is cut off where it passes the limit.
  auto [chunked, cut] =
      exchange("POST /guarded HTTP/1.1\r\nHost: x\r\nX-Pass: yes\r\nTransfer-Encoding: chunked\r\n\r\n",
               "64\r\n" + std::string(100, 'c') + "\r\n1\r\nc\r\n0\r\n\r\n", false);
  EXPECT_EQ(cut.result(), http::status::payload_too_large);
  EXPECT_EQ(Request(http::verb::post, "/guarded", "").result(), http::status::forbidden);
}

TEST_F(ServerTest, WebSocketEchoKeepsOrderAndCloseReachesHandler) {
  net::io_context io;
  auto ws = OpenWebSocket(io, "/echo");
  ws->binary(true);
  for (int i = 0; i < 50; ++i)
    ws->write(net::buffer(std::to_string(i)));
  for (int i = 0; i < 50; ++i) {
    beast::flat_buffer buffer;
    ws->read(buffer);
    EXPECT_EQ(beast::buffers_to_string(buffer.data()), std::to_string(i));
    EXPECT_TRUE(ws->got_binary());
  }
  ws->close(websocket::close_code::normal);
  for (int i = 0; i < 200 && closes_ < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(closes_, 1);
}

// What a handler sends while it handles a frame is a relay of that frame: each such message counts once
// in the relay latency, and every message in and out counts once.
TEST_F(ServerTest, WebSocketTrafficIsCountedInTheMetrics) {
  auto& registry = metrics::Registry::Global();
  const metrics::Labels echo = {{"path", "/echo"}};
  auto& received = registry.CounterOf("ruvo_websocket_messages_received_total", "", echo);
  auto& sent = registry.CounterOf("ruvo_websocket_messages_sent_total", "", echo);
  auto& relay = registry.HistogramOf("ruvo_relay_latency_seconds", "", echo);
  auto& open = registry.GaugeOf("ruvo_websocket_connections", "", echo);
  const uint64_t receivedBefore = received.Value(), sentBefore = sent.Value(), relayBefore = relay.Count();
  const int64_t openBefore = open.Value();
  {
    net::io_context io;
    auto ws = OpenWebSocket(io, "/echo");
    for (int i = 0; i < 5; ++i) {
      ws->write(net::buffer(std::to_string(i)));
      beast::flat_buffer buffer;
      ws->read(buffer);
    }
    EXPECT_EQ(open.Value(), openBefore + 1);
    ws->close(websocket::close_code::normal);
  }
  for (int i = 0; i < 200 && open.Value() != openBefore; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(open.Value(), openBefore);
  EXPECT_EQ(received.Value(), receivedBefore + 5);
  EXPECT_EQ(sent.Value(), sentBefore + 5);
  EXPECT_EQ(relay.Count(), relayBefore + 5);
  EXPECT_NE(registry.Render().find("ruvo_relay_latency_seconds_count{path=\"/echo\"}"), std::string::npos);
}

// Messages handed to one connection from several threads at once: none lost, none doubled, each thread's
// in the order it sent them, however they were gathered into WebSocket messages. Twice, so that the second
// burst also finds the connection idle, with or without a write delay.
TEST_F(ServerTest, SendsFromManyThreadsArriveWholeAndInEachSendersOrder) {
  for (const char* path : {"/fan-in", "/fan-in-batched"}) {
    SCOPED_TRACE(path);
    auto& sent =
        metrics::Registry::Global().CounterOf("ruvo_websocket_messages_sent_total", "", {{"path", path}});
    const uint64_t sentBefore = sent.Value();
    net::io_context io;
    auto ws = OpenWebSocket(io, path);
    ws->binary(true);
    for (int round = 0; round < 2; ++round) {
      ws->write(net::buffer(std::string("go")));
      std::vector<int> next(FanInHandler::kThreads, 0);
      int received = 0;
      std::string pending;
      while (received < FanInHandler::kThreads * FanInHandler::kPerThread) {
        beast::flat_buffer buffer;
        ws->read(buffer);
        pending += beast::buffers_to_string(buffer.data());
        for (size_t end; (end = pending.find(';')) != std::string::npos; pending.erase(0, end + 1)) {
          const size_t colon = pending.find(':');
          ASSERT_LT(colon, end) << pending;
          const int thread = std::stoi(pending.substr(0, colon));
          const int n = std::stoi(pending.substr(colon + 1, end - colon - 1));
          ASSERT_EQ(n, next[thread]) << "thread " << thread;
          ++next[thread];
          ++received;
        }
      }
      EXPECT_TRUE(pending.empty());
      EXPECT_EQ(next, std::vector<int>(FanInHandler::kThreads, FanInHandler::kPerThread));
    }
    EXPECT_EQ(sent.Value(), sentBefore + 2 * FanInHandler::kThreads * FanInHandler::kPerThread);
    // A close asked for from another thread leaves after what that thread sent before it.
    ws->write(net::buffer(std::string("last")));
    beast::flat_buffer buffer;
    ws->read(buffer);
    EXPECT_EQ(beast::buffers_to_string(buffer.data()), "last;");
    beast::error_code ec;
    ws->read(buffer, ec);
    EXPECT_EQ(ec, websocket::error::closed);
    EXPECT_EQ(ws->reason().code, 4001);
  }
}

TEST_F(ServerTest, AWriteDelayGathersWhatTheNextMessagesSendIntoOneWrite) {
  net::io_context io;
  auto ws = OpenWebSocket(io, "/batched");
  ws->binary(true);
  const auto sent = std::chrono::steady_clock::now();
  for (const char* part : {"ab", "cd", "ef"})
    ws->write(net::buffer(std::string(part)));
  beast::flat_buffer buffer;
  ws->read(buffer);
  // Each echo waited for the others; one message, in order, no earlier than the delay.
  EXPECT_EQ(beast::buffers_to_string(buffer.data()), "abcdef");
  EXPECT_GE(std::chrono::steady_clock::now() - sent, kBatchedWriteDelay);
  // The wait starts again with the next message: a lone echo still arrives.
  ws->write(net::buffer(std::string("gh")));
  buffer.clear();
  ws->read(buffer);
  EXPECT_EQ(beast::buffers_to_string(buffer.data()), "gh");
  ws->close(websocket::close_code::normal);
}

TEST_F(ServerTest, HandlerCloseSendsTheCodeToThePeer) {
  net::io_context io;
  auto ws = OpenWebSocket(io, "/echo");
  ws->write(net::buffer(std::string("close-me")));
  beast::flat_buffer buffer;
  beast::error_code ec;
  ws->read(buffer, ec);
  EXPECT_EQ(ec, websocket::error::closed);
  EXPECT_EQ(ws->reason().code, 4000);
}

TEST_F(ServerTest, MessageAboveTheLimitClosesOnlyThatConnection) {
  net::io_context io;
  auto big = OpenWebSocket(io, "/echo");
  auto other = OpenWebSocket(io, "/echo");
  big->write(net::buffer(std::string(4096, 'x')));
  beast::flat_buffer buffer;
  beast::error_code ec;
  big->read(buffer, ec);
  // The server fails the connection right after its close frame, so the read may also end in ENOTCONN.
  EXPECT_TRUE(ec);
  EXPECT_EQ(big->reason().code, websocket::close_code::too_big);

  other->write(net::buffer(std::string("still here")));
  buffer.clear();
  other->read(buffer);
  EXPECT_EQ(beast::buffers_to_string(buffer.data()), "still here");
}

TEST_F(ServerTest, UpgradeToUnknownPathIsRefused) {
  net::io_context io;
  websocket::stream<tcp::socket> ws(io);
  ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->Port()));
  beast::error_code ec;
  ws.handshake("127.0.0.1", "/nowhere", ec);
  EXPECT_TRUE(ec);
}

TEST_F(ServerTest, StopClosesOpenConnectionsAndRunsTheirHandlersEnd) {
  net::io_context io;
  auto a = OpenWebSocket(io, "/echo");
  auto b = OpenWebSocket(io, "/echo");
  auto stopped = std::async(std::launch::async, [&] { server_->Stop(); });
  beast::flat_buffer buffer;
  beast::error_code ec;
  a->read(buffer, ec);
  EXPECT_EQ(ec, websocket::error::closed);
  EXPECT_EQ(a->reason().code, websocket::close_code::going_away);
  b->read(buffer, ec);
  stopped.get();
  EXPECT_EQ(closes_, 2);
}

}  // namespace
}  // namespace ruvo::services
