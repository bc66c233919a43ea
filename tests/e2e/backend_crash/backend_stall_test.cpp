// ruvo-server whose backend store has to wait (another process holds the database's write lock): backend
// requests wait with it, every other request is still served, and the writes land once the lock goes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

#include "server_process.h"

namespace ruvo::e2e {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// GET /healthz on a new connection; false when no answer came within `timeout`.
bool HealthyWithin(uint16_t port, std::chrono::milliseconds timeout) {
  namespace http = boost::beast::http;
  boost::asio::io_context io;
  boost::beast::tcp_stream stream(io);
  boost::beast::error_code ec;
  stream.expires_after(timeout);
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return false;
  http::request<http::empty_body> request(http::verb::get, "/healthz", 11);
  request.set(http::field::host, "127.0.0.1");
  http::response<http::string_body> response;
  boost::beast::flat_buffer buffer;
  bool answered = false;
  http::async_write(stream, request, [&](boost::beast::error_code e, size_t) {
    if (e) return;
    http::async_read(stream, buffer, response, [&](boost::beast::error_code r, size_t) {
      answered = !r && response.result_int() == 200;
    });
  });
  io.run();  // ends when the answer came, or the stream's timer closed it
  return answered;
}

TEST(BackendStall, OtherRequestsAreServedWhileTheStoreWaits) {
  const ScratchDir scratch("ruvo-stall");
  const fs::path& dir = scratch.path();
  const fs::path config = dir / "server.json";
  std::ofstream(config) << R"({"threads": 2, "backend": {"busy_timeout_ms": 60000,
                             "rate_limit": {"burst": 100000, "per_second": 100000}}})";
  ServerProcess server(dir, config);
  ASSERT_TRUE(server.Running());
  std::string ticket;
  {
    HttpSession http(server.Port());
    auto [status, body] = http.Post("/api/login", {{"customId", "patient-device"}});
    ASSERT_EQ(status, 200);
    ticket = body["sessionTicket"];
  }

  // Another process takes the write lock (for far less than the store's busy timeout).
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "backend.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  // More waiting writes than the server has I/O threads.
  std::atomic<int> written{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w) {
    writers.emplace_back([&] {
      HttpSession http(server.Port());
      if (http.Post("/api/currency/add", {{"currency", "CN"}, {"amount", 1}}, ticket).first == 200) ++written;
    });
  }
  for (int probe = 0; probe < 10; ++probe) {
    EXPECT_TRUE(HealthyWithin(server.Port(), std::chrono::milliseconds(2000))) << "probe " << probe;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(written.load(), 0);  // the writes still wait for the lock

  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  for (auto& t : writers)
    t.join();
  EXPECT_EQ(written.load(), 8);
  HttpSession http(server.Port());
  auto [status, body] = http.Post("/api/login", {{"customId", "patient-device"}});
  EXPECT_EQ(body["payload"]["currency"]["CN"], 1008);
}

}  // namespace
}  // namespace ruvo::e2e
