// GET /metrics of a real ruvo-server process: the backend's requests by operation and status, the store's
// call times, and the room gauges, in the Prometheus text format.
#include <gtest/gtest.h>

#include "server_process.h"

namespace ruvo::e2e {
namespace {
namespace fs = std::filesystem;

// Makes one GET on its own connection and returns the content type and body. HttpSession does not
// fit, as it only posts and parses the answer as JSON. The Beast calls used here take no error
// code, so a failed connection throws and fails the test.
std::pair<std::string, std::string> GetMetrics(uint16_t port) {
  namespace http = boost::beast::http;
  boost::asio::io_context io;
  boost::beast::tcp_stream stream(io);
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  http::request<http::empty_body> request(http::verb::get, "/metrics", 11);
  request.set(http::field::host, "127.0.0.1");
  http::write(stream, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  return {std::string(response[http::field::content_type]), response.body()};
}

TEST(BackendMetrics, TheServerCountsItsRequestsByOperationAndStatus) {
  const ScratchDir scratch("ruvo-metrics");
  const fs::path& dir = scratch.path();
  const fs::path config = dir / "server.json";
  std::ofstream(config) << R"({"log_level": "warn"})";
  ServerProcess server(dir, config);
  ASSERT_TRUE(server.Running());
  HttpSession http(server.Port());
  // The same customId twice: the first login creates the player and the second finds it, and both
  // must count under status 200.
  ASSERT_EQ(http.Post("/api/login", {{"customId", "metered-device"}}).first, 200);
  ASSERT_EQ(http.Post("/api/login", {{"customId", "metered-device"}}).first, 200);
  // Refused on the head, each closes its connection.
  EXPECT_EQ(HttpSession(server.Port()).Post("/api/currency/add", {{"currency", "CN"}, {"amount", 1}}).first,
            401);
  // Sent to a path that does not exist; it is expected below under the operation name "unknown".
  EXPECT_EQ(HttpSession(server.Port()).Post("/api/no-such-operation", nlohmann::json::object()).first, 404);

  const auto [type, text] = GetMetrics(server.Port());
  EXPECT_EQ(type, "text/plain; version=0.0.4; charset=utf-8");
  // The server is fresh, so the totals are exact. The newline ends the number: without it, a count
  // of 2 would also match 20. For the timings only the number of calls is compared, since
  // durations vary, and for the connections gauge only its type line.
  for (const char* line : {
           "ruvo_backend_requests_total{operation=\"login\",status=\"200\"} 2\n",
           "ruvo_backend_requests_total{operation=\"currency/add\",status=\"401\"} 1\n",
           "ruvo_backend_requests_total{operation=\"unknown\",status=\"404\"} 1\n",
           "ruvo_store_call_seconds_count{operation=\"login\"} 2\n",
           "ruvo_backend_request_seconds_count{operation=\"login\"} 2\n",
           "ruvo_rooms 0\n",
           "ruvo_players 0\n",
           "# TYPE ruvo_http_connections gauge\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text;
  // Putting the requested path into a label would let clients create a new series with every
  // made-up name.
  EXPECT_EQ(text.find("no-such-operation"), std::string::npos) << "an unknown operation gets no series";
}

}  // namespace
}  // namespace ruvo::e2e
