// The real ruvo-server program under the ways one player (or one address) could take the room service
// from everyone else: descriptors, memory, matchmaking, the room count, private codes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <set>

#include "services/auth/ticket.h"
#include "tests/e2e/room/room_server_process.h"
#include "tests/services/room/raw_room_client.h"

namespace ruvo::e2e {
namespace {

using testing::RawClient;
using wire::FrameKind;
using wire::Op;
namespace error = wire::error;

std::string Ticket(const std::string& player) {
  return services::TicketAuthority::FromSecret(kRoomSecret)
      ->Issue(player, std::chrono::seconds(600), services::Clock::now());
}

// A raw connection that has done its handshake as `player`.
std::unique_ptr<RawClient> Connect(uint16_t port, const std::string& player) {
  auto raw = std::make_unique<RawClient>(port);
  EXPECT_TRUE(raw->Handshake(Ticket(player))) << player;
  return raw;
}

// Sends one operation and returns the result code of its response; -999 when none came.
template <typename Message>
int32_t Ask(RawClient& raw, Op op, const Message& message) {
  static int32_t requestId = 100;
  raw.Send(wire::OperationFrame(op, ++requestId, message));
  auto reply = raw.ReadUntil(FrameKind::kResponse, static_cast<int32_t>(op));
  return reply ? reply->result : -999;
}

wire::RoomOptions Room(int32_t maxPlayers, int32_t emptyTtlMs = 300'000, bool visible = false) {
  wire::RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.playerTtlMs = 20'000;
  o.emptyRoomTtlMs = emptyTtlMs;
  o.isVisible = visible;
  return o;
}

wire::Value Blob(size_t bytes) {
  return wire::Value(wire::Bytes(bytes, 0x5a));
}

// Plain TCP connections that never send a byte: each holds one of the server's descriptors once accepted.
class IdleSockets {
 public:
  IdleSockets(uint16_t port, int count) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      if (fd < 0) break;
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        break;
      }
      fds_.push_back(fd);
    }
  }
  ~IdleSockets() { CloseAll(); }
  size_t Count() const { return fds_.size(); }
  void CloseAll() {
    for (int fd : fds_)
      ::close(fd);
    fds_.clear();
  }

 private:
  std::vector<int> fds_;
};

TEST(RoomServerLimits, OutOfDescriptorsTheServerWaitsLogsOnceAndKeepsServingItsConnections) {
  RoomServerProcess server("descriptors", "{}", OpenFilesLimit{64, 128});
  ASSERT_NE(server.Port(), 0) << server.Log();
  EXPECT_EQ(server.LogLinesWith("open files limit 128 (raised from 64)"), 1u) << server.Log();
  auto member = Connect(server.Port(), "member");
  ASSERT_EQ(Ask(*member, Op::kCreateRoom, wire::CreateRoomOp{"kept", Room(4)}), error::kOk);

  // Far more connections than descriptors are left: the rest wait in the listen backlog.
  IdleSockets flood(server.Port(), 300);
  ASSERT_EQ(flood.Count(), 300u);
  const auto cpuBefore = server.CpuTime();
  const auto wallBefore = std::chrono::steady_clock::now();
  // Ask the member connection for pings across two seconds of exhaustion; every one is answered.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(Ask(*member, Op::kPing, wire::PingOp{i}), error::kOk) << "ping " << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(Ask(*member, Op::kSetProperties,
                wire::SetPropertiesOp{0, {{"GameMode", wire::Value(std::string("x"))}}}),
            error::kOk);
  const auto cpu = server.CpuTime() - cpuBefore;
  const auto wall =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallBefore);
  std::printf("server CPU while out of descriptors: %lld ms in %lld ms\n",
              static_cast<long long>(cpu.count()), static_cast<long long>(wall.count()));
  // One report per ten-second interval, not one per failed accept.
  const size_t failures = server.LogLinesWith("accept failed");
  EXPECT_GE(failures, 1u) << "the test did not exhaust the server's descriptors";
  EXPECT_LE(failures, 2u);
  EXPECT_LT(server.Log().size(), 200'000u);

  // Once descriptors are free again, new connections are served.
  flood.CloseAll();
  std::unique_ptr<RawClient> late;
  for (int attempt = 0; attempt < 50 && !late; ++attempt) {
    try {
      late = Connect(server.Port(), "late");
    } catch (const std::exception&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_TRUE(late);
  EXPECT_EQ(Ask(*late, Op::kJoinRoom, wire::JoinRoomOp{"kept", false}), error::kOk);
}

TEST(RoomServerLimits, RoomAndPlayerPropertiesStopAtTheirByteLimits) {
  RoomServerProcess server("properties");
  ASSERT_NE(server.Port(), 0) << server.Log();
  auto owner = Connect(server.Port(), "owner");
  ASSERT_EQ(Ask(*owner, Op::kCreateRoom, wire::CreateRoomOp{"r", Room(4)}), error::kOk);

  struct Case {
    const char* what;
    int32_t actor;  // 0: the room's table
    size_t limit;   // the documented default
  };
  for (const Case& c : {Case{"room", 0, 64u << 10}, Case{"player", 1, 16u << 10}}) {
    SCOPED_TRACE(c.what);
    // Values of 4 KiB fill the table until the next one would pass the limit.
    size_t stored = 0;
    int accepted = 0;
    int32_t refusal = error::kOk;
    for (int i = 0; i < 64 && refusal == error::kOk; ++i) {
      const std::string key = "k" + std::to_string(i);
      refusal = Ask(*owner, Op::kSetProperties, wire::SetPropertiesOp{c.actor, {{key, Blob(4'000)}}});
      if (refusal == error::kOk) {
        ++accepted;
        stored += 4'000;
      }
    }
    EXPECT_EQ(refusal, error::kPropertiesFull);
    EXPECT_LE(stored, c.limit);
    EXPECT_GT(stored + 8'100, c.limit) << "the table is filled close to its limit, not refused early";
    // A full table still takes an update that makes it smaller, and then a new key again.
    EXPECT_EQ(Ask(*owner, Op::kSetProperties, wire::SetPropertiesOp{c.actor, {{"k0", Blob(100)}}}),
              error::kOk);
    EXPECT_EQ(Ask(*owner, Op::kSetProperties, wire::SetPropertiesOp{c.actor, {{"new", Blob(3'000)}}}),
              error::kOk);
  }
  // What a joiner is sent stays within the limits too.
  auto joiner = Connect(server.Port(), "joiner");
  joiner->Send(wire::OperationFrame(Op::kJoinRoom, 7, wire::JoinRoomOp{"r", false}));
  auto snapshot = joiner->ReadUntil(FrameKind::kResponse, static_cast<int32_t>(Op::kJoinRoom));
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->result, error::kOk);
  EXPECT_LT(wire::EncodeFrame(*snapshot).size(), (64u << 10) + (16u << 10) + 2'000);
}

// Ten seekers join randomly one after another; the names of the rooms they were seated in (each seeker must
// be answered, seated and still connected after it).
std::multiset<std::string> SeatTenSeekers(uint16_t port, std::vector<std::unique_ptr<RawClient>>* seekers) {
  std::multiset<std::string> seatedIn;
  for (int i = 0; i < 10; ++i) {
    seekers->push_back(Connect(port, "seeker" + std::to_string(i)));
    auto& seeker = *seekers->back();
    seeker.Send(wire::OperationFrame(
        Op::kJoinRandom, 3,
        wire::JoinRandomOp{{{"GameMode", wire::Value(std::string("OnlineRandom"))}}, 16, {}}));
    auto reply = seeker.ReadUntil(FrameKind::kResponse, static_cast<int32_t>(Op::kJoinRandom));
    EXPECT_TRUE(reply) << "seeker " << i << " was closed";
    if (!reply) continue;
    EXPECT_EQ(reply->result, error::kOk) << "seeker " << i;
    wire::RoomSnapshot snapshot;
    std::string why;
    EXPECT_TRUE(wire::RoomSnapshot::FromBody(reply->body, &snapshot, &why)) << why;
    seatedIn.insert(snapshot.name);
  }
  for (auto& seeker : *seekers)
    EXPECT_EQ(Ask(*seeker, Op::kPing, wire::PingOp{2}), error::kOk) << "every seeker is still connected";
  return seatedIn;
}

wire::RoomOptions RandomRoom() {
  wire::RoomOptions random = Room(16, 300'000, true);
  random.customProperties["GameMode"] = std::string("OnlineRandom");
  random.lobbyProperties = {"GameMode"};
  return random;
}

TEST(RoomServerLimits, AMemberCannotGrowItsRoomPastWhatAJoinerCanBeSent) {
  RoomServerProcess server("grow");
  ASSERT_NE(server.Port(), 0) << server.Log();
  auto attacker = Connect(server.Port(), "attacker");
  ASSERT_EQ(Ask(*attacker, Op::kCreateRoom, wire::CreateRoomOp{"heavy", RandomRoom()}), error::kOk);
  // Values just below the frame limit into the room's and its own properties, until refused (or, without
  // limits, far past a joiner's 8 MiB send queue).
  for (int32_t actor : {0, 1}) {
    for (int i = 0; i < 140; ++i) {
      const int32_t result = Ask(*attacker, Op::kSetProperties,
                                 wire::SetPropertiesOp{actor, {{"k" + std::to_string(i), Blob(60'000)}}});
      if (result == error::kRateLimited) std::this_thread::sleep_for(std::chrono::milliseconds(40));
      if (result != error::kOk && result != error::kRateLimited) break;
    }
  }
  std::vector<std::unique_ptr<RawClient>> seekers;
  EXPECT_EQ(SeatTenSeekers(server.Port(), &seekers).count("heavy"), 10u);
}

TEST(RoomServerLimits, ARoomTooLargeToJoinLeavesMatchmakingInsteadOfClosingEveryJoiner) {
  // A server whose buffered calls may outgrow half a joiner's send queue.
  RoomServerProcess server("blackhole", R"({"send_queue_bytes": 262144, "max_buffered_bytes": 1048576})");
  ASSERT_NE(server.Port(), 0) << server.Log();
  const wire::RoomOptions random = RandomRoom();
  auto attacker = Connect(server.Port(), "attacker");
  ASSERT_EQ(Ask(*attacker, Op::kCreateRoom, wire::CreateRoomOp{"heavy", random}), error::kOk);
  for (int i = 0; i < 12; ++i) {
    attacker->Send(wire::OperationFrame(
        Op::kRpc, 0,
        wire::RpcOp{"fill", wire::RpcTarget::kAllBuffered, 0, {wire::Value(std::string(30'000, 'x'))}}));
  }
  ASSERT_EQ(Ask(*attacker, Op::kPing, wire::PingOp{1}), error::kOk);  // the calls above are stored by now
  auto host = Connect(server.Port(), "host");
  ASSERT_EQ(Ask(*host, Op::kCreateRoom, wire::CreateRoomOp{"light", random}), error::kOk);

  // Matchmaking prefers the older room; every seeker is seated in the other one instead.
  std::vector<std::unique_ptr<RawClient>> seekers;
  EXPECT_EQ(SeatTenSeekers(server.Port(), &seekers).count("light"), 10u);
  // A join by name is told why instead of being closed.
  auto named = Connect(server.Port(), "named");
  EXPECT_EQ(Ask(*named, Op::kJoinRoom, wire::JoinRoomOp{"heavy", false}), error::kRoomTooLarge);
  EXPECT_EQ(Ask(*named, Op::kPing, wire::PingOp{3}), error::kOk);
  EXPECT_EQ(server.LogLinesWith("send queue above"), 0u);
}

// Whether room `name` still exists, asked by a player who has never asked anything (so that no budget of
// refused joins runs out while a test waits): a rejoin by a non-member answers 32748 for a room that exists.
bool RoomExists(uint16_t port, const std::string& name) {
  static int probes = 0;
  auto probe = Connect(port, "probe" + std::to_string(++probes));
  return Ask(*probe, Op::kJoinRoom, wire::JoinRoomOp{name, true}) == error::kNotMember;
}

TEST(RoomServerLimits, RoomCountsArePerPlayerAndUnjoinedEmptyRoomsGoSoon) {
  RoomServerProcess server("roomcount", R"({"unjoined_room_ttl_ms": 300})");
  ASSERT_NE(server.Port(), 0) << server.Log();
  // One ticket over many connections: ten rooms (the default per player), then 32706.
  std::vector<std::unique_ptr<RawClient>> hoarder;
  std::vector<int32_t> results;
  for (int i = 0; i < 11; ++i) {
    hoarder.push_back(Connect(server.Port(), "hoarder"));
    results.push_back(
        Ask(*hoarder.back(), Op::kCreateRoom, wire::CreateRoomOp{"h" + std::to_string(i), Room(4)}));
  }
  EXPECT_EQ(std::count(results.begin(), results.end(), error::kOk), 10);
  EXPECT_EQ(results.back(), error::kTooManyRooms);

  // Everyone else creates and joins as usual.
  auto honest = Connect(server.Port(), "honest");
  auto friendOf = Connect(server.Port(), "friend");
  ASSERT_EQ(Ask(*honest, Op::kCreateRoom, wire::CreateRoomOp{"table", Room(4)}), error::kOk);
  ASSERT_EQ(Ask(*friendOf, Op::kJoinRoom, wire::JoinRoomOp{"table", false}), error::kOk);

  // The hoarder's rooms, which nobody else joined, go soon after their creator does, whatever their own
  // TTL; the room somebody joined keeps its TTL.
  hoarder.clear();
  ASSERT_EQ(Ask(*honest, Op::kLeaveRoom, wire::LeaveRoomOp{false}), error::kOk);
  ASSERT_EQ(Ask(*friendOf, Op::kLeaveRoom, wire::LeaveRoomOp{false}), error::kOk);
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = !RoomExists(server.Port(), "h9");
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(gone);
  EXPECT_FALSE(RoomExists(server.Port(), "h0"));
  EXPECT_TRUE(RoomExists(server.Port(), "table"));
  // With its rooms gone the hoarder may create again.
  auto back = Connect(server.Port(), "hoarder");
  EXPECT_EQ(Ask(*back, Op::kCreateRoom, wire::CreateRoomOp{"h0", Room(4)}), error::kOk);
}

TEST(RoomServerLimits, CreationRateIsPerPlayerOverAllItsConnections) {
  RoomServerProcess server("rate", R"({"room_creations_per_minute": 3})");
  ASSERT_NE(server.Port(), 0) << server.Log();
  std::vector<std::unique_ptr<RawClient>> connections;
  for (int i = 0; i < 3; ++i)
    connections.push_back(Connect(server.Port(), "maker"));
  std::vector<int32_t> results;
  for (int i = 0; i < 4; ++i) {
    auto& connection = *connections[i % 3];
    results.push_back(Ask(connection, Op::kCreateRoom, wire::CreateRoomOp{"", Room(4, 0)}));
    if (results.back() == error::kOk) Ask(connection, Op::kLeaveRoom, wire::LeaveRoomOp{false});
  }
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0, error::kTooManyRooms}));
  auto other = Connect(server.Port(), "other");
  EXPECT_EQ(Ask(*other, Op::kCreateRoom, wire::CreateRoomOp{"", Room(4, 0)}), error::kOk);
}

TEST(RoomServerLimits, PerAddressLimitsCountEveryPlayerOfOneAddressWhenLoopbackIsCounted) {
  RoomServerProcess server("address", R"({"limit_loopback_addresses": true, "max_rooms_per_address": 4,
                                          "failed_joins_per_minute_per_address": 6})");
  ASSERT_NE(server.Port(), 0) << server.Log();
  std::vector<std::unique_ptr<RawClient>> players;
  std::vector<int32_t> created;
  for (int i = 0; i < 5; ++i) {
    players.push_back(Connect(server.Port(), "p" + std::to_string(i)));
    created.push_back(Ask(*players.back(), Op::kCreateRoom, wire::CreateRoomOp{"", Room(4)}));
  }
  EXPECT_EQ(created, (std::vector<int32_t>{0, 0, 0, 0, error::kTooManyRooms}));
  // Failed joins of different players from one address add up (p4 and p5 are in no room).
  players.push_back(Connect(server.Port(), "p5"));
  std::vector<int32_t> joins;
  for (int i = 0; i < 8; ++i)
    joins.push_back(
        Ask(*players[4 + i % 2], Op::kJoinRoom, wire::JoinRoomOp{"x" + std::to_string(i), false}));
  EXPECT_EQ(joins, (std::vector<int32_t>{32758, 32758, 32758, 32758, 32758, 32758, error::kTooManyFailedJoins,
                                         error::kTooManyFailedJoins}));
}

TEST(RoomServerLimits, GuessingPrivateCodesIsStoppedAfterAFewFailuresAndLearnsNothing) {
  RoomServerProcess server("codes");
  ASSERT_NE(server.Port(), 0) << server.Log();
  auto host = Connect(server.Port(), "host");
  ASSERT_EQ(Ask(*host, Op::kCreateRoom, wire::CreateRoomOp{"4703", Room(4)}), error::kOk);

  auto guesser = Connect(server.Port(), "guesser");
  std::vector<int32_t> results;
  for (int code = 0; code < 12; ++code) {
    char name[8];
    std::snprintf(name, sizeof name, "%04d", code);
    results.push_back(Ask(*guesser, Op::kJoinRoom, wire::JoinRoomOp{name, false}));
  }
  // Ten a minute (the default), then every join by name is refused, the right code too.
  EXPECT_EQ(std::count(results.begin(), results.begin() + 10, error::kRoomNotFound), 10);
  EXPECT_EQ(results[10], error::kTooManyFailedJoins);
  EXPECT_EQ(results[11], error::kTooManyFailedJoins);
  EXPECT_EQ(Ask(*guesser, Op::kJoinRoom, wire::JoinRoomOp{"4703", false}), error::kTooManyFailedJoins);
  EXPECT_EQ(Ask(*guesser, Op::kCreateRoom, wire::CreateRoomOp{"4703", Room(4)}), error::kTooManyFailedJoins)
      << "a taken name is not revealed through creation either";
  // A second connection of the same player does not start afresh.
  auto again = Connect(server.Port(), "guesser");
  EXPECT_EQ(Ask(*again, Op::kJoinRoom, wire::JoinRoomOp{"4703", false}), error::kTooManyFailedJoins);

  // The friend who was given the code joins; the host, dropped from the room, gets its seat back.
  auto friendOf = Connect(server.Port(), "friend");
  EXPECT_EQ(Ask(*friendOf, Op::kJoinRoom, wire::JoinRoomOp{"4703", false}), error::kOk);
  host.reset();
  auto hostAgain = Connect(server.Port(), "host");
  EXPECT_EQ(Ask(*hostAgain, Op::kJoinRoom, wire::JoinRoomOp{"4703", true}), error::kOk);
}

}  // namespace
}  // namespace ruvo::e2e
