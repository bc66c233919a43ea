// The room service over real sockets on 127.0.0.1, seen through the client library.
#include <gtest/gtest.h>

#include <set>

#include "tests/services/room/room_testbed.h"

namespace ruvo::testing {
namespace {

using wire::Op;
using wire::RpcTarget;
namespace error = wire::error;

// Plays room sessions with one to a hundred TestClients against a server that is started anew for
// each RoomServiceTest. Seat connects the clients, has the first create the room and lets the
// others join one by one. A test then calls into a client, pumps until the effect shows in what
// the TestClients record, such as log, rpcs, joinError or masterAnswers, and compares. Waiting
// between steps matters when they come from different clients, because separate connections have
// no order between them. Where nothing more may happen, PumpFor runs on for a moment before the
// check.
class RoomServiceTest : public ::testing::Test {
 protected:
  RoomServerFixture server_;

  // Creates `name` with `a` and joins `b` (and more) into it.
  void Seat(const std::string& name, const wire::RoomOptions& options,
            const std::vector<TestClient*>& clients) {
    ASSERT_TRUE(ConnectAll(server_.Port(), clients));
    clients[0]->client.CreateRoom(name, options);
    ASSERT_TRUE(PumpUntil(clients, [&] { return clients[0]->client.InRoom(); }));
    // Waits for each join before starting the next, so that actor numbers follow the list: {&a,
    // &b, &c} become 1, 2 and 3.
    for (size_t i = 1; i < clients.size(); ++i) {
      clients[i]->client.JoinRoom(name);
      ASSERT_TRUE(PumpUntil(clients, [&] { return clients[i]->client.InRoom(); }));
    }
  }
};

// The rows sit on both sides of each bound: 0 and 50,000 are accepted, -1 and 50,001 refused. An
// empty object keeps the default of 500.
TEST(RoomServiceOptionsTest, TheWriteDelayIsReadInMicrosecondsAndBounded) {
  struct Case {
    const char* json;
    bool accepted;
    int64_t delayUs;
  };
  for (const Case& c :
       {Case{R"({})", true, 500}, Case{R"({"write_delay_us": 0})", true, 0},
        Case{R"({"write_delay_us": 50000})", true, 50'000}, Case{R"({"write_delay_us": -1})", false, 0},
        Case{R"({"write_delay_us": 50001})", false, 0}}) {
    room::RoomServiceOptions options;
    std::string why;
    ASSERT_EQ(room::RoomServiceOptions::FromJson(nlohmann::json::parse(c.json), &options, &why), c.accepted)
        << c.json << ": " << why;
    if (c.accepted) {
      EXPECT_EQ(options.writeDelay.count(), c.delayUs) << c.json;
    } else {
      // The reason has to name the offending key, so that whoever wrote the configuration can find
      // it.
      EXPECT_NE(why.find("write_delay_us"), std::string::npos) << c.json << ": " << why;
    }
  }
}

TEST_F(RoomServiceTest, CreatorIsActorOneAndMasterAndJoinersCountUp) {
  TestClient a("a"), b("b"), c("c");
  Seat("r", Options(4), {&a, &b, &c});
  EXPECT_EQ(a.client.LocalActor(), 1);
  EXPECT_EQ(b.client.LocalActor(), 2);
  EXPECT_EQ(c.client.LocalActor(), 3);
  EXPECT_TRUE(a.client.IsMaster());
  // Seat returns once c itself is in the room; the news of c's arrival may reach a later. c needs
  // no such wait, as its own join brings the full player list.
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return a.client.Players().size() == 3; }));
  EXPECT_EQ(c.client.Players().size(), 3u);
  EXPECT_EQ(c.client.Player(1)->nickname, "nick-a");
  EXPECT_EQ(a.log, (std::vector<std::string>{"joined 2", "joined 3"}));
}

TEST_F(RoomServiceTest, ActorNumbersAreNeverReused) {
  TestClient a("a"), b("b"), c("c");
  Seat("r", Options(3), {&a, &b});
  b.client.LeaveRoom();
  // Makes sure that the server has handled the leave before b asks to join again.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.client.Players().size() == 1; }));
  // A room elsewhere hands out a number in between. It must not move the count in "r", where 1 and
  // 2 are used up and 3 is next.
  Seat("r-unused", Options(2), {&c});
  c.client.LeaveRoom();
  b.client.JoinRoom("r");
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client.InRoom(); }));
  EXPECT_EQ(b.client.LocalActor(), 3) << "a player who left for good comes back as a new actor";
}

TEST_F(RoomServiceTest, JoinAndCreateErrorCodes) {
  TestClient a("a"), b("b"), c("c"), d("d");
  Seat("full", Options(2), {&a, &b});
  ASSERT_TRUE(ConnectAll(server_.Port(), {&c, &d}));
  // Clears joinError first, since 0 stands for no answer yet and a code left by the previous call
  // would end the wait at once.
  auto expectJoinError = [&](const std::function<void()>& act, int32_t code) {
    c.joinError = 0;
    act();
    EXPECT_TRUE(PumpUntil({&a, &b, &c}, [&] { return c.joinError != 0; }));
    EXPECT_EQ(c.joinError, code);
    EXPECT_FALSE(c.client.InRoom());
  };
  expectJoinError([&] { c.client.CreateRoom("full", Options(2)); }, error::kRoomExists);
  expectJoinError([&] { c.client.JoinRoom("missing"); }, error::kRoomNotFound);
  expectJoinError([&] { c.client.JoinRoom("full"); }, error::kRoomFull);
  // The room is full as well, but a rejoin asks for a seat already held, so the answer is that c
  // is not a member.
  expectJoinError([&] { c.client.RejoinRoom("full"); }, error::kNotMember);
  // No properties are asked for, yet the only room at this point has both of its seats taken.
  expectJoinError([&] { c.client.JoinRandomRoom({}, 2); }, error::kNoMatchFound);

  d.client.CreateRoom("closed", Options(4));
  ASSERT_TRUE(PumpUntil({&d}, [&] { return d.client.InRoom(); }));
  d.client.SetRoomOpen(false);
  // Waits until the closed state has come back from the server; c joins over another connection,
  // and its request could otherwise be handled first.
  ASSERT_TRUE(PumpUntil({&d}, [&] { return !d.client.RoomOptions().isOpen; }));
  expectJoinError([&] { c.client.JoinRoom("closed"); }, error::kRoomClosed);
}

TEST_F(RoomServiceTest, RandomMatchmakingMatchesModeAndSeatsAndNeverCrossesVersions) {
  // The mode goes into both the custom and the lobby properties, because matching looks only at
  // properties the lobby may see.
  auto gameMode = [](const std::string& mode) {
    wire::RoomOptions o = Options(3);
    o.customProperties["GameMode"] = mode;
    o.lobbyProperties = {"GameMode"};
    return o;
  };
  TestClient privateRoom("p"), twoSeats("t"), otherVersion("v"), hidden("h"), target("g"), seeker("s");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&privateRoom, &twoSeats, &hidden, &target, &seeker}));
  ASSERT_TRUE(ConnectAll(server_.Port(), {&otherVersion}, "2"));
  auto create = [&](TestClient& c, const std::string& name, wire::RoomOptions o) {
    c.client.CreateRoom(name, o);
    ASSERT_TRUE(PumpUntil({&c}, [&] { return c.client.InRoom(); }));
  };
  create(privateRoom, "private", gameMode("OnlinePrivate"));
  auto two = gameMode("OnlineRandom");
  two.maxPlayers = 2;
  create(twoSeats, "two", two);
  create(otherVersion, "v2", gameMode("OnlineRandom"));
  auto invisible = gameMode("OnlineRandom");
  invisible.isVisible = false;
  create(hidden, "hidden", invisible);
  // A mode that is set but not lobby-visible cannot be matched on.
  auto unlisted = gameMode("OnlineRandom");
  unlisted.lobbyProperties.clear();
  create(target, "unlisted", unlisted);

  wire::Properties wanted{{"GameMode", std::string("OnlineRandom")}};
  // Each existing room fails on one point: "private" has another mode, "two" has 2 seats where 3
  // are wanted, "v2" belongs to version 2, "hidden" is not visible, and "unlisted" keeps its mode
  // out of the lobby.
  seeker.client.JoinRandomRoom(wanted, 3);
  ASSERT_TRUE(PumpUntil({&seeker}, [&] { return seeker.joinError != 0 || seeker.client.InRoom(); }));
  EXPECT_EQ(seeker.joinError, error::kNoMatchFound);

  TestClient host("host");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&host}));
  create(host, "match", gameMode("OnlineRandom"));
  seeker.client.JoinRandomRoom(wanted, 3);
  // joinError may still hold kNoMatchFound from the first attempt, so only a different code counts
  // as a new failure here.
  ASSERT_TRUE(PumpUntil({&seeker},
                        [&] { return seeker.client.InRoom() || seeker.joinError != error::kNoMatchFound; }));
  EXPECT_EQ(seeker.client.RoomName(), "match");
}

TEST_F(RoomServiceTest, HundredConcurrentSeekersFillExactlyFiftyTwoSeatRooms) {
  std::vector<std::unique_ptr<TestClient>> owned;
  std::vector<TestClient*> clients;
  for (int i = 0; i < 100; ++i) {
    owned.push_back(std::make_unique<TestClient>("p" + std::to_string(i)));
    // Uses the client library's default ping interval in place of the one TestClient brings.
    owned.back()->pingInterval = room::RoomClientSettings{}.pingInterval;
    clients.push_back(owned.back().get());
  }
  ASSERT_TRUE(ConnectAll(server_.Port(), clients));
  auto options = Options(2);
  options.customProperties["GameMode"] = std::string("OnlineRandom");
  options.lobbyProperties = {"GameMode"};
  // The requests are all issued before the clients are pumped again, so they compete on the
  // server. Finding a free seat or creating a room must act as one step: if two seekers each
  // created a room where one could have joined the other, there would be more than 50.
  for (auto* c : clients) {
    c->client.JoinRandomOrCreateRoom({{"GameMode", std::string("OnlineRandom")}}, 2, "", options);
  }
  ASSERT_TRUE(PumpUntil(clients, [&] {
    for (auto* c : clients) {
      if (!c->client.InRoom()) return false;
    }
    return true;
  }));
  std::map<std::string, int> seats;
  for (auto* c : clients)
    ++seats[c->client.RoomName()];
  EXPECT_EQ(seats.size(), 50u);
  for (const auto& [name, count] : seats)
    EXPECT_EQ(count, 2) << name;
  // Asks the server as well, since a surplus room with nobody in it would not show in the clients'
  // room names.
  EXPECT_EQ(server_.Rooms().RoomCount(), 50u);
}

TEST_F(RoomServiceTest, PropertiesReachEveryMemberWithTheirEvents) {
  TestClient a("a"), b("b");
  Seat("r", Options(2), {&a, &b});
  a.client.SetLocalPlayerProperties({{"pWentToBG", wire::Value(true)}});
  // b writes only after it has seen a's change. This fixes the order of the two events that the
  // logs are compared against.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.log.size() == 1; }));
  b.client.SetRoomProperties({{"leaveRoom", wire::Value(wire::Bytes{1, 2, 3})}});
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.log.size() >= 3 && b.log.size() >= 2; }));
  EXPECT_EQ(a.log, (std::vector<std::string>{"joined 2", "player 1 pWentToBG", "room leaveRoom"}));
  EXPECT_EQ(b.log, (std::vector<std::string>{"player 1 pWentToBG", "room leaveRoom"}));
  EXPECT_EQ(std::get<bool>(b.client.Player(1)->properties.at("pWentToBG")), true);
  EXPECT_EQ(std::get<wire::Bytes>(a.client.RoomOptions().customProperties.at("leaveRoom")),
            (wire::Bytes{1, 2, 3}));

  // Writing the same value again is no change; removing is.
  a.client.SetLocalPlayerProperties({{"pWentToBG", wire::Value(true)}});
  // nullopt removes the key. Both writes come from a over one connection, so they are handled in
  // order and b's log may grow by one entry, from 2 to 3; an event for the repeated value would
  // make it 4.
  a.client.SetLocalPlayerProperties({{"pWentToBG", std::nullopt}});
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.log.size() >= 3; }));
  PumpFor({&a, &b}, std::chrono::milliseconds(50));
  EXPECT_EQ(b.log.size(), 3u);
  EXPECT_EQ(b.client.Player(1)->properties.count("pWentToBG"), 0u);

  // A late joiner finds the current state in its snapshot.
  a.client.SetLocalPlayerProperties({{"ppCc", wire::Value(std::string("profile"))}});
  // b having seen the change proves that the server has stored it before c joins and gets its
  // snapshot.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.log.size() >= 4; }));
  // The room has two seats, so b has to give up its own before c can get in.
  b.client.LeaveRoom();
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.log.back() == "gone 2"; }));
  TestClient c("c");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&c}));
  c.client.JoinRoom("r");
  // Stops on an error too, so that the next line can report the code and the test does not just
  // time out.
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return c.client.InRoom() || c.joinError != 0; }));
  ASSERT_TRUE(c.client.InRoom()) << c.joinError;
  EXPECT_EQ(std::get<std::string>(c.client.Player(1)->properties.at("ppCc")), "profile");
  EXPECT_EQ(c.client.RoomOptions().customProperties.count("leaveRoom"), 1u);
}

TEST_F(RoomServiceTest, MasterMovesToLowestActiveOnLeaveAndOnGoingInactiveOncePerChange) {
  TestClient a("a"), b("b"), c("c");
  Seat("r", Options(3, 5'000), {&a, &b, &c});
  a.client.LeaveRoom();
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return b.client.IsMaster() && c.client.Master() == 2; }));
  // Drops the connection without leaving. The seat is kept for 5 s, yet the master role must move
  // on at once, as an inactive member cannot hold it.
  b.client.DropConnection();
  ASSERT_TRUE(PumpUntil({&b, &c}, [&] { return c.client.IsMaster(); }));
  PumpFor({&c}, std::chrono::milliseconds(50));
  EXPECT_EQ(c.masterSwitches, (std::vector<int32_t>{2, 3}));
  // A deliberate leave gives up the seat for good even though the room has a player TTL; a lost
  // connection only makes the member inactive.
  EXPECT_EQ(c.log, (std::vector<std::string>{"gone 1", "inactive 2"}));
  ASSERT_NE(c.client.Player(2), nullptr);
  EXPECT_TRUE(c.client.Player(2)->inactive);
}

TEST_F(RoomServiceTest, MasterRequestIsCompareAndSet) {
  TestClient a("a"), b("b"), c("c");
  Seat("r", Options(3), {&a, &b, &c});
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return a.client.Players().size() == 3; }));
  b.client.RequestMaster(2);
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] {
    return b.masterAnswers.size() == 1 && a.client.Master() == 2 && c.client.Master() == 2;
  }));
  // The pair holds whether the request was granted and which actor is master afterwards.
  EXPECT_EQ(b.masterAnswers[0], std::make_pair(true, 2));

  // a and c both saw master 2 and ask at once: the first to arrive wins, the other's view is stale.
  a.client.RequestMaster(1);
  c.client.RequestMaster(3);
  // Both requests are pushed out before either client is pumped, so neither can learn of the
  // other's success before it asks.
  a.client.Flush();
  c.client.Flush();
  ASSERT_TRUE(
      PumpUntil({&a, &b, &c}, [&] { return a.masterAnswers.size() == 1 && c.masterAnswers.size() == 1; }));
  EXPECT_EQ(int(a.masterAnswers[0].first) + int(c.masterAnswers[0].first), 1);
  // If a was granted the role the master is 1, otherwise 3. The loser's answer must carry that
  // same number together with its refusal.
  const int32_t winner = a.masterAnswers[0].first ? 1 : 3;
  EXPECT_EQ((a.masterAnswers[0].first ? c : a).masterAnswers[0].second, winner)
      << "a refusal tells the master the server holds";
  PumpFor({&a, &b, &c}, std::chrono::milliseconds(50));
  for (auto* t : {&a, &b, &c}) {
    EXPECT_EQ(t->masterSwitches, (std::vector<int32_t>{2, winner}))
        << "exactly one switched event per change";
    EXPECT_EQ(t->client.Master(), winner);
  }
}

TEST_F(RoomServiceTest, MasterRequestForAnInactiveMemberIsRefused) {
  TestClient a("a"), b("b");
  Seat("r", Options(2, 5'000), {&a, &b});
  b.client.DropConnection();
  // Waits until the server has noticed the lost connection; before that, actor 2 would still count
  // as active and could be given the role.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.client.Player(2) && a.client.Player(2)->inactive; }));
  a.client.RequestMaster(2);
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.masterAnswers.size() == 1; }));
  EXPECT_EQ(a.masterAnswers[0], std::make_pair(false, 1));
}

TEST_F(RoomServiceTest, RejoinWithinTtlKeepsTheActorAndIsRefusedAfterIt) {
  TestClient a("a"), b("b");
  Seat("r", Options(2, 1'000), {&a, &b});
  b.client.DropConnection();
  // Two entries are due in a's log, "joined 2" and then "inactive 2". From the moment of the drop,
  // b has 1 s to reconnect and rejoin.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.log.size() >= 2 && b.disconnects == 1; }));
  EXPECT_EQ(a.log.back(), "inactive 2");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&b}));
  b.client.RejoinRoom("r");
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client.InRoom(); }));
  // The seat was kept, so the number stays 2; after a real leave the same player would come back
  // with a new one.
  EXPECT_EQ(b.client.LocalActor(), 2);
  EXPECT_TRUE(b.lastJoinWasRejoin);
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.log.back() == "rejoined 2"; }));
  EXPECT_FALSE(a.client.Player(2)->inactive);

  b.client.DropConnection();
  // The TTL is 1 s; the 6 s limit only allows for a slow machine. On the way a's log also gets a
  // second "inactive 2", so the wait looks for the last entry.
  ASSERT_TRUE(PumpUntil(
      {&a, &b}, [&] { return a.log.back() == "gone 2"; }, std::chrono::milliseconds(6'000)))
      << "the seat is given up when the player TTL runs out";
  ASSERT_TRUE(ConnectAll(server_.Port(), {&b}));
  b.joinError = 0;
  b.client.RejoinRoom("r");
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.joinError != 0; }));
  EXPECT_EQ(b.joinError, error::kNotMember);
}

TEST_F(RoomServiceTest, RejoinReplacesAStaleConnectionOfTheSamePlayer) {
  // b and bAgain are two connections of the same player, as both are built with the name "b".
  TestClient a("a"), b("b"), bAgain("b");
  Seat("r", Options(2, 5'000), {&a, &b});
  // b's old connection is still open on the server when b comes back from another one.
  ASSERT_TRUE(ConnectAll(server_.Port(), {&bAgain}));
  bAgain.client.RejoinRoom("r");
  // Both seats are taken, so bAgain can only get in by taking over the seat of actor 2, and the
  // older connection has to go.
  ASSERT_TRUE(PumpUntil({&a, &b, &bAgain}, [&] { return bAgain.client.InRoom() && b.disconnects == 1; }));
  EXPECT_EQ(bAgain.client.LocalActor(), 2);
  EXPECT_NE(std::find(b.errors.begin(), b.errors.end(), error::kReplaced), b.errors.end());
  bAgain.client.Rpc("hello", RpcTarget::kOthers, {});
  ASSERT_TRUE(PumpUntil({&a, &bAgain}, [&] { return !a.rpcs.empty(); }));
  EXPECT_EQ(a.rpcs[0].sender, 2);
  EXPECT_EQ(a.client.Players().size(), 2u);
}

TEST_F(RoomServiceTest, RpcTargetsAndServerStampedSender) {
  TestClient a("a"), b("b"), c("c");
  Seat("r", Options(3), {&a, &b, &c});
  a.client.Rpc("all", RpcTarget::kAll, {wire::Value(7)});
  a.client.Rpc("others", RpcTarget::kOthers, {wire::Value(std::string("x"))});
  // The last argument is the actor the call is meant for, here c.
  a.client.Rpc("toC", RpcTarget::kActor, {}, 3);
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return c.rpcs.size() == 3 && b.rpcs.size() == 2; }));
  // The wait above does not look at a. This gives a its own copy of "all" and lets any misdirected
  // call arrive before the lists are compared.
  PumpFor({&a, &b, &c}, std::chrono::milliseconds(50));
  auto methods = [](const TestClient& t) {
    std::vector<std::string> m;
    for (const auto& r : t.rpcs)
      m.push_back(r.method + "@" + std::to_string(r.sender));
    return m;
  };
  EXPECT_EQ(methods(a), (std::vector<std::string>{"all@1"}));
  EXPECT_EQ(methods(b), (std::vector<std::string>{"all@1", "others@1"}));
  EXPECT_EQ(methods(c), (std::vector<std::string>{"all@1", "others@1", "toC@1"}));
  EXPECT_EQ(std::get<int32_t>(b.rpcs[0].args[0]), 7);
}

TEST_F(RoomServiceTest, OneRoomsTrafficArrivesInOneOrderEverywhere) {
  TestClient a("a"), b("b"), c("c");
  Seat("r", Options(3), {&a, &b, &c});
  for (int i = 0; i < 200; ++i) {
    (i % 2 ? a : b).client.Rpc("m", RpcTarget::kOthers, {wire::Value(i)});
    // Flushes both clients at i = 0, 10, 20 and so on, which spreads the calls over many messages
    // so that the two senders' traffic can interleave.
    if (i % 10 == 0) {
      a.client.Flush();
      b.client.Flush();
    }
  }
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return c.rpcs.size() == 200; }));
  // c's order is the room's order; a and b see the same order minus their own calls.
  auto without = [&](int32_t sender) {
    std::vector<int32_t> order;
    for (const auto& r : c.rpcs) {
      if (r.sender != sender) order.push_back(std::get<int32_t>(r.args[0]));
    }
    return order;
  };
  auto seen = [](const TestClient& t) {
    std::vector<int32_t> order;
    for (const auto& r : t.rpcs)
      order.push_back(std::get<int32_t>(r.args[0]));
    return order;
  };
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.rpcs.size() == 100 && b.rpcs.size() == 100; }));
  EXPECT_EQ(seen(a), without(1));
  EXPECT_EQ(seen(b), without(2));
}

TEST_F(RoomServiceTest, AllBufferedIsReplayedInOrderToLateJoinersAndRejoiners) {
  TestClient a("a"), b("b"), late("late");
  Seat("r", Options(3, 5'000), {&a, &b});
  for (int round = 1; round <= 3; ++round) {
    a.client.Rpc("setGameRound", RpcTarget::kAllBuffered, {wire::Value(round)});
    a.client.Rpc("shareDeck", RpcTarget::kAll, {wire::Value(std::string("r1"))});
  }
  // Members already present get both kinds live, 2 calls in each of 3 rounds. The late joiner
  // below must get just the 3 buffered ones.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.rpcs.size() == 6; }));
  ASSERT_TRUE(ConnectAll(server_.Port(), {&late}));
  late.client.JoinRoom("r");
  ASSERT_TRUE(PumpUntil({&a, &b, &late}, [&] { return late.rpcs.size() == 3; }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(late.rpcs[i].method, "setGameRound");
    EXPECT_EQ(late.rpcs[i].sender, 1);
    EXPECT_EQ(std::get<int32_t>(late.rpcs[i].args[0]), i + 1);
  }
  b.client.DropConnection();
  ASSERT_TRUE(PumpUntil({&b}, [&] { return b.disconnects == 1; }));
  // Removes the six calls received live, so that the count of 3 below can only come from the
  // replay. The wait for the disconnect comes first, so that no live call is added afterwards.
  b.rpcs.clear();
  ASSERT_TRUE(ConnectAll(server_.Port(), {&b}));
  b.client.RejoinRoom("r");
  ASSERT_TRUE(PumpUntil({&a, &b, &late}, [&] { return b.rpcs.size() == 3; }));
  EXPECT_EQ(std::get<int32_t>(b.rpcs[2].args[0]), 3);
}

TEST_F(RoomServiceTest, EmptyRoomTtlZeroRemovesAtOnceAndAKeptRoomCanBeJoined) {
  TestClient a("a"), b("b"), c("c");
  Seat("gone", Options(2, 0, 60'000), {&a});
  a.client.SetEmptyRoomTtl(0);
  // The shorter TTL must have taken effect before a disconnects, or the room would be kept for the
  // 60 s it was created with.
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.RoomOptions().emptyRoomTtlMs == 0; }));
  a.client.Disconnect();
  Seat("kept", Options(2, 0, 60'000), {&b});
  b.client.Disconnect();
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.disconnects == 1 && b.disconnects == 1; }));
  ASSERT_TRUE(ConnectAll(server_.Port(), {&c}));
  // A client sees its own disconnect before the server need have handled it. The count falls to 1
  // once "gone" is removed, as "kept" still has its 60 s.
  ASSERT_TRUE(PumpUntil({&c}, [&] { return server_.Rooms().RoomCount() == 1; }));
  c.client.JoinRoom("gone");
  ASSERT_TRUE(PumpUntil({&c}, [&] { return c.joinError != 0; }));
  EXPECT_EQ(c.joinError, error::kRoomNotFound);
  c.client.JoinRoom("kept");
  ASSERT_TRUE(PumpUntil({&c}, [&] { return c.client.InRoom(); }));
  EXPECT_TRUE(c.client.IsMaster()) << "the first member of an emptied room becomes its master";
}

TEST_F(RoomServiceTest, RoundTripTimeIsMeasured) {
  TestClient a("a");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&a}));
  // The value is negative until a first ping has been answered.
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.RoundTripMs() >= 0; }));
  EXPECT_LT(a.client.RoundTripMs(), 1'000);
}

TEST_F(RoomServiceTest, NicknamesAreSharedAndChangeable) {
  TestClient a("a"), b("b");
  Seat("r", Options(2), {&a, &b});
  a.client.SetNickname("Alice");
  // The name was "nick-a" when a joined, so seeing "Alice" proves that the change was passed on to
  // a member already in the room.
  ASSERT_TRUE(
      PumpUntil({&a, &b}, [&] { return b.client.Player(1) && b.client.Player(1)->nickname == "Alice"; }));
}

}  // namespace
}  // namespace ruvo::testing
