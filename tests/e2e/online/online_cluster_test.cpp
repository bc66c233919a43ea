// Whole online games on a cluster: two ruvo-server nodes sharing one redis-server and headless clients,
// all separate processes on 127.0.0.1. Each node keeps its own backend store (docs/cluster.md).
#include "online_table_fixture.h"
#include "room_probe.h"
#include "tests/support/redis_process.h"

namespace ruvo::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Both nodes get this secret in their config and ProbeJoin passes the same one, so a probe can be
// sent to either node.
constexpr const char* kClusterSecret = "online-cluster-secret-0123456789";

class OnlineClusterTest : public OnlinePlayTest {
 protected:
  void SetUp() override {
    if (!test::RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
    OnlinePlayTest::SetUp();
    redis_ = std::make_unique<test::RedisProcess>(dir_.filename().string());
    ASSERT_TRUE(redis_->Running());
    const nlohmann::json config = {{"log_level", "warn"},
                                   {"auth", {{"secret", kClusterSecret}}},
                                   {"room", {{"max_player_ttl_ms", 20000}, {"idle_timeout_ms", 4000}}}};
    // Node "a" becomes index 0 and "b" index 1, the numbers the helpers below take. Both run on
    // one config and one Redis, each in a subdirectory of its own.
    for (const char* node : {"a", "b"}) {
      nodes_.push_back(std::make_unique<OnlineServer>(dir_ / node, config,
                                                      std::vector<std::string>{"--redis", redis_->Url()}));
      ASSERT_NE(nodes_.back()->Port(), 0) << "ruvo-server " << node << " did not start";
    }
  }
  // Clears the nodes while redis_ still exists; Redis goes only when the fixture itself is
  // destroyed.
  void TearDown() override {
    OnlinePlayTest::TearDown();
    nodes_.clear();
  }

  // Returns the client's index in clients_, which is also the number in its name: the first is
  // client0.
  size_t AddClientOn(size_t node, std::vector<std::string> args, int seed) {
    std::vector<std::string> all = {
        "--trace", "--server",          nodes_[node]->Address(), "--time-scale", std::to_string(kScale),
        "--seed",  std::to_string(seed)};
    all.insert(all.end(), args.begin(), args.end());
    clients_.push_back(StartClient(dir_, "client" + std::to_string(clients_.size()), all));
    EXPECT_NE(clients_.back(), nullptr);
    return clients_.size() - 1;
  }
  // A private room created by a client of node `creatorNode`, joined by one of `joinerNode`.
  std::pair<size_t, size_t> PrivateTable(size_t creatorNode, size_t joinerNode, int games, int seed,
                                         std::string* code) {
    const size_t creator = AddClientOn(
        creatorNode, {"--online", "private", "--create", "--players", "2", "--games", std::to_string(games)},
        seed);
    // This function returns a value, so a fatal ASSERT cannot be used here. A missing code is
    // recorded as a failure and the joiner still starts, with "0000".
    const auto line = clients_[creator]->WaitForLine(R"(^code (\d{4})$)", milliseconds(60000));
    EXPECT_TRUE(line) << "the creator printed no room code";
    *code = line ? (*line)[1] : "0000";
    // The joiner plays on the next seed: a table started with 41 has clients on 41 and 42.
    const size_t joiner = AddClientOn(
        joinerNode, {"--online", "private", "--join", *code, "--games", std::to_string(games)}, seed + 1);
    return {creator, joiner};
  }

  int32_t ProbeJoin(size_t node, const std::string& code) {
    // The e2e:: is needed because this member hides the free function of the same name.
    return e2e::ProbeJoin(nodes_[node]->Port(), code, kClusterSecret);
  }

  std::unique_ptr<test::RedisProcess> redis_;
  std::vector<std::unique_ptr<OnlineServer>> nodes_;
};

TEST_F(OnlineClusterTest, APrivateRoomCreatedThroughNodeAIsJoinedThroughNodeBAndPlayedToTheResult) {
  std::string code;
  const auto [creator, joiner] = PrivateTable(0, 1, 1, 41, &code);
  ExpectAllFinish({creator, joiner}, 1, seconds(180));
  ExpectSameHash({creator, joiner}, 1);
}

TEST_F(OnlineClusterTest, NodeBKilledMidGameTellsItsPlayersWhileNodeAsTableFinishes) {
  std::string codeA, codeB;
  // Two games each, so that once game 1 is reported there is still one left for the kill to
  // interrupt.
  const auto [a1, a2] = PrivateTable(0, 0, 2, 51, &codeA);
  const auto [b1, b2] = PrivateTable(1, 1, 2, 61, &codeB);
  for (size_t i : {a1, b1})
    ASSERT_TRUE(clients_[i]->WaitForLine("^game 1 ", milliseconds(180000))) << "client " << i;
  // Shows that A can resolve B's code before the kill, which gives the kRoomNotFound expected at
  // the end its meaning.
  ASSERT_EQ(ProbeJoin(0, codeB), wire::error::kRoomClosed)
      << "asked through A, B's running table refuses a third";
  nodes_[1]->Stop(SIGKILL);
  for (size_t i : {b1, b2}) {
    EXPECT_TRUE(clients_[i]->WaitForLine("^connection lost: ", milliseconds(60000))) << "client " << i;
    // Game 1 was finished before the kill and game 2 was cut off, hence two games with one failed.
    EXPECT_TRUE(clients_[i]->WaitForLine("^2 games, 1 failed$", milliseconds(30000))) << "client " << i;
  }
  ExpectAllFinish({a1, a2}, 2, seconds(180));
  ExpectSameHash({a1, a2}, 2);

  // The directory forgets B's room: through A its code is soon unknown, where before it was sent on to
  // the dead node.
  const auto deadline = Clock::now() + seconds(20);
  int32_t answer = 0;
  // Probes before looking at the clock, so answer always holds a real reply, and the last one is
  // what the check below judges.
  while ((answer = ProbeJoin(0, codeB)) != wire::error::kRoomNotFound && Clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(500));
  EXPECT_EQ(answer, wire::error::kRoomNotFound);
}

}  // namespace
}  // namespace ruvo::e2e
