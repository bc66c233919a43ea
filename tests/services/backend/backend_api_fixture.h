// BackendFixture served by a real ruvo-server port on 127.0.0.1: every Call() is an HTTP request.
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "backend_fixture.h"
#include "services/backend/backend_routes.h"
#include "services/server/server.h"

namespace ruvo::backend::testing {

class BackendApiTest : public BackendFixture {
 protected:
  // The base goes first, since the routes are mounted on *service_. They are in place before the
  // port opens, so no request can arrive ahead of them.
  void Start() override {
    BackendFixture::Start();
    server_ = std::make_unique<services::Server>(serverOptions_);
    MountBackend(server_->Http(), *service_);
    std::string why;
    ASSERT_TRUE(server_->Start(&why)) << why;
  }
  // The server goes down before the base fixture, because its routes use the service. It is null
  // if the test never got as far as creating it.
  void TearDown() override {
    if (server_) server_->Stop();
    server_.reset();
    BackendFixture::TearDown();
  }
  // Opens a new connection for each call and blocks until the answer is read, so calls in a test
  // happen strictly in order.
  Reply Call(const std::string& op, const std::string& body, const std::string& ticket) override {
    namespace beast = boost::beast;
    namespace http = beast::http;
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server_->Port()));
    http::request<http::string_body> request(http::verb::post, "/api/" + op, 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::content_type, "application/json");
    if (!ticket.empty()) request.set(http::field::authorization, "Bearer " + ticket);
    if (!idempotencyKey_.empty()) request.set(kIdempotencyKeyHeader, idempotencyKey_);
    request.body() = body;
    // Sets Content-Length from the body, so it must follow the assignment above.
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // 16 << 20 is 16 MiB, above the parser's default limit.
    parser.body_limit(16 << 20);
    http::read(stream, buffer, parser);
    auto& response = parser.get();
    // With exceptions off, a body that is not JSON becomes a discarded value instead of throwing;
    // the status can still be checked.
    Reply reply{static_cast<int>(response.result_int()),
                nlohmann::json::parse(response.body(), nullptr, false), 0};
    // The header's presence alone marks a replay; its value is not looked at.
    reply.replayed = response.find(kReplayedHeader) != response.end();
    if (auto it = response.find(http::field::retry_after); it != response.end())
      reply.retryAfter = std::stoi(std::string(it->value()));
    return reply;
  }
  using BackendFixture::Call;

  services::ServerOptions serverOptions_;  // tests may change it before Start()
  std::unique_ptr<services::Server> server_;
};

}  // namespace ruvo::backend::testing
