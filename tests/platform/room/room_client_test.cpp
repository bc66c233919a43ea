// The client library's promises: events only inside Service() on the calling thread, operations leaving
// on Service()/Flush() in call order, the sender's own copy of All calls, and reconnecting.
#include "platform/room/room_client.h"

#include <gtest/gtest.h>

#include "tests/services/room/room_testbed.h"

namespace ruvo::testing {
namespace {

using wire::RpcTarget;

class RoomClientTest : public ::testing::Test {
 protected:
  RoomServerFixture server_;
};

TEST_F(RoomClientTest, EventsRunOnlyInsideServiceOnTheCallingThread) {
  TestClient a("a"), b("b");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&a, &b}));
  const auto mainThread = std::this_thread::get_id();
  bool inService = false;
  int wrongPlace = 0;
  // Adds one for a callback that runs outside a's Service() or on another thread. It only counts,
  // and the verdict comes at the end of the test.
  auto check = [&] { wrongPlace += !inService || std::this_thread::get_id() != mainThread; };
  a.client.Events().onPlayerJoined = [&](const room::RoomPlayer&, bool) { check(); };
  a.client.Events().onRpc = [&](int32_t, const std::string&, const wire::Values&) { check(); };
  a.client.CreateRoom("r", Options(2));
  // This call sends the create request. The answer arrives during the sleep, and InRoom() must
  // stay false until the next Service() handles it.
  a.client.Service();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the answer is queued, not delivered
  EXPECT_FALSE(a.client.InRoom());
  auto serviceAll = [&] {
    // The flag covers only a's Service(), because the checked callbacks belong to a.
    inService = true;
    a.client.Service();
    inService = false;
    b.client.Service();
  };
  // The round limit turns a missing answer into a failed assertion below instead of a hang.
  for (int i = 0; i < 2'000 && !a.client.InRoom(); ++i) {
    serviceAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(a.client.InRoom());
  b.client.JoinRoom("r");
  for (int i = 0; i < 2'000 && a.client.Players().size() < 2; ++i) {
    serviceAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  b.client.Rpc("x", RpcTarget::kOthers, {});
  for (int i = 0; i < 200; ++i) {
    serviceAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(a.client.Players().size(), 2u);
  EXPECT_EQ(wrongPlace, 0);
}

TEST_F(RoomClientTest, OperationsWaitForServiceOrFlush) {
  TestClient a("a"), b("b");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&a, &b}));
  a.client.CreateRoom("r", Options(2));
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.InRoom(); }));
  b.client.JoinRoom("r");
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client.InRoom() && a.client.Players().size() == 2; }));
  a.client.Rpc("queued", RpcTarget::kOthers, {});
  // Only b is pumped. Pumping a would call its Service() and send the queued call, which would
  // defeat the check.
  PumpFor({&b}, std::chrono::milliseconds(100));
  EXPECT_TRUE(b.rpcs.empty()) << "nothing leaves before Service() or Flush()";
  a.client.Flush();
  // Again a is left out, so the call can only have left through Flush().
  ASSERT_TRUE(PumpUntil({&b}, [&] { return b.rpcs.size() == 1; }));
}

TEST_F(RoomClientTest, SenderRunsItsOwnAllCallLocallyInOrder) {
  TestClient a("a"), b("b");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&a, &b}));
  a.client.CreateRoom("r", Options(2));
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.InRoom(); }));
  a.client.Rpc("first", RpcTarget::kAll, {wire::Value(1)});
  a.client.Rpc("second", RpcTarget::kAllBuffered, {wire::Value(2)});
  a.client.Rpc("notMine", RpcTarget::kOthers, {});
  // One Service() has to deliver both local copies in call order. The kOthers call adds none,
  // because the sender is not among its receivers.
  a.client.Service();
  ASSERT_EQ(a.rpcs.size(), 2u);
  EXPECT_EQ(a.rpcs[0].method, "first");
  EXPECT_EQ(a.rpcs[0].sender, 1);
  EXPECT_EQ(a.rpcs[1].method, "second");
  // A property round trip: once its event is back, the calls before it have reached the room.
  a.client.SetLocalPlayerProperties({{"sync", wire::Value(1)}});
  ASSERT_TRUE(PumpUntil({&a}, [&] { return !a.log.empty(); }));
  // b joins after the calls were made, so it can receive only what the room kept for latecomers.
  // Without the round trip above, the join could overtake the buffered call.
  b.client.JoinRoom("r");
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.rpcs.size() == 1; }))
      << "b in room: " << b.client.InRoom() << " join error " << b.joinError << " rpcs " << b.rpcs.size();
  EXPECT_EQ(b.rpcs[0].method, "second") << "only the buffered call is replayed";
}

TEST_F(RoomClientTest, PlayersListFlagsInactiveMembersAndReconnectWorks) {
  TestClient a("a"), b("b");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&a, &b}));
  a.client.CreateRoom("r", Options(2, 5'000));
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.InRoom(); }));
  b.client.JoinRoom("r");
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.client.Players().size() == 2; }));
  b.client.DropConnection();
  // The dropped member stays in a's list, flagged inactive, so Player(2) can still be looked up. b
  // must learn of its own loss as one disconnect.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.client.Player(2)->inactive && b.disconnects == 1; }));
  const auto players = a.client.Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_TRUE(players[0].isLocal);
  EXPECT_FALSE(players[0].inactive);
  EXPECT_TRUE(players[1].inactive);
  // After the drop b is outside the room and has no actor number, which LocalActor() reports as
  // -1.
  EXPECT_FALSE(b.client.InRoom());
  EXPECT_EQ(b.client.LocalActor(), -1);
  ASSERT_TRUE(ConnectAll(server_.Port(), {&b}));
  b.client.JoinRoom("r");  // a plain join by a member takes its seat back as well
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client.InRoom() && !a.client.Player(2)->inactive; }));
  // Getting number 2 again shows that b took back its old seat and did not join as a new member.
  EXPECT_EQ(b.client.LocalActor(), 2);
}

TEST_F(RoomClientTest, ConnectingToNothingReportsFailure) {
  TestClient a("a");
  auto settings = a.Settings(1);  // nothing listens on port 1
  a.client.Connect(settings);
  // Failure arrives through the same connect answer as success, so the test waits for an answer
  // and then looks at the connected flag.
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.connectAnswers == 1; }));
  EXPECT_FALSE(a.connected);
  EXPECT_EQ(a.client.State(), room::ClientState::kDisconnected);
}

TEST_F(RoomClientTest, RefusedTicketIsReportedWithItsCode) {
  TestClient a("a");
  auto settings = a.Settings(server_.Port());
  settings.ticket = "forged";
  a.client.Connect(settings);
  // The wait accepts one or more answers, and the extra pumping gives a duplicate time to arrive.
  // The count is therefore checked only after that.
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.connectAnswers >= 1; }));
  PumpFor({&a}, std::chrono::milliseconds(100));
  EXPECT_EQ(a.connectAnswers, 1);
  EXPECT_FALSE(a.connected);
  EXPECT_EQ(a.connectCode, wire::error::kTicketInvalid);
  EXPECT_EQ(a.client.State(), room::ClientState::kDisconnected);
  // A corrected ticket connects on the same client.
  a.client.Connect(a.Settings(server_.Port()));
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.connected; }));
}

}  // namespace
}  // namespace ruvo::testing
