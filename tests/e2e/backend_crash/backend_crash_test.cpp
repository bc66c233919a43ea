// kill -9 of ruvo-server in the middle of 500 concurrent player data and currency writes: after a restart
// on the same data directory (SQLite) or the same database (PostgreSQL, on a throwaway cluster; skipped
// where PostgreSQL is not installed), every write the server acknowledged is there.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "server_process.h"
#include "support/postgres_cluster.h"

namespace ruvo::e2e {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kPlayers = 25;
constexpr int kWritesPerPlayer = 20;  // 500 in all: data writes and currency adds, alternating
// Well below the 500 writes in all, so that others are still to come or in flight when the server
// is killed.
constexpr int kKillAfterAcks = 200;

// Each writer thread changes only its own Player, and the main thread reads the counts after
// joining, so they need no lock.
struct Player {
  std::string customId;
  std::string ticket;
  std::vector<std::string> ackedKeys;
  int ackedAdds = 0;
  int attemptedAdds = 0;
};

enum class Store { kSqlite, kPostgres };

class BackendCrash : public ::testing::TestWithParam<Store> {};

TEST_P(BackendCrash, EveryAcknowledgedWriteSurvivesKillNine) {
  // Declared before the server, so on an early return the server stops before its database cluster
  // goes.
  std::unique_ptr<test_support::PostgresCluster> cluster;
  std::vector<std::string> storeArgs;
  if (GetParam() == Store::kPostgres) {
    cluster = std::make_unique<test_support::PostgresCluster>();
    if (!cluster->Available()) GTEST_SKIP() << cluster->WhyNot();
    ASSERT_TRUE(cluster->CreateDatabase("crash"));
    storeArgs = {"--store", cluster->Url("crash")};
  }
  const fs::path dir =
      fs::temp_directory_path() / ("ruvo-crash-" + std::to_string(::getpid()) + (cluster ? "-pg" : ""));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path config = dir / "server.json";
  // A writer stops at any status but 200, so the rate limit is set far above what the test sends.
  std::ofstream(config) << R"({"backend": {"rate_limit": {"burst": 100000, "per_second": 100000}}})";

  auto server = std::make_unique<ServerProcess>(dir, config, storeArgs);
  ASSERT_TRUE(server->Running());
  std::vector<Player> players(kPlayers);
  {
    HttpSession http(server->Port());
    for (int p = 0; p < kPlayers; ++p) {
      players[p].customId = "crash-device-" + std::to_string(p);
      auto [status, body] = http.Post("/api/login", {{"customId", players[p].customId}});
      ASSERT_EQ(status, 200);
      players[p].ticket = body["sessionTicket"];
    }
  }

  std::atomic<int> acks{0};
  std::atomic<bool> killed{false};
  std::mutex killMutex;
  std::vector<std::thread> writers;
  const uint16_t port = server->Port();
  for (int p = 0; p < kPlayers; ++p) {
    writers.emplace_back([&, p] {
      HttpSession http(port);
      Player& me = players[p];
      for (int i = 0; i < kWritesPerPlayer; ++i) {
        int status = 0;
        std::string key;
        // Even rounds write a key of their own, k0, k2 up to k18, and odd rounds add one coin, so
        // a player makes ten of each.
        if (i % 2 == 0) {
          key = "k" + std::to_string(i);
          status = http.Post("/api/player-data/update", {{"data", {{key, "value-" + key}}}}, me.ticket).first;
        } else {
          // Counted before sending, because the server may store an add whose answer is lost in
          // the kill.
          ++me.attemptedAdds;
          status = http.Post("/api/currency/add", {{"currency", "CN"}, {"amount", 1}}, me.ticket).first;
        }
        if (status != 200) break;  // the server is gone
        if (i % 2 == 0) {
          me.ackedKeys.push_back(key);
        } else {
          ++me.ackedAdds;
        }
        // The atomic increment returns a different value to each thread, so exactly one sees 200
        // and kills the server. Its own write is already recorded by then, while other writers may
        // be in the middle of a request.
        if (++acks == kKillAfterAcks) {
          std::lock_guard lock(killMutex);
          server->KillHard();
          killed = true;
        }
      }
    });
  }
  for (auto& t : writers)
    t.join();
  ASSERT_TRUE(killed) << "the writes ended before the kill";

  // The new process starts before the old object is destroyed. That is harmless to both, because
  // KillHard has already reaped the old process and set its pid to -1, so the old destructor sends
  // no signal.
  server = std::make_unique<ServerProcess>(dir, config, storeArgs);
  ASSERT_TRUE(server->Running());
  HttpSession http(server->Port());
  int checked = 0;
  for (const auto& me : players) {
    auto [status, body] = http.Post("/api/login", {{"customId", me.customId}});
    ASSERT_EQ(status, 200);
    // The login must find the existing player; a new one would mean that the account itself was
    // lost.
    EXPECT_FALSE(body["newlyCreated"].get<bool>());
    const json& data = body["payload"]["playerData"];
    for (const auto& key : me.ackedKeys) {
      ASSERT_TRUE(data.contains(key)) << me.customId << " lost " << key;
      EXPECT_EQ(data[key]["value"], "value-" + key);
      ++checked;
    }
    // Acknowledged adds are all there; an add in flight at the kill may have landed too.
    const int64_t balance = body["payload"]["currency"]["CN"];
    // A player starts with 1000 coins. With 4 adds acknowledged and 5 attempted, both 1004 and
    // 1005 are right: the fifth may have been stored without an answer.
    EXPECT_GE(balance, 1000 + me.ackedAdds) << me.customId;
    EXPECT_LE(balance, 1000 + me.attemptedAdds) << me.customId;
    checked += me.ackedAdds;
  }
  // Keys and adds checked together equal the acknowledged writes, at least 200, so the loops above
  // cannot pass by checking nothing.
  EXPECT_GE(checked, kKillAfterAcks);
  // Stops the server first, so that it writes no files into the directory while it is being
  // removed.
  server.reset();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(BothStores, BackendCrash, ::testing::Values(Store::kSqlite, Store::kPostgres),
                         [](const ::testing::TestParamInfo<Store>& info) {
                           return info.param == Store::kSqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace ruvo::e2e
