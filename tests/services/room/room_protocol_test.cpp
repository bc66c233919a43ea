// The room service against frames the client library would never send: bad tickets, forged senders,
// malformed frames and limits.
#include <gtest/gtest.h>

#include "tests/services/room/room_testbed.h"

namespace ruvo::testing {
namespace {

using wire::Event;
using wire::FrameKind;
using wire::Op;
namespace error = wire::error;

// Sends the room service frames built by hand through RawClient, often beside a TestClient host
// that shows what reached the room. The RoomProtocolTest fixture starts a server with limits low
// enough to be hit within a test, and JoinAsRaw takes a raw connection through the handshake and
// into room "r", which a host must have created first. Code turns an operation or event into the
// number that ReadUntil compares with a frame's code. ReadUntil drops the frames it passes over,
// so replies have to be asked for in the order they arrive. The lobby test at the end uses a
// server without these limits.
int32_t Code(Op op) {
  return static_cast<int32_t>(op);
}
int32_t Code(Event event) {
  return static_cast<int32_t>(event);
}

// gtest builds a new fixture object for each test, so server_ is started anew and the tests can
// all call their room "r".
class RoomProtocolTest : public ::testing::Test {
 protected:
  // Static because it runs in the initializer of server_. The two sizes split large frames into
  // two cases: the 3,000-character nickname lies between 2,000 and 100,000 and is answered with an
  // error, while the 200,000-byte frame is above both and costs the connection.
  static room::RoomServiceOptions Limits() {
    auto options = RoomServerFixture::TestOptions();
    options.maxFrameBytes = 2'000;
    options.closeFrameBytes = 100'000;
    options.operationsPerSecond = 5;
    // Twelve operations sent at once overrun this burst of 10 unless 400 ms pass meanwhile, the
    // time in which 5 per second give back the missing two.
    options.operationBurst = 10;
    options.roomCreationsPerMinute = 3;
    // Must stay well below the 3 s for which the test of the silent peer waits.
    options.idleTimeout = std::chrono::milliseconds(400);
    options.handshakeTimeout = std::chrono::milliseconds(300);
    options.appIds = {kApp};
    return options;
  }
  RoomServerFixture server_{Limits()};

  // A raw member of room "r", whose creator is a client-library member with actor 1.
  void JoinAsRaw(RawClient& raw, const std::string& player) {
    // An ASSERT that fails here returns from this helper but not from the test that called it,
    // which carries on with a raw client that has not joined.
    ASSERT_TRUE(raw.Handshake(TicketFor(player)));
    raw.Send(wire::OperationFrame(Op::kJoinRoom, 2, wire::JoinRoomOp{"r", false}));
    // ReadUntil and not Read, so that an event arriving ahead of the join response does not fail
    // the helper.
    auto joined = raw.ReadUntil(FrameKind::kResponse, Code(Op::kJoinRoom));
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->result, error::kOk);
  }
};

TEST_F(RoomProtocolTest, HandshakeWithoutAValidTicketIsRefused) {
  // A lifetime of -1 s puts the expiry one second before now. The issuing authority is the right
  // one, so the answer must be the expired code and not the invalid one.
  const auto expired = TestAuthority().Issue("p", std::chrono::seconds(-1), services::Clock::now());
  // Player and lifetime are in order here; the different secret is what must get this ticket
  // refused.
  const auto forged = services::TicketAuthority::FromSecret("some-other-secret-0123456")
                          ->Issue("p", std::chrono::seconds(60), services::Clock::now());
  struct Case {
    std::string ticket;
    std::string app;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"", kApp, error::kTicketInvalid},
      {"garbage", kApp, error::kTicketInvalid},
      {forged, kApp, error::kTicketInvalid},
      {expired, kApp, error::kTicketExpired},
      {TicketFor("p"), "another-app", error::kUnknownApp},
  };
  for (const auto& c : cases) {
    // Each case needs its own connection, since a refusal ends the one it was made on.
    RawClient raw(server_.Port());
    raw.Send(wire::OperationFrame(Op::kHandshake, 1, wire::HandshakeOp{c.app, "1", c.ticket, "n"}));
    auto reply = raw.ReadUntil(FrameKind::kResponse, Code(Op::kHandshake));
    ASSERT_TRUE(reply) << c.ticket;
    EXPECT_EQ(reply->result, c.code) << c.ticket;
    // Reads until nothing more comes. Read also returns nothing on a timeout, but sets closed only
    // when the read itself fails, so the check below tells a closed connection from a quiet one.
    while (raw.Read()) {
    }
    EXPECT_TRUE(raw.closed) << "a refused handshake closes the connection";
  }
}

TEST_F(RoomProtocolTest, OperationsBeforeTheHandshakeAndSilentConnectionsAreClosed) {
  RawClient early(server_.Port());
  early.Send(wire::OperationFrame(Op::kJoinRoom, 1, wire::JoinRoomOp{"r", false}));
  auto reply = early.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result, error::kHandshakeRequired);

  // Sends nothing after the WebSocket upgrade. The notice is due when the 300 ms handshake timeout
  // runs out, and the 2 s wait leaves room for a slow machine.
  RawClient silent(server_.Port());
  auto notice = silent.Read(std::chrono::milliseconds(2'000));
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->result, error::kHandshakeRequired);
  EXPECT_FALSE(silent.Read());
  EXPECT_TRUE(silent.closed);
}

TEST_F(RoomProtocolTest, ClientCannotPoseAsAnotherActor) {
  TestClient host("host");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&host}));
  host.client.CreateRoom("r", Options(3));
  ASSERT_TRUE(PumpUntil({&host}, [&] { return host.client.InRoom(); }));
  RawClient raw(server_.Port());
  JoinAsRaw(raw, "mallory");

  // The RPC claims to come from actor 1; the server stamps the true sender (2).
  wire::Frame rpc = wire::OperationFrame(
      Op::kRpc, 0, wire::RpcOp{"setTurn", wire::RpcTarget::kOthers, 0, {wire::Value(5)}});
  // Written into the finished body because the claimed sender is not among the values given to
  // RpcOp. The host created the room and is actor 1; the raw client joined second and is actor 2.
  rpc.body["s"] = 1;
  raw.Send(rpc);
  ASSERT_TRUE(PumpUntil({&host}, [&] { return !host.rpcs.empty(); }));
  EXPECT_EQ(host.rpcs[0].sender, 2);

  // Writing the host's player properties is refused and changes nothing.
  raw.Send(wire::OperationFrame(Op::kSetProperties, 7, wire::SetPropertiesOp{1, {{"ppCc", wire::Value(1)}}}));
  auto refused = raw.ReadUntil(FrameKind::kResponse, Code(Op::kSetProperties));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->result, error::kForbidden);
  // Gives a property change that was relayed by mistake time to reach the host before its absence
  // is checked.
  PumpFor({&host}, std::chrono::milliseconds(50));
  EXPECT_EQ(host.client.Player(1)->properties.count("ppCc"), 0u);
}

TEST_F(RoomProtocolTest, MalformedFrameClosesOnlyThatConnection) {
  TestClient host("host");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&host}));
  host.client.CreateRoom("r", Options(3));
  ASSERT_TRUE(PumpUntil({&host}, [&] { return host.client.InRoom(); }));
  // Lengths are passed where a string holds zero bytes, because a constructor without a length
  // would stop at the first one.
  const std::vector<std::string> bad = {
      std::string("\xc1", 1),                      // never-used type byte
      std::string("\x95\x01\x08\x00\x00", 5),      // truncated frame
      std::string(1'000, '\x91') + "\x00",         // nested far too deep
      std::string("\x93\x01\x02\x03", 4),          // wrong arity
      std::string("\x95\x01\x08\x00\x00\x01", 6),  // body not a map
      std::string("\x95\x07\x08\x00\x00\x80", 6),  // unknown kind
  };
  for (const auto& bytes : bad) {
    RawClient raw(server_.Port());
    // The names follow the byte counts, so the last two rows, both 6 bytes long, join as the same
    // player "p6". That works because the loop waits for one connection to close before it opens
    // the next.
    JoinAsRaw(raw, "p" + std::to_string(bytes.size()));
    raw.SendBytes(bytes);
    auto notice = raw.ReadUntil(FrameKind::kEvent, Code(Event::kNotice));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->result, error::kMalformedFrame);
    // The notice must be the last frame: after it the read has to end because the connection
    // closed, which the next check confirms.
    EXPECT_FALSE(raw.Read());
    EXPECT_TRUE(raw.closed);
  }
  RawClient text(server_.Port());
  ASSERT_TRUE(text.Handshake(TicketFor("t")));
  text.SendText("hello");
  EXPECT_TRUE(text.ReadUntil(FrameKind::kEvent, Code(Event::kNotice)));
  // The room and its other member are unharmed.
  host.client.Rpc("still", wire::RpcTarget::kAll, {});
  // An RPC to kAll also comes back to its sender, so the host alone can show that the room still
  // relays.
  ASSERT_TRUE(PumpUntil({&host}, [&] { return !host.rpcs.empty(); }));
  EXPECT_TRUE(host.client.InRoom());
}

// RPC operations take the relay's own decoder; the rules around decoding must hold for them as for the
// rest: nothing before the handshake, a message is taken whole or not at all, the rate limit, the answer
// to a request id.
TEST_F(RoomProtocolTest, RpcsKeepTheRulesOfEveryOtherOperation) {
  // Returns encoded bytes and not a frame, so that calls can be joined with + and travel in one
  // WebSocket message. A request id of 0 asks for no response.
  const auto rpc = [](int32_t requestId, const std::string& method) {
    return wire::EncodeFrame(wire::OperationFrame(
        Op::kRpc, requestId, wire::RpcOp{method, wire::RpcTarget::kOthers, 0, {wire::Value(7)}}));
  };
  RawClient early(server_.Port());
  early.SendBytes(rpc(1, "early"));
  auto refused = early.Read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->result, error::kHandshakeRequired);
  while (early.Read()) {
  }
  EXPECT_TRUE(early.closed);

  TestClient host("host");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&host}));
  host.client.CreateRoom("r", Options(3));
  ASSERT_TRUE(PumpUntil({&host}, [&] { return host.client.InRoom(); }));

  // A good RPC in front of a frame that does not decode: the message is refused whole.
  RawClient mixed(server_.Port());
  JoinAsRaw(mixed, "mixed");
  // "lost" would decode on its own. It must still not be relayed, which the list of methods the
  // host saw shows further down.
  mixed.SendBytes(rpc(0, "lost") + std::string("\x95\x01\x08\x00\x00\x01", 6));
  auto notice = mixed.ReadUntil(FrameKind::kEvent, Code(Event::kNotice));
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->result, error::kMalformedFrame);
  EXPECT_FALSE(mixed.Read());
  EXPECT_TRUE(mixed.closed);

  // Several RPCs in one message arrive in order; one with a request id is answered; the burst runs out.
  RawClient raw(server_.Port());
  JoinAsRaw(raw, "raw");
  raw.SendBytes(rpc(0, "first") + rpc(0, "second") + rpc(9, "third"));
  auto answered = raw.ReadUntil(FrameKind::kResponse, Code(Op::kRpc));
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->requestId, 9);
  EXPECT_EQ(answered->result, error::kOk);
  // Waits for at least three, not exactly three, so that a stray "lost" shows up in the comparison
  // below and not as a timeout.
  ASSERT_TRUE(PumpUntil({&host}, [&] { return host.rpcs.size() >= 3; }));
  std::vector<std::string> methods;
  for (const auto& seen : host.rpcs)
    methods.push_back(seen.method);
  EXPECT_EQ(methods, (std::vector<std::string>{"first", "second", "third"}))
      << "nothing of the refused message";
  std::string burst;
  for (int i = 0; i < 12; ++i)
    burst += rpc(100 + i, "flood");
  // All twelve go out in one message, which leaves the budget hardly any time to refill between
  // them.
  raw.SendBytes(burst);
  int limited = 0;
  for (int i = 0; i < 12; ++i) {
    // A refused RPC is answered too, under its own request id, so the replies must run from 100 to
    // 111 without a gap.
    auto reply = raw.ReadUntil(FrameKind::kResponse, Code(Op::kRpc));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->requestId, 100 + i);
    limited += reply->result == error::kRateLimited;
  }
  // Only a lower bound, because how many are refused depends on what the earlier operations used
  // and on the time that has passed.
  EXPECT_GT(limited, 0);
}

TEST_F(RoomProtocolTest, WrongArgumentTypesAreRefusedWithoutClosing) {
  RawClient raw(server_.Port());
  ASSERT_TRUE(raw.Handshake(TicketFor("p")));
  wire::Frame frame = wire::OperationFrame(Op::kJoinRoom, 3, wire::JoinRoomOp{"r", false});
  // Replaces the room name by a number after encoding. The frame is still well formed, so the
  // operation is refused and the connection kept, unlike with a malformed frame.
  frame.body["name"] = 12;
  raw.Send(frame);
  auto reply = raw.ReadUntil(FrameKind::kResponse, Code(Op::kJoinRoom));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result, error::kInvalidOperation);
  wire::Frame rpc =
      wire::OperationFrame(Op::kRpc, 4, wire::RpcOp{"m", wire::RpcTarget::kAll, 0, {wire::Value(1)}});
  rpc.body["t"] = "s";  // says string, carries an int
  raw.Send(rpc);
  reply = raw.ReadUntil(FrameKind::kResponse, Code(Op::kRpc));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result, error::kInvalidOperation);
  // A ping after the two refusals shows that the server still reads from this connection and
  // answers it.
  raw.Send(wire::OperationFrame(Op::kPing, 5, wire::PingOp{42}));
  auto pong = raw.ReadUntil(FrameKind::kResponse, Code(Op::kPing));
  ASSERT_TRUE(pong) << "the connection stays usable";
}

TEST_F(RoomProtocolTest, LimitsAnswerWithTheirCodes) {
  RawClient raw(server_.Port());
  ASSERT_TRUE(raw.Handshake(TicketFor("p")));
  // A frame above the size limit is dropped; the connection stays.
  raw.Send(wire::OperationFrame(Op::kSetNickname, 2, wire::SetNicknameOp{std::string(3'000, 'n')}));
  // Takes the very next frame: on a connection that is in no room, nothing else should come before
  // this answer.
  auto tooLarge = raw.Read();
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->result, error::kFrameTooLarge);

  // Room creations per minute.
  std::vector<int32_t> creations;
  // Four attempts against a limit of three per minute. With the handshake, the nickname and three
  // leaves this makes nine operations, within the burst of 10, so the fourth creation meets the
  // creation limit and not the rate limit.
  for (int i = 0; i < 4; ++i) {
    raw.Send(wire::OperationFrame(Op::kCreateRoom, 10 + i,
                                  wire::CreateRoomOp{"c" + std::to_string(i), Options(2)}));
    auto reply = raw.ReadUntil(FrameKind::kResponse, Code(Op::kCreateRoom));
    ASSERT_TRUE(reply);
    creations.push_back(reply->result);
    if (reply->result == error::kOk) {
      // Leaves again so that the next creation is not attempted from inside a room.
      raw.Send(wire::OperationFrame(Op::kLeaveRoom, 20 + i, wire::LeaveRoomOp{false}));
      ASSERT_TRUE(raw.ReadUntil(FrameKind::kResponse, Code(Op::kLeaveRoom)));
    }
  }
  EXPECT_EQ(creations, (std::vector<int32_t>{0, 0, 0, error::kTooManyRooms}));

  // The burst is spent by now; more operations in the same instant are refused.
  int limited = 0;
  // All twelve are sent before a reply is read; waiting for each reply in turn would give the
  // budget time to refill.
  for (int i = 0; i < 12; ++i)
    raw.Send(wire::OperationFrame(Op::kSetNickname, 100 + i, wire::SetNicknameOp{"n"}));
  for (int i = 0; i < 12; ++i) {
    auto reply = raw.ReadUntil(FrameKind::kResponse, Code(Op::kSetNickname));
    ASSERT_TRUE(reply);
    limited += reply->result == error::kRateLimited;
  }
  EXPECT_GT(limited, 0);
}

TEST_F(RoomProtocolTest, FrameAboveTheHardLimitClosesTheConnection) {
  RawClient raw(server_.Port());
  ASSERT_TRUE(raw.Handshake(TicketFor("p")));
  // Twice closeFrameBytes. The content does not matter, since the size alone has to end the
  // connection.
  raw.SendBytes(std::string(200'000, 'x'));
  while (raw.Read()) {
  }
  EXPECT_TRUE(raw.closed);
  // The server fails the connection right after its close frame; a client still busy writing the big
  // frame may see the reset before the frame.
  if (raw.closeCode != 0) {
    // 1009 is the WebSocket close code for a message that is too big. closeCode stays 0 when the
    // connection ended without a close frame.
    EXPECT_EQ(raw.closeCode, 1009);
  }
}

TEST_F(RoomProtocolTest, PeerThatStopsAnsweringIsDroppedAndBecomesInactive) {
  TestClient host("host");
  ASSERT_TRUE(ConnectAll(server_.Port(), {&host}));
  // The second argument keeps a lost player's seat for 5 s, longer than the 3 s wait below, so the
  // host sees "inactive 2" and not "gone 2".
  host.client.CreateRoom("r", Options(3, 5'000));
  ASSERT_TRUE(PumpUntil({&host}, [&] { return host.client.InRoom(); }));
  {
    // Has to outlive the wait below: destroying it would close the socket, and the server would
    // see a disconnect in place of silence.
    RawClient raw(server_.Port());
    // Beast answers pings only while a read is running, and the last read ends inside this call.
    JoinAsRaw(raw, "quiet");
    // From here the raw client neither reads nor answers pings.
    ASSERT_TRUE(PumpUntil(
        {&host}, [&] { return host.log.size() >= 2; }, std::chrono::milliseconds(3'000)));
    EXPECT_EQ(host.log, (std::vector<std::string>{"joined 2", "inactive 2"}));
  }
}

}  // namespace
}  // namespace ruvo::testing

namespace ruvo::testing {
namespace {

TEST(RoomLobbyTest, ListsOpenVisibleRoomsWithOnlyTheirLobbyProperties) {
  RoomServerFixture server;
  TestClient listed("l"), hidden("h"), closed("c");
  ASSERT_TRUE(ConnectAll(server.Port(), {&listed, &hidden, &closed}));
  auto options = Options(4);
  options.customProperties = {{"GameMode", wire::Value(std::string("OnlineRandom"))},
                              {"secret", wire::Value(1)}};
  options.lobbyProperties = {"GameMode"};
  listed.client.CreateRoom("listed", options);
  options.isVisible = false;
  hidden.client.CreateRoom("hidden", options);
  // Must go back to true before "closed" is created, so that this room differs from "listed" in
  // isOpen alone. Otherwise its absence from the list would not show that closed rooms are left
  // out.
  options.isVisible = true;
  options.isOpen = false;
  closed.client.CreateRoom("closed", options);
  ASSERT_TRUE(PumpUntil({&listed, &hidden, &closed}, [&] {
    return listed.client.InRoom() && hidden.client.InRoom() && closed.client.InRoom();
  }));
  RawClient raw(server.Port());
  ASSERT_TRUE(raw.Handshake(TicketFor("raw")));
  // The operation code makes this a list request; LeaveRoomOp merely supplies a body.
  raw.Send(wire::OperationFrame(wire::Op::kListRooms, 5, wire::LeaveRoomOp{}));
  auto reply = raw.ReadUntil(wire::FrameKind::kResponse, static_cast<int32_t>(wire::Op::kListRooms));
  ASSERT_TRUE(reply);
  wire::RoomListReply list;
  std::string why;
  ASSERT_TRUE(wire::RoomListReply::FromBody(reply->body, &list, &why)) << why;
  ASSERT_EQ(list.rooms.size(), 1u);
  EXPECT_EQ(list.rooms[0].name, "listed");
  EXPECT_EQ(list.rooms[0].playerCount, 1);
  EXPECT_EQ(list.rooms[0].maxPlayers, 4);
  // The room has two custom properties, but only GameMode was named in lobbyProperties.
  EXPECT_EQ(list.rooms[0].lobbyProperties.size(), 1u);
  EXPECT_EQ(list.rooms[0].lobbyProperties.count("secret"), 0u);

  // The client library asks the same, outside a room and inside one.
  TestClient seeker("s");
  ASSERT_TRUE(ConnectAll(server.Port(), {&seeker}));
  seeker.client.ListRooms();
  listed.client.ListRooms();
  ASSERT_TRUE(PumpUntil({&seeker, &listed},
                        [&] { return seeker.roomLists.size() == 1 && listed.roomLists.size() == 1; }));
  for (const auto* asker : {&seeker, &listed}) {
    ASSERT_EQ(asker->roomLists[0].size(), 1u);
    EXPECT_EQ(asker->roomLists[0][0].name, "listed");
    EXPECT_EQ(std::get<std::string>(asker->roomLists[0][0].lobbyProperties.at("GameMode")), "OnlineRandom");
  }
}

}  // namespace
}  // namespace ruvo::testing
