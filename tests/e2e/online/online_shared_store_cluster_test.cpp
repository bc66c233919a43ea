// The cluster as it is deployed, every part its own process on 127.0.0.1: one redis-server, one throwaway
// PostgreSQL, and two ruvo-server nodes that share both and one ticket secret file, each advertising its
// own address. Headless clients play across the nodes, chat connections talk across them, and a node dies.
// Skipped where redis-server or PostgreSQL is not installed.
#include <sys/stat.h>

#include "online_coins.h"
#include "online_table_fixture.h"
#include "platform/wire/chat_protocol.h"
#include "room_probe.h"
#include "tests/services/chat/chat_test_client.h"
#include "tests/support/free_port.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/redis_process.h"

namespace ruvo::e2e {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
namespace chatwire = ruvo::wire::chat;
using chat::testing::TestChatClient;

constexpr const char* kSharedStoreSecret = "shared-store-cluster-secret-0123456789";
constexpr const char* kDatabase = "ruvo";
constexpr int kStartingCoins = 1000;  // a new account's balance (backend.starting_coins)

struct Login {
  std::string playerId, ticket;
};

class SharedStoreClusterTest : public OnlinePlayTest {
 protected:
  void SetUp() override {
    if (!test::RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
    if (!test_support::PostgresCluster::Installed()) GTEST_SKIP() << "PostgreSQL is not installed";
    OnlinePlayTest::SetUp();
    postgres_ = std::make_unique<test_support::PostgresCluster>();
    ASSERT_TRUE(postgres_->Available()) << postgres_->WhyNot();
    ASSERT_TRUE(postgres_->CreateDatabase(kDatabase));
    redis_ = std::make_unique<test::RedisProcess>(dir_.filename().string());
    ASSERT_TRUE(redis_->Running());
    const std::filesystem::path secret = dir_ / "ticket_secret";
    std::ofstream(secret) << kSharedStoreSecret << "\n";
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);

    const json config = {{"log_level", "warn"},
                         {"room", {{"max_player_ttl_ms", 20000}, {"idle_timeout_ms", 4000}}}};
    for (const char* node : {"a", "b"}) {
      // The advertised address names the port, so the port is picked before the start; one that another
      // process took meanwhile costs another try.
      std::unique_ptr<OnlineServer> server;
      for (int attempt = 0; attempt < 5 && (!server || server->Port() == 0); ++attempt) {
        const uint16_t port = test_support::FreePort();
        server = std::make_unique<OnlineServer>(
            dir_ / node, config,
            std::vector<std::string>{"--store", postgres_->Url(kDatabase), "--redis", redis_->Url(),
                                     "--secret-file", secret.string(), "--advertise",
                                     "127.0.0.1:" + std::to_string(port)},
            port);
      }
      ASSERT_NE(server->Port(), 0) << "ruvo-server " << node << " did not start:\n" << server->Log();
      nodes_.push_back(std::move(server));
    }
  }

  // Clients first, then the nodes they use, then what the nodes use: each goes while what it talks to is
  // still there, whether the test passed or not.
  void TearDown() override {
    if (HasFailure()) {
      for (size_t i = 0; i < clients_.size(); ++i)
        if (clients_[i]) std::cerr << "--- client " << i << " ---\n" << clients_[i]->Transcript();
      for (size_t i = 0; i < nodes_.size(); ++i)
        std::cerr << "--- node " << char('A' + i) << " ---\n" << nodes_[i]->Log();
    }
    clients_.clear();
    nodes_.clear();
    redis_.reset();
    postgres_.reset();
    OnlinePlayTest::TearDown();
  }

  size_t AddClientOn(size_t node, std::vector<std::string> args, int seed) {
    std::vector<std::string> all = {"--trace",
                                    "--server",
                                    nodes_[node]->Address(),
                                    "--time-scale",
                                    std::to_string(kScale),
                                    "--seed",
                                    std::to_string(seed),
                                    "--prefs",
                                    PrefsOf(clients_.size()).string()};
    all.insert(all.end(), args.begin(), args.end());
    clients_.push_back(StartClient(dir_, "client" + std::to_string(clients_.size()), all));
    EXPECT_NE(clients_.back(), nullptr);
    return clients_.size() - 1;
  }
  // Each client keeps its guest in a preferences file of its own, as a player's device does.
  std::filesystem::path PrefsOf(size_t client) const {
    return dir_ / ("prefs" + std::to_string(client) + ".json");
  }

  // A client of node `node` that creates a private two-seat room for `games` games.
  size_t Create(size_t node, int games, int seed) {
    return AddClientOn(
        node, {"--online", "private", "--create", "--players", "2", "--games", std::to_string(games)}, seed);
  }
  // The room code the creator printed.
  std::string CodeOf(size_t creator) {
    const auto line = clients_[creator]->WaitForLine(R"(^code (\d{4})$)", milliseconds(60000));
    EXPECT_TRUE(line) << "client " << creator << " printed no room code";
    return line ? (*line)[1] : "0000";
  }
  // A client of node `node` that joins the room `code`.
  size_t Join(size_t node, const std::string& code, int games, int seed) {
    return AddClientOn(node, {"--online", "private", "--join", code, "--games", std::to_string(games)}, seed);
  }

  // A guest account logged in through node `node`'s backend.
  Login LogIn(size_t node, const std::string& customId) {
    HttpSession http(nodes_[node]->Port());
    const auto [status, answer] = http.Post("/api/login", {{"customId", customId}});
    EXPECT_EQ(status, 200) << customId << " through node " << node;
    if (status != 200 || !answer.is_object()) return {};
    return {answer.value("playerId", ""), answer.value("sessionTicket", "")};
  }

  std::unique_ptr<test_support::PostgresCluster> postgres_;
  std::unique_ptr<test::RedisProcess> redis_;
  std::vector<std::unique_ptr<OnlineServer>> nodes_;
};

// The guest who logs in through B plays at A's table (B sends it there with the room's advertised
// address, and A takes the ticket B's backend signed), and both results are paid into the one store:
// each balance, read back through the other node, is what its client showed.
TEST_F(SharedStoreClusterTest, APrivateRoomOfNodeAJoinedThroughNodeBIsPlayedAndPaidInTheSharedStore) {
  const size_t creator = Create(0, 1, 41);
  const std::string code = CodeOf(creator);
  const size_t joiner = Join(1, code, 1, 42);
  ExpectAllFinish({creator, joiner}, 1, seconds(120));
  ExpectSameHash({creator, joiner}, 1);
  EXPECT_TRUE(
      clients_[joiner]->WaitForLine("^joined room " + code + R"( as actor \d+, guest$)", milliseconds(1)));

  int winners = 0;
  for (const auto& [client, otherNode] : {std::pair{creator, size_t{1}}, std::pair{joiner, size_t{0}}}) {
    SCOPED_TRACE("client " + std::to_string(client));
    const auto shown = CoinsAfter(*clients_[client], 1);
    ASSERT_TRUE(shown) << "no coins line";
    const auto balance = BackendBalance(nodes_[otherNode]->Port(), PrefsOf(client));
    ASSERT_TRUE(balance) << "the other node does not know the client's guest";
    EXPECT_EQ(*balance, shown->total) << "the store and the client disagree";
    const int lost = kStartingCoins - shown->stake, won = lost + 2 * shown->stake;
    EXPECT_TRUE(*balance == lost || *balance == won) << "balance " << *balance << ", stake " << shown->stake;
    winners += *balance == won;
  }
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(postgres_->Query(kDatabase, "SELECT count(*) FROM accounts"), "2")
      << "the two guests are not both in the shared store";
}

// Ann logs in through B and chats through A; Bob logs in and chats through B. Every event of Bob's reaches
// Ann in the order he sent it, and her friend list sees him online, away, then offline.
TEST_F(SharedStoreClusterTest, ChatAndPresenceReachAUserOnTheOtherNode) {
  const Login annLogin = LogIn(1, "ann-device"), bobLogin = LogIn(1, "bob-device");
  ASSERT_FALSE(annLogin.ticket.empty() || bobLogin.ticket.empty());
  TestChatClient ann(nodes_[0]->Port(), annLogin.ticket), bob(nodes_[1]->Port(), bobLogin.ticket);
  ASSERT_FALSE(ann.Next(chatwire::kWelcome).is_null()) << "A refused the ticket B's backend signed";
  ASSERT_FALSE(bob.Next(chatwire::kWelcome).is_null());
  for (auto* client : {&ann, &bob}) {
    client->Send({{"op", chatwire::kSubscribe}, {"channels", {"lobby"}}});
    ASSERT_FALSE(client->Next(chatwire::kSubscribed).is_null());
  }
  // Bob's line reaching Ann means his going online reached her node before it.
  bob.Send({{"op", chatwire::kPublish}, {"channel", "lobby"}, {"message", "hello from b"}});
  const json hello = ann.Next(chatwire::kChannelMessage);
  ASSERT_FALSE(hello.is_null());
  EXPECT_EQ(hello["sender"], bobLogin.playerId);
  EXPECT_EQ(hello["message"], "hello from b");
  ann.Send({{"op", chatwire::kAddFriends}, {"users", {bobLogin.playerId, "nobody-at-all"}}});
  const json online = ann.Next(chatwire::kStatusUpdate);
  ASSERT_FALSE(online.is_null()) << "a friend on the other node is not seen online";
  EXPECT_EQ(online["user"], bobLogin.playerId);
  EXPECT_EQ(online["status"], chatwire::kOnline);

  bob.Send({{"op", chatwire::kSendPrivate}, {"to", annLogin.playerId}, {"message", "private 1"}});
  bob.Send({{"op", chatwire::kSetStatus}, {"status", chatwire::kAway}, {"message", "brb"}});
  bob.Send({{"op", chatwire::kPublish}, {"channel", "lobby"}, {"message", "line 2"}});
  bob.Send({{"op", chatwire::kSendPrivate}, {"to", annLogin.playerId}, {"message", "private 3"}});
  const std::vector<std::string> sent = {"private 1", "status " + std::to_string(chatwire::kAway) + " brb",
                                         "line 2", "private 3"};
  std::vector<std::string> seen;
  while (seen.size() < sent.size()) {
    const json frame = ann.NextAny();
    ASSERT_FALSE(frame.is_null()) << "after " << seen.size() << " of " << sent.size();
    if (frame["op"] == chatwire::kPrivateMessage || frame["op"] == chatwire::kChannelMessage) {
      EXPECT_EQ(frame["sender"], bobLogin.playerId);
      seen.push_back(frame["message"].get<std::string>());
    } else if (frame["op"] == chatwire::kStatusUpdate) {
      EXPECT_EQ(frame["user"], bobLogin.playerId);
      seen.push_back("status " + std::to_string(frame["status"].get<int>()) + " " +
                     frame["message"].get<std::string>());
    }
  }
  EXPECT_EQ(seen, sent);

  ann.Send({{"op", chatwire::kSendPrivate}, {"to", bobLogin.playerId}, {"message", "see you"}});
  json reply;
  do {
    reply = bob.Next(chatwire::kPrivateMessage);  // past the echoes of Bob's own
  } while (!reply.is_null() && reply["sender"] == bobLogin.playerId);
  ASSERT_FALSE(reply.is_null()) << "Ann's reply did not reach B";
  EXPECT_EQ(reply["sender"], annLogin.playerId);
  EXPECT_EQ(reply["message"], "see you");
}

// Two tables, one of A's (both players on A, whose health checks ask A) and one of B's whose guest came in
// through A, started together with the same seeds, so that their games run side by side. The seeds make a
// game of about 16 s: B dies early in it, with A's game well short of its result.
TEST_F(SharedStoreClusterTest, NodeBKilledMidGameTellsItsPlayersWhileNodeAsTableFinishesAndForgetsBsRooms) {
  const size_t a1 = Create(0, 1, 71), b1 = Create(1, 1, 71);
  const std::string codeA = CodeOf(a1), codeB = CodeOf(b1);
  const size_t a2 = Join(0, codeA, 1, 72), b2 = Join(0, codeB, 1, 72);
  for (size_t i : {a1, b1})
    ASSERT_TRUE(clients_[i]->WaitForLine("^turn ended$", milliseconds(60000))) << "client " << i;
  ASSERT_EQ(ProbeJoin(nodes_[0]->Port(), codeB, kSharedStoreSecret), wire::error::kRoomClosed)
      << "asked through A, B's running table refuses a third";
  ASSERT_FALSE(clients_[a1]->WaitForLine("^game 1 ", milliseconds(1)))
      << "A's game ended before B died: the seeds no longer make a game long enough";

  nodes_[1]->Stop(SIGKILL);
  // B's lease runs out within seconds: asked through A, its room's code is then unknown, where before it
  // was sent on to the dead node.
  const auto deadline = Clock::now() + seconds(20);
  int32_t answer = 0;
  while ((answer = ProbeJoin(nodes_[0]->Port(), codeB, kSharedStoreSecret)) != wire::error::kRoomNotFound &&
         Clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(answer, wire::error::kRoomNotFound);

  for (size_t i : {b1, b2}) {
    SCOPED_TRACE("client " + std::to_string(i));
    const auto status = clients_[i]->Wait(milliseconds(60000));
    ASSERT_TRUE(status.has_value()) << "a player of the dead node hangs";
    EXPECT_EQ(*status, 1);
    // The game server is what went away, not the player's network (the guest's health check, on A, passes).
    const auto lost = clients_[i]->WaitForLine("^connection lost: (.+)$", milliseconds(1));
    ASSERT_TRUE(lost) << "the player was not told";
    EXPECT_EQ((*lost)[1], "The connection to the game server was lost. Check your connection and try again.");
    EXPECT_TRUE(clients_[i]->WaitForLine("^back at the title after the lost connection$", milliseconds(1)));
    EXPECT_TRUE(clients_[i]->WaitForLine("^1 games, 1 failed$", milliseconds(1)));
  }
  ExpectAllFinish({a1, a2}, 1, seconds(120));
  // Both end on one table. Not zero mismatches: on a loaded machine a guest now and then applies a turn
  // its own table was not ready for (the wait for it runs on the client's sped-up clock) and repairs it
  // with the host's snapshot, which is the table's own business, not the cluster's.
  ExpectSameHash({a1, a2}, 1, false);
}

}  // namespace
}  // namespace ruvo::e2e
