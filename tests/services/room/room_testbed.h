// A room service on 127.0.0.1 with short TTLs, clients that record what they see, and a raw protocol
// client for frames the client library would never send.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/room/room_client.h"
#include "platform/wire/messages.h"
#include "services/auth/ticket.h"
#include "services/room/room_service.h"
#include "services/server/server.h"
#include "tests/services/room/raw_room_client.h"

namespace ruvo::testing {

// Runs a real room server inside the test process and drives recording clients against it over
// loopback. The fixture starts the server, each client builds its settings from the fixture's port
// and a signed ticket, and the pump helpers service the clients until a condition holds or time
// runs out. Client callbacks turn events into plain counters and lists, which tests read between
// pumps. One shared secret ties the tickets to the server that checks them.
inline const std::string kTestSecret = "room-tests-secret-0123456789";

// Each call builds a new authority from the same secret, so a ticket issued here matches the
// separate copy held by the fixture.
inline services::TicketAuthority TestAuthority() {
  return *services::TicketAuthority::FromSecret(kTestSecret);
}

inline std::string TicketFor(const std::string& playerId,
                             std::chrono::seconds ttl = std::chrono::seconds(600)) {
  return TestAuthority().Issue(playerId, ttl, services::Clock::now());
}

class RoomServerFixture {
 public:
  explicit RoomServerFixture(room::RoomServiceOptions options = TestOptions())
      : tickets_(TestAuthority()), server_(services::ServerOptions{}) {
    // The room service needs the server's executor and the tickets, so both are initialized before
    // it. Its endpoint is added before Start, so no client can connect ahead of the route.
    rooms_ = std::make_unique<room::RoomService>(server_.Executor(), tickets_, options);
    server_.AddWebSocket("/room", rooms_->Endpoint());
    std::string why;
    // ADD_FAILURE records the failure without leaving the constructor, so the test body still runs
    // after a failed start.
    if (!server_.Start(&why)) ADD_FAILURE() << why;
  }
  ~RoomServerFixture() {
    // The server stops before the rooms shut down. Members are then destroyed in reverse order, so
    // the room service goes before the server whose executor it was given.
    server_.Stop();
    rooms_->Shutdown();
  }
  static room::RoomServiceOptions TestOptions() {
    room::RoomServiceOptions options;
    options.idleTimeout = std::chrono::milliseconds(2'000);
    options.operationsPerSecond = 1'000;
    options.operationBurst = 2'000;
    options.roomCreationsPerMinute = 1'000;
    return options;
  }
  uint16_t Port() const { return server_.Port(); }
  room::RoomService& Rooms() { return *rooms_; }

 private:
  services::TicketAuthority tickets_;
  services::Server server_;
  std::unique_ptr<room::RoomService> rooms_;
};

struct RpcSeen {
  int32_t sender;
  std::string method;
  wire::Values args;
};

// A RoomClient and a record of every event it got.
class TestClient {
 public:
  // The callbacks capture this, so the object must stay at its address: keep it in place or behind
  // a pointer, as the pump helpers expect.
  explicit TestClient(std::string playerId) : playerId_(std::move(playerId)) {
    auto& e = client.Events();
    e.onConnected = [this](bool ok, int32_t code) {
      connected = ok;
      connectCode = code;
      // Counts refusals as well as successes, so a test can wait for an answer of either kind.
      ++connectAnswers;
    };
    e.onDisconnected = [this](const std::string&) {
      ++disconnects;
      connected = false;
    };
    e.onJoinedRoom = [this](bool rejoined) {
      ++joins;
      lastJoinWasRejoin = rejoined;
    };
    e.onJoinFailed = [this](wire::Op, int32_t code) { joinError = code; };
    e.onPlayerJoined = [this](const room::RoomPlayer& p, bool rejoined) {
      // Joins, departures and property changes share one log, which keeps their relative order. A
      // rejoin of actor 3 reads "rejoined 3".
      log.push_back((rejoined ? "rejoined " : "joined ") + std::to_string(p.actor));
    };
    e.onPlayerLeft = [this](const room::RoomPlayer& p, bool inactive) {
      log.push_back((inactive ? "inactive " : "gone ") + std::to_string(p.actor));
    };
    e.onPlayerPropertiesChanged = [this](const room::RoomPlayer& p, const wire::PropertyUpdate& changed) {
      // One entry per changed key, without its value: two keys changed on actor 2 add two entries.
      for (const auto& [key, value] : changed)
        log.push_back("player " + std::to_string(p.actor) + " " + key);
    };
    e.onRoomPropertiesChanged = [this](const wire::PropertyUpdate& changed) {
      for (const auto& [key, value] : changed)
        log.push_back("room " + key);
    };
    e.onMasterSwitched = [this](int32_t master, int32_t) { masterSwitches.push_back(master); };
    e.onRoomList = [this](const std::vector<wire::RoomListing>& rooms) { roomLists.push_back(rooms); };
    e.onRpc = [this](int32_t sender, const std::string& method, const wire::Values& args) {
      rpcs.push_back({sender, method, args});
    };
    e.onMasterRequestAnswered = [this](bool accepted, int32_t master) {
      masterAnswers.push_back({accepted, master});
    };
    e.onError = [this](int32_t code, const std::string&) { errors.push_back(code); };
    e.onRoomFlagsChanged = [this] { ++flagChanges; };
  }

  // Reads pingInterval at the time of the call, so a change must come before the settings are
  // built.
  room::RoomClientSettings Settings(uint16_t port, const std::string& version = "1") const {
    room::RoomClientSettings s;
    s.port = port;
    s.appId = kApp;
    s.gameVersion = version;
    s.ticket = TicketFor(playerId_);
    s.nickname = "nick-" + playerId_;
    s.pingInterval = pingInterval;
    s.connectTimeout = std::chrono::seconds(20);  // a hundred clients connect at once in some tests
    return s;
  }

  // Quick pings measure the round trip at once; crowd tests use the client's usual pace.
  std::chrono::milliseconds pingInterval{50};
  room::RoomClient client;
  bool connected = false;
  int32_t connectCode = 0;
  int connectAnswers = 0;
  int disconnects = 0;
  int joins = 0;
  bool lastJoinWasRejoin = false;
  int32_t joinError = 0;
  int flagChanges = 0;
  std::vector<std::string> log;
  std::vector<int32_t> masterSwitches;
  std::vector<std::pair<bool, int32_t>> masterAnswers;
  std::vector<RpcSeen> rpcs;
  std::vector<int32_t> errors;
  std::vector<std::vector<wire::RoomListing>> roomLists;

 private:
  std::string playerId_;
};

// Services every client until `done` holds; false after `timeout` (generous: a hundred sanitizer-built
// clients on a loaded two-core machine take seconds to connect).
inline bool PumpUntil(const std::vector<TestClient*>& clients, const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(20'000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (auto* c : clients)
      c->client.Service();
    // The condition is tested after servicing and before the deadline, so even a zero timeout
    // gives one full round.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Pumps for a fixed short time, to show that something does NOT arrive.
inline void PumpFor(const std::vector<TestClient*>& clients, std::chrono::milliseconds time) {
  // The condition never holds, so the pump runs its whole time and its false result means nothing.
  PumpUntil(
      clients, [] { return false; }, time);
}

inline bool ConnectAll(uint16_t port, const std::vector<TestClient*>& clients,
                       const std::string& version = "1") {
  // Every connect starts before any pumping, so the attempts overlap. Only success ends the wait:
  // one refused client holds it for the full default timeout, while an empty list succeeds at
  // once.
  for (auto* c : clients)
    c->client.Connect(c->Settings(port, version));
  return PumpUntil(clients, [&] {
    for (auto* c : clients) {
      if (!c->connected) return false;
    }
    return true;
  });
}

// Both lifetimes are plain integers in milliseconds, so swapped arguments still compile.
// Options(4, 500) sets the player's to 500 and leaves the empty room's at 0.
inline wire::RoomOptions Options(int32_t maxPlayers, int32_t playerTtlMs = 0, int32_t emptyTtlMs = 0) {
  wire::RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.playerTtlMs = playerTtlMs;
  o.emptyRoomTtlMs = emptyTtlMs;
  return o;
}

}  // namespace ruvo::testing
