// Two ruvo-server nodes on one PostgreSQL database with one shared ticket secret file (a throwaway cluster;
// skipped where PostgreSQL is not installed): a player logged in on one node is served by the other, and
// both nodes' writes add up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "server_process.h"
#include "support/postgres_cluster.h"

namespace ruvo::e2e {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

TEST(BackendNodes, TwoNodesShareTheStoreAndTheTicketSecret) {
  test_support::PostgresCluster cluster;
  if (!cluster.Available()) GTEST_SKIP() << cluster.WhyNot();
  ASSERT_TRUE(cluster.CreateDatabase("nodes"));
  const ScratchDir scratch("ruvo-nodes");
  const fs::path& dir = scratch.path();
  const fs::path config = dir / "server.json";
  std::ofstream(config) << R"({"backend": {"rate_limit": {"burst": 100000, "per_second": 100000}}})";
  const fs::path secret = dir / "cluster_secret";
  std::ofstream(secret) << "a-secret-the-two-nodes-share-0123456789\n";
  ::chmod(secret.c_str(), 0600);
  const std::vector<std::string> nodeArgs = {"--store", cluster.Url("nodes"), "--secret-file",
                                             secret.string()};
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  ServerProcess nodeA(dir / "a", config, nodeArgs);
  ServerProcess nodeB(dir / "b", config, nodeArgs);
  ASSERT_TRUE(nodeA.Running() && nodeB.Running());

  HttpSession a(nodeA.Port()), b(nodeB.Port());
  auto [status, login] = a.Post("/api/login", {{"customId", "device-on-two-nodes"}});
  ASSERT_EQ(status, 200);
  ASSERT_TRUE(login["newlyCreated"].get<bool>());
  const std::string ticket = login["sessionTicket"];
  EXPECT_EQ(b.Post("/api/player-data/update", {{"data", {{"playerXP", "250"}}}}, ticket).first, 200);

  // Coins added on both nodes at once all land.
  constexpr int kEach = 20;
  std::vector<std::thread> adders;
  for (uint16_t port : {nodeA.Port(), nodeB.Port()}) {
    adders.emplace_back([&, port] {
      HttpSession http(port);
      for (int i = 0; i < kEach; ++i)
        EXPECT_EQ(http.Post("/api/currency/add", {{"currency", "CN"}, {"amount", 1}}, ticket).first, 200);
    });
  }
  for (auto& t : adders)
    t.join();

  auto [again, relogin] = b.Post("/api/login", {{"customId", "device-on-two-nodes"}});
  ASSERT_EQ(again, 200);
  EXPECT_FALSE(relogin["newlyCreated"].get<bool>());
  EXPECT_EQ(relogin["playerId"], login["playerId"]);
  EXPECT_EQ(relogin["payload"]["playerData"]["playerXP"]["value"], "250");
  EXPECT_EQ(relogin["payload"]["currency"]["CN"], 1000 + 2 * kEach);

  // A node with a secret of its own does not take the cluster's tickets.
  fs::create_directories(dir / "c");
  ServerProcess stranger(dir / "c", config, {"--store", cluster.Url("nodes")});
  ASSERT_TRUE(stranger.Running());
  HttpSession c(stranger.Port());
  EXPECT_EQ(c.Post("/api/currency/add", {{"currency", "CN"}, {"amount", 1}}, ticket).first, 401);
}

}  // namespace
}  // namespace ruvo::e2e
