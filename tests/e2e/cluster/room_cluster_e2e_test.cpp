// Two ruvo-server nodes sharing one redis-server, all separate processes on 127.0.0.1, driven by the
// client library: a room lives on one node and is found, listed and joined through either.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "platform/room/room_client.h"
#include "services/auth/ticket.h"
#include "tests/e2e/room/room_server_process.h"
#include "tests/support/redis_process.h"

namespace ruvo::e2e {
namespace {

constexpr const char* kRoomConfig = R"({"app_ids": ["ruvo"], "idle_timeout_ms": 2000})";

struct Player {
  explicit Player(const std::string& id) : id(id) {
    auto& e = client.Events();
    e.onConnected = [this](bool ok, int32_t) { connects += ok; };
    e.onDisconnected = [this](const std::string&) { ++disconnects; };
    e.onJoinedRoom = [this](bool) { ++joins; };
    e.onJoinFailed = [this](wire::Op op, int32_t code) {
      joinError = code;
      failedOp = op;
    };
    e.onRpc = [this](int32_t sender, const std::string& method, const wire::Values&) {
      rpcs.push_back(method + "@" + std::to_string(sender));
    };
    e.onRoomList = [this](const std::vector<wire::RoomListing>& rooms) {
      listed.clear();
      for (const auto& room : rooms)
        listed[room.name] = room.playerCount;
      ++lists;
    };
  }
  void Connect(uint16_t port) {
    room::RoomClientSettings s;
    s.port = port;
    s.appId = "ruvo";
    s.gameVersion = "7";
    s.nickname = id;
    s.ticket = services::TicketAuthority::FromSecret(kRoomSecret)
                   ->Issue(id, std::chrono::seconds(600), services::Clock::now());
    client.Connect(s);
  }
  std::string id;
  room::RoomClient client;
  int connects = 0;
  int disconnects = 0;
  int joins = 0;
  int32_t joinError = 0;
  wire::Op failedOp = wire::Op::kPing;
  std::vector<std::string> rpcs;
  std::map<std::string, int32_t> listed;
  int lists = 0;
};

bool Pump(const std::vector<Player*>& players, const std::function<bool()>& done,
          std::chrono::seconds limit = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    for (auto* p : players)
      p->client.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Asks for the lobby every 200 ms until `done` holds for an answer.
bool ListUntil(Player& p, const std::function<bool(const std::map<std::string, int32_t>&)>& done) {
  int asked = p.lists;
  auto lastAsk = std::chrono::steady_clock::time_point{};
  return Pump({&p}, [&] {
    if (p.lists > asked && done(p.listed)) return true;
    if (std::chrono::steady_clock::now() - lastAsk > std::chrono::milliseconds(200)) {
      lastAsk = std::chrono::steady_clock::now();
      asked = p.lists;
      p.client.ListRooms();
    }
    return false;
  });
}

wire::RoomOptions TwoSeats(bool visible) {
  wire::RoomOptions options;
  options.maxPlayers = 2;
  options.playerTtlMs = 20'000;
  options.emptyRoomTtlMs = 60'000;
  options.isVisible = visible;
  options.customProperties["GameMode"] = std::string("OnlineRandom");
  options.lobbyProperties = {"GameMode"};
  return options;
}

// One Redis and two nodes on it; every test gets its own.
class RoomCluster : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    redis_ = std::make_unique<test::RedisProcess>(name);
    ASSERT_TRUE(redis_->Running());
    a_ = std::make_unique<RoomServerProcess>(name + "-a", roomConfig_, std::nullopt,
                                             std::vector<std::string>{"--redis", redis_->Url()});
    b_ = std::make_unique<RoomServerProcess>(name + "-b", roomConfig_, std::nullopt,
                                             std::vector<std::string>{"--redis", redis_->Url()});
    ASSERT_NE(a_->Port(), 0) << a_->Log();
    ASSERT_NE(b_->Port(), 0) << b_->Log();
  }

  std::string roomConfig_ = kRoomConfig;
  std::unique_ptr<test::RedisProcess> redis_;
  std::unique_ptr<RoomServerProcess> a_, b_;
};

// Nodes whose keep-alive outlasts a stall of several seconds.
class PatientRoomCluster : public RoomCluster {
 protected:
  PatientRoomCluster() { roomConfig_ = R"({"app_ids": ["ruvo"], "idle_timeout_ms": 30000})"; }
};

TEST_F(RoomCluster, APrivateRoomOfNodeAIsJoinedByItsCodeThroughNodeB) {
  Player host("host"), guest("guest"), late("late");
  host.Connect(a_->Port());
  guest.Connect(b_->Port());
  late.Connect(b_->Port());
  ASSERT_TRUE(Pump({&host, &guest, &late}, [&] { return host.connects && guest.connects && late.connects; }));
  host.client.CreateRoom("4711", TwoSeats(false));
  ASSERT_TRUE(Pump({&host}, [&] { return host.client.InRoom(); }));

  guest.client.JoinRoom("4711");
  ASSERT_TRUE(Pump({&host, &guest}, [&] { return guest.client.InRoom() && host.client.Player(2); }))
      << b_->Log();
  EXPECT_EQ(guest.connects, 1) << "the game hears of one connection and one join";
  EXPECT_EQ(guest.joins, 1);
  EXPECT_EQ(guest.disconnects, 0);
  EXPECT_EQ(guest.client.LocalActor(), 2);
  host.client.Rpc("setTurn", wire::RpcTarget::kOthers, {wire::Value(1)});
  guest.client.Rpc("moveCard", wire::RpcTarget::kOthers, {wire::Value(2)});
  ASSERT_TRUE(Pump({&host, &guest}, [&] { return !host.rpcs.empty() && !guest.rpcs.empty(); }));
  EXPECT_EQ(guest.rpcs, std::vector<std::string>{"setTurn@1"});
  EXPECT_EQ(host.rpcs, std::vector<std::string>{"moveCard@2"});

  // The full room, asked for through B, is refused by A as the join the player asked for; an unknown code
  // is B's own answer.
  late.client.JoinRoom("4711");
  ASSERT_TRUE(Pump({&late}, [&] { return late.joinError != 0; }));
  EXPECT_EQ(late.joinError, wire::error::kRoomFull);
  EXPECT_EQ(late.failedOp, wire::Op::kJoinRoom);
  late.joinError = 0;
  ASSERT_TRUE(Pump({&late}, [&] { return late.client.State() == room::ClientState::kConnected; }));
  late.client.JoinRoom("9999");
  ASSERT_TRUE(Pump({&late}, [&] { return late.joinError != 0; }));
  EXPECT_EQ(late.joinError, wire::error::kRoomNotFound);

  // A code held on A cannot be created again through B.
  late.joinError = 0;
  late.client.CreateRoom("4711", TwoSeats(false));
  ASSERT_TRUE(Pump({&late}, [&] { return late.joinError != 0; }));
  EXPECT_EQ(late.joinError, wire::error::kRoomExists);
}

TEST_F(RoomCluster, TheLobbyOfEitherNodeListsEveryNodesRooms) {
  Player onA("onA"), onB("onB");
  onA.Connect(a_->Port());
  onB.Connect(b_->Port());
  ASSERT_TRUE(Pump({&onA, &onB}, [&] { return onA.connects && onB.connects; }));
  onA.client.CreateRoom("lobby-a", TwoSeats(true));
  onB.client.CreateRoom("lobby-b", TwoSeats(true));
  ASSERT_TRUE(Pump({&onA, &onB}, [&] { return onA.client.InRoom() && onB.client.InRoom(); }));
  const std::map<std::string, int32_t> both = {{"lobby-a", 1}, {"lobby-b", 1}};
  for (Player* p : {&onA, &onB}) {
    p->client.ListRooms();
    ASSERT_TRUE(Pump({p}, [&] { return p->lists == 1; }));
    EXPECT_EQ(p->listed, both) << p->id;
  }
  // A room closed on its node leaves every lobby.
  onB.client.SetRoomOpen(false);
  onB.client.Service();
  const std::map<std::string, int32_t> onlyA = {{"lobby-a", 1}};
  EXPECT_TRUE(ListUntil(onA, [&](const auto& listed) { return listed == onlyA; })) << onA.listed.size();
}

// 100 seekers at once, half on each node, each asking for a two-seat match or a room of its own: the
// directory hands out every seat once, so they pair up into exactly 50 full rooms.
TEST_F(RoomCluster, ConcurrentRandomJoinersOverTwoNodesFillExactlyFiftyRooms) {
  constexpr int kSeekers = 100;
  std::vector<std::unique_ptr<Player>> seekers;
  std::vector<Player*> all;
  for (int i = 0; i < kSeekers; ++i) {
    seekers.push_back(std::make_unique<Player>("seeker" + std::to_string(i)));
    all.push_back(seekers.back().get());
    seekers.back()->Connect(i % 2 == 0 ? a_->Port() : b_->Port());
  }
  ASSERT_TRUE(Pump(
      all, [&] { return std::all_of(all.begin(), all.end(), [](Player* p) { return p->connects == 1; }); }));
  wire::RoomOptions options = TwoSeats(true);
  for (Player* p : all)
    p->client.JoinRandomOrCreateRoom({{"GameMode", std::string("OnlineRandom")}}, 2, "", options);
  ASSERT_TRUE(Pump(all,
                   [&] {
                     return std::all_of(all.begin(), all.end(), [](Player* p) {
                       return p->client.InRoom() && p->client.Players().size() == 2;
                     });
                   }))
      << a_->Log() << b_->Log();
  std::map<std::string, int> seated;
  for (Player* p : all) {
    ++seated[p->client.RoomName()];
    EXPECT_EQ(p->joins, 1) << p->id;
    EXPECT_EQ(p->joinError, 0) << p->id;
  }
  EXPECT_EQ(seated.size(), 50u);
  for (const auto& [name, count] : seated)
    EXPECT_EQ(count, 2) << name;
}

TEST_F(RoomCluster, ANodeThatDiesTakesItsRoomsAndTheOtherNodesRoomsGoOn) {
  Player a1("a1"), a2("a2"), b1("b1"), b2("b2");
  a1.Connect(a_->Port());
  a2.Connect(b_->Port());  // joins A's room through B, so it ends up on A
  b1.Connect(b_->Port());
  b2.Connect(a_->Port());  // joins B's room through A, so it ends up on B
  std::vector<Player*> all = {&a1, &a2, &b1, &b2};
  ASSERT_TRUE(Pump(all, [&] { return a1.connects && a2.connects && b1.connects && b2.connects; }));
  a1.client.CreateRoom("room-on-a", TwoSeats(true));
  b1.client.CreateRoom("room-on-b", TwoSeats(true));
  ASSERT_TRUE(Pump(all, [&] { return a1.client.InRoom() && b1.client.InRoom(); }));
  a2.client.JoinRoom("room-on-a");
  b2.client.JoinRoom("room-on-b");
  ASSERT_TRUE(Pump(all, [&] {
    return a2.client.InRoom() && b2.client.InRoom() && a1.client.Players().size() == 2 &&
           b1.client.Players().size() == 2;
  }));

  b_->Kill();
  ASSERT_TRUE(Pump(all, [&] { return b1.disconnects == 1 && b2.disconnects == 1; }))
      << "the players of B's room are told their connection is lost";
  a1.client.Rpc("setTurn", wire::RpcTarget::kAll, {wire::Value(1)});
  ASSERT_TRUE(Pump(all, [&] { return a2.rpcs.size() == 1; })) << "A's room goes on";
  EXPECT_EQ(a1.disconnects + a2.disconnects, 0);

  // B's lease runs out within seconds; then A's lobby and A's joins no longer know B's room.
  Player seeker("seeker");
  seeker.Connect(a_->Port());
  ASSERT_TRUE(Pump({&seeker}, [&] { return seeker.connects == 1; }));
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(ListUntil(seeker, [](const auto& listed) { return !listed.count("room-on-b"); }));
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(12)) << "lease 5 s, renewal 1 s";
  EXPECT_EQ(seeker.listed.count("room-on-a"), 1u);
  seeker.client.JoinRoom("room-on-b");
  ASSERT_TRUE(Pump({&seeker}, [&] { return seeker.joinError != 0; }));
  EXPECT_EQ(seeker.joinError, wire::error::kRoomNotFound);
}

// A node stopped past its lease (a stalled machine) is forgotten like a dead one; once it runs again it
// finds its lease had run out and puts its rooms back, players and all.
TEST_F(PatientRoomCluster, ANodeStalledPastItsLeasePutsItsRoomsBack) {
  Player onB("onB"), seeker("seeker"), late("late");
  onB.Connect(b_->Port());
  seeker.Connect(a_->Port());
  late.Connect(a_->Port());
  ASSERT_TRUE(Pump({&onB, &seeker, &late}, [&] { return onB.connects && seeker.connects && late.connects; }));
  onB.client.CreateRoom("stalled", TwoSeats(true));
  ASSERT_TRUE(Pump({&onB}, [&] { return onB.client.InRoom(); }));
  ASSERT_TRUE(ListUntil(seeker, [](const auto& listed) { return listed.count("stalled") == 1; }));

  ::kill(b_->Pid(), SIGSTOP);
  EXPECT_TRUE(ListUntil(seeker, [](const auto& listed) { return listed.count("stalled") == 0; }));
  ::kill(b_->Pid(), SIGCONT);
  EXPECT_TRUE(ListUntil(seeker, [](const auto& listed) {
    auto it = listed.find("stalled");
    return it != listed.end() && it->second == 1;
  })) << b_->Log();
  // Its seats are counted again: the one free seat goes to one player through A.
  late.client.JoinRoom("stalled");
  ASSERT_TRUE(Pump({&late, &onB}, [&] { return late.client.InRoom() && onB.client.Players().size() == 2; }));
  EXPECT_EQ(onB.disconnects, 0);
}

}  // namespace
}  // namespace ruvo::e2e
