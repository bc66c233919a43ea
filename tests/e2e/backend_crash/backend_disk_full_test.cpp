// ruvo-server on a data directory whose disk fills up and frees again: a write answered with an error
// changed nothing, every write answered 200 is there after a restart, exactly once.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "server_process.h"

namespace ruvo::e2e {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// A small tmpfs of its own, unmounted again when the test ends.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where, int megabytes) : path_(where) {
    fs::create_directories(path_);
    const std::string size = "size=" + std::to_string(megabytes) + "m,mode=0700";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, size.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  bool Mounted() const { return mounted_; }

  // Takes every free byte into one file.
  void Fill() {
    std::FILE* f = std::fopen((path_ / "filler").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::vector<char> block(64 * 1024, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::setvbuf(f, nullptr, _IONBF, 0);
    while (std::fwrite(block.data(), 1, 1, f) == 1) {
    }
    std::fclose(f);
  }
  void Free() { fs::remove(path_ / "filler"); }

 private:
  fs::path path_;
  bool mounted_ = false;
};

int64_t BalanceAtLogin(HttpSession& http) {
  auto [status, body] = http.Post("/api/login", {{"customId", "disk-full-device"}});
  if (status != 200) return -1;
  return body["payload"]["currency"]["CN"].get<int64_t>();
}

TEST(BackendDiskFull, AnErrorAnswerMeansNothingWasWritten) {
  const fs::path dir = fs::temp_directory_path() / ("ruvo-diskfull-" + std::to_string(::getpid()));
  SmallDisk disk(dir, 24);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const fs::path config = dir / "server.json";
  std::ofstream(config) << R"({"backend": {"rate_limit": {"burst": 100000, "per_second": 100000},
                                        "limits": {"max_value_bytes": 300000, "max_keys_per_player": 1000}}})";

  auto server = std::make_unique<ServerProcess>(dir, config);
  ASSERT_TRUE(server->Running());
  std::string ticket;
  {
    HttpSession http(server->Port());
    auto [status, body] = http.Post("/api/login", {{"customId", "disk-full-device"}});
    ASSERT_EQ(status, 200);
    ticket = body["sessionTicket"];
  }

  // With the disk full: data writes larger than SQLite's page cache (which fail half-way, when the cache
  // spills into the log) and small currency adds, from several connections at once, then one more large
  // write on its own.
  disk.Fill();
  std::atomic<int> acceptedAdds{0};
  std::atomic<int> refusals{0};
  const uint16_t port = server->Port();
  auto largeWrite = [&](HttpSession& http, int writer, int round) {
    json data = json::object();
    for (int k = 0; k < 10; ++k)
      data["blob" + std::to_string(writer) + "_" + std::to_string(round) + "_" + std::to_string(k)] =
          std::string(290'000, static_cast<char>('a' + k));
    if (http.Post("/api/player-data/update", {{"data", data}}, ticket).first != 200) ++refusals;
  };
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      HttpSession http(port);
      for (int i = 0; i < 6; ++i) {
        largeWrite(http, w, i);
        const int status = http.Post("/api/currency/add", {{"currency", "CN"}, {"amount", 1}}, ticket).first;
        (status == 200 ? acceptedAdds : refusals)++;
      }
    });
  }
  for (auto& t : writers)
    t.join();
  {
    HttpSession http(port);
    largeWrite(http, 9, 0);
  }
  ASSERT_GT(refusals.load(), 0) << "the full disk refused nothing";

  // Disk freed: a client sends ten adds and retries each on every 503, as the error table says it may.
  disk.Free();
  {
    HttpSession http(port);
    for (int add = 0; add < 10; ++add) {
      int status = 0;
      for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        status = http.Post("/api/currency/add", {{"currency", "CN"}, {"amount", 100}}, ticket).first;
        ASSERT_TRUE(status == 200 || status == 503) << status;
      }
      ASSERT_EQ(status, 200);
    }
  }

  server.reset();
  server = std::make_unique<ServerProcess>(dir, config);
  ASSERT_TRUE(server->Running());
  HttpSession http(server->Port());
  EXPECT_EQ(BalanceAtLogin(http), 1000 + acceptedAdds.load() + 10 * 100);
  server.reset();
}

}  // namespace
}  // namespace ruvo::e2e
