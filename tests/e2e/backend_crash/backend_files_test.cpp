// The files ruvo-server keeps its database in: readable by their owner only, and a write-ahead log that
// stays within its bound while the server runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>

#include "server_process.h"

namespace ruvo::e2e {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

class BackendFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ruvo-files-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path WriteConfig(const std::string& backend) {
    const fs::path config = dir_ / "server.json";
    std::ofstream(config) << R"({"backend": {"rate_limit": {"burst": 100000, "per_second": 100000},)"
                          << R"("limits": {"max_value_bytes": 300000, "max_keys_per_player": 1000})"
                          << backend << "}}";
    return config;
  }
  std::string Login(HttpSession& http, const std::string& customId) {
    auto [status, body] = http.Post("/api/login", {{"customId", customId}});
    EXPECT_EQ(status, 200);
    return status == 200 ? body["sessionTicket"].get<std::string>() : "";
  }

  fs::path dir_;
};

mode_t ModeOf(const fs::path& file) {
  struct stat s {};
  if (::stat(file.c_str(), &s) != 0) return 07777;
  return s.st_mode & 0777;
}

TEST_F(BackendFilesTest, DatabaseFilesAreTheOwnersOnly) {
  const mode_t before = ::umask(022);
  // A database an earlier version left readable by everyone is closed up too.
  { std::ofstream(dir_ / "backend.db"); }
  fs::permissions(dir_ / "backend.db", fs::perms(0644));
  ServerProcess server(dir_, WriteConfig(""));
  ::umask(before);
  ASSERT_TRUE(server.Running());
  HttpSession http(server.Port());
  const std::string ticket = Login(http, "private-files-device");
  ASSERT_EQ(http.Post("/api/currency/add", {{"currency", "CN"}, {"amount", 5}}, ticket).first, 200);
  for (const char* name : {"backend.db", "backend.db-wal", "backend.db-shm", "ticket_secret"}) {
    ASSERT_TRUE(fs::exists(dir_ / name)) << name;
    EXPECT_EQ(ModeOf(dir_ / name), 0600u) << name << " has mode " << std::oct << ModeOf(dir_ / name);
  }
}

TEST_F(BackendFilesTest, TheLogIsCutBackWhileTheServerRuns) {
  constexpr uintmax_t kBound = 1 << 20;
  ServerProcess server(dir_, WriteConfig(R"(, "wal_limit_mb": 1)"));
  ASSERT_TRUE(server.Running());
  HttpSession http(server.Port());
  const std::string ticket = Login(http, "log-heavy-device");
  // About 12 MB of data writes, with reads beside them that keep checkpoints from finishing on their own.
  std::atomic<bool> writing{true};
  std::thread reader([&] {
    HttpSession reads(server.Port());
    while (writing)
      reads.Post("/api/player-data/get", json::object(), ticket);
  });
  for (int i = 0; i < 40; ++i) {
    const json data = {
        {"save" + std::to_string(i % 5), std::string(290'000, static_cast<char>('a' + i % 26))}};
    const int status = http.Post("/api/player-data/update", {{"data", data}}, ticket).first;
    EXPECT_EQ(status, 200);
    if (status != 200) break;
  }
  writing = false;
  reader.join();
  const fs::path log = dir_ / "backend.db-wal";
  uintmax_t size = fs::file_size(log);
  for (int i = 0; i < 100 && size > kBound; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    size = fs::file_size(log);
  }
  EXPECT_LE(size, kBound);
  // The data is all there, read back through the server that still runs.
  auto [status, body] = http.Post("/api/player-data/get", json::object(), ticket);
  ASSERT_EQ(status, 200);
  EXPECT_EQ(body["data"].size(), 5u);
}

}  // namespace
}  // namespace ruvo::e2e
