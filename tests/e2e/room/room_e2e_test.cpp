// The real ruvo-server program as a separate process on 127.0.0.1, driven by the client library.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/room/property_codec.h"
#include "platform/room/room_client.h"
#include "services/auth/ticket.h"
#include "tests/e2e/room/room_server_process.h"

namespace ruvo::e2e {
namespace {

// The configuration these tests share: the game's app id and a short keep-alive.
constexpr const char* kRoomConfig = R"({"app_ids": ["ruvo"], "idle_timeout_ms": 2000})";

// One client and what its callbacks have reported so far; the tests poll these fields through
// Pump. The callbacks capture `this`, so a Player must stay at the address where it was built and
// must not be copied or moved.
struct Player {
  explicit Player(const std::string& id) : id(id) {
    auto& e = client.Events();
    // A refused connection leaves `connected` false and its reason in `connectCode`.
    e.onConnected = [this](bool ok, int32_t code) {
      connected = ok;
      connectCode = code;
    };
    // Counted, so a test can demand exactly one disconnect. `connected` is not cleared here; a
    // test that reconnects has to do that itself.
    e.onDisconnected = [this](const std::string&) { ++disconnects; };
    e.onJoinFailed = [this](wire::Op, int32_t code) { joinError = code; };
    // Keeps the method and the sender's actor number but drops the arguments: setTurn from actor 1
    // is stored as "setTurn@1".
    e.onRpc = [this](int32_t sender, const std::string& method, const wire::Values&) {
      rpcs.push_back(method + "@" + std::to_string(sender));
    };
  }
  // Each call issues a new ticket for the same `id`, valid for 600 s, so a Player can connect
  // again under its old identity.
  void Connect(uint16_t port, const std::string& version = "7") {
    room::RoomClientSettings s;
    s.port = port;
    s.appId = "ruvo";
    s.gameVersion = version;
    s.nickname = id;
    s.ticket = services::TicketAuthority::FromSecret(kRoomSecret)
                   ->Issue(id, std::chrono::seconds(600), services::Clock::now());
    client.Connect(s);
  }
  std::string id;
  room::RoomClient client;
  bool connected = false;
  int32_t connectCode = 0;
  int disconnects = 0;
  int32_t joinError = 0;
  std::vector<std::string> rpcs;
};

// Services the listed clients in turn on this thread until `done` holds, or returns false after
// about 10 s. The condition is tested first, so one that is already true returns without servicing
// anybody; clients left out of the list are not serviced here.
bool Pump(const std::vector<Player*>& players, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    for (auto* p : players)
      p->client.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(RoomE2E, TwoPlayersMeetThroughTheRealServerAndAThirdVersionDoesNot) {
  RoomServerProcess server("meet", kRoomConfig);
  ASSERT_NE(server.Port(), 0) << server.Log();
  Player host("host"), guest("guest"), stranger("stranger");
  host.Connect(server.Port());
  guest.Connect(server.Port());
  stranger.Connect(server.Port(), "8");
  ASSERT_TRUE(Pump({&host, &guest, &stranger},
                   [&] { return host.connected && guest.connected && stranger.connected; }));

  wire::RoomOptions options;
  options.maxPlayers = 2;
  options.playerTtlMs = 20'000;
  options.emptyRoomTtlMs = 300'000;
  options.customProperties["GameMode"] = std::string("OnlineRandom");
  options.lobbyProperties = {"GameMode"};
  host.client.CreateRoom("OnlineRandomabcd", options);
  ASSERT_TRUE(Pump({&host}, [&] { return host.client.InRoom(); }));
  // The filter and the size of 2 are the same as the guest's below, and the room already exists,
  // so the version "8" is the only thing that keeps the stranger out.
  stranger.client.JoinRandomRoom({{"GameMode", std::string("OnlineRandom")}}, 2);
  // `joinError` starts at 0, so any other value means the refusal has arrived.
  ASSERT_TRUE(Pump({&stranger}, [&] { return stranger.joinError != 0; }));
  EXPECT_EQ(stranger.joinError, wire::error::kNoMatchFound) << "another game version never meets this room";

  guest.client.JoinRandomRoom({{"GameMode", std::string("OnlineRandom")}}, 2);
  // Both sides must see the full room before the calls go out, because setTurn is sent unbuffered
  // and needs the guest to be seated already.
  ASSERT_TRUE(
      Pump({&host, &guest}, [&] { return guest.client.InRoom() && host.client.Players().size() == 2; }));
  host.client.SetLocalPlayerProperties({{"pWentToBG", room::EncodePropertyValue(false)}});
  host.client.Rpc("setGameRound", wire::RpcTarget::kAllBuffered, {wire::Value(1)});
  host.client.Rpc("setTurn", wire::RpcTarget::kAll, {wire::Value(2)});
  ASSERT_TRUE(Pump({&host, &guest}, [&] {
    return guest.rpcs.size() == 2 && guest.client.Player(1)->properties.count("pWentToBG");
  }));
  EXPECT_EQ(guest.rpcs, (std::vector<std::string>{"setGameRound@1", "setTurn@1"}));
  EXPECT_EQ(room::DecodePropertyValue(guest.client.Player(1)->properties.at("pWentToBG")),
            nlohmann::json(false));
  const std::string log = server.Log();
  EXPECT_NE(log.find("websocket"), std::string::npos) << "one log line per connection event";
  EXPECT_EQ(log.find(kRoomSecret), std::string::npos) << "the ticket secret is never logged";
}

TEST(RoomE2E, RejoinAfterALostConnectionKeepsTheSeat) {
  RoomServerProcess server("rejoin", kRoomConfig);
  ASSERT_NE(server.Port(), 0) << server.Log();
  Player a("a"), b("b");
  a.Connect(server.Port());
  b.Connect(server.Port());
  ASSERT_TRUE(Pump({&a, &b}, [&] { return a.connected && b.connected; }));
  wire::RoomOptions options;
  options.maxPlayers = 2;
  options.playerTtlMs = 20'000;
  options.isVisible = false;
  a.client.CreateRoom("4703", options);
  ASSERT_TRUE(Pump({&a}, [&] { return a.client.InRoom(); }));
  b.client.JoinRoom("4703");
  // The host must have seen the guest arrive before the guest's seat can be seen going inactive.
  ASSERT_TRUE(Pump({&a, &b}, [&] { return b.client.InRoom() && a.client.Player(2); }));
  // The connection goes without the player leaving the room, so the seat is kept as inactive for
  // up to `playerTtlMs`.
  b.client.DropConnection();
  ASSERT_TRUE(Pump({&a, &b},
                   [&] { return b.disconnects == 1 && a.client.Player(2) && a.client.Player(2)->inactive; }));
  // Without this reset the next Pump would return at once on the old value, and the rejoin would
  // be sent before the new connection was up.
  b.connected = false;
  b.Connect(server.Port());
  ASSERT_TRUE(Pump({&b}, [&] { return b.connected; }));
  b.client.RejoinRoom("4703");
  ASSERT_TRUE(Pump({&a, &b},
                   [&] { return b.client.InRoom() && a.client.Player(2) && !a.client.Player(2)->inactive; }));
  // The same actor number as before shows that b took back its own seat.
  EXPECT_EQ(b.client.LocalActor(), 2);
}

TEST(RoomE2E, SigtermStopsCleanlyWhileClientsAreConnected) {
  RoomServerProcess server("sigterm", kRoomConfig);
  ASSERT_NE(server.Port(), 0) << server.Log();
  Player a("a");
  a.Connect(server.Port());
  ASSERT_TRUE(Pump({&a}, [&] { return a.connected; }));
  a.client.CreateRoom("r", wire::RoomOptions{});
  ASSERT_TRUE(Pump({&a}, [&] { return a.client.InRoom(); }));
  // No Pump runs during this call, so the server has to end while a's client is not being
  // serviced; a's disconnect is awaited afterwards.
  EXPECT_EQ(server.Stop(), 0) << server.Log();
  ASSERT_TRUE(Pump({&a}, [&] { return a.disconnects == 1; }));
  EXPECT_NE(server.Log().find("received SIGTERM"), std::string::npos);
}

}  // namespace
}  // namespace ruvo::e2e
