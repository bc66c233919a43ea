// The realtime room service behind the WebSocket path "/room". A connection hands over app id, game
// version and session ticket first; then it may create, join, rejoin or randomly join one room at a time,
// set properties, send RPCs and ask for the master client role. Rooms live in a namespace per
// (app id, game version), so clients of different versions never meet.
//
// All room state sits behind one lock, which gives every room one total order of its traffic and makes
// seat reservation atomic; frames are decoded and checked before the lock is taken.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/auth/ticket.h"
#include "services/server/websocket_endpoint.h"

namespace ruvo::room {

struct RoomServiceOptions {
  std::vector<std::string> appIds;             // app ids served; empty serves any
  int32_t maxPlayersPerRoom = 16;              // also the size of a room created with max players 0
  int32_t maxPlayerTtlMs = 10 * 60 * 1000;     // longer (or -1: "as long as the room") is cut to this
  int32_t maxEmptyRoomTtlMs = 30 * 60 * 1000;  // longer is cut to this
  // An empty room that no other player ever joined is kept at most this long, whatever its own TTL.
  int32_t unjoinedRoomTtlMs = 30'000;
  size_t maxRooms = 200'000;
  size_t maxFrameBytes = 64 << 10;   // a larger frame is dropped and answered with 32704
  size_t closeFrameBytes = 1 << 20;  // a larger frame closes the connection (1009)
  // What may wait to be written to one connection; more closes it. A join whose snapshot and buffered
  // calls together exceed half of it is refused (32716) and that room leaves matchmaking.
  size_t sendQueueBytes = 8 << 20;
  // How long a message to a peer waits for others to the same peer before its write starts: the two calls
  // of a move, and what other seats send meanwhile, then leave in one system call. Up to kMaxWriteDelay.
  std::chrono::microseconds writeDelay{500};
  static constexpr std::chrono::microseconds kMaxWriteDelay{50'000};
  double operationsPerSecond = 50;  // sustained operations of one connection (pings not counted)
  double operationBurst = 100;
  // Per player (session ticket), over all its connections, and per address (32706).
  int roomCreationsPerMinute = 30;
  size_t maxRoomsPerPlayer = 10;  // rooms it created that still exist
  int roomCreationsPerMinutePerAddress = 120;
  size_t maxRoomsPerAddress = 200;
  // Joins and creations by name refused because of what the name found (no room, full, closed, taken,
  // not a member), per player and per address; beyond, named joins are refused with 32717.
  int failedJoinsPerMinute = 10;
  int failedJoinsPerMinutePerAddress = 60;
  // Loopback peers are this machine: tests, tools, the game's embedded server, or a proxy that forwards
  // everyone from 127.0.0.1. Per-address limits apply to them only when this is set.
  bool limitLoopbackAddresses = false;
  size_t maxBufferedRpcs = 1000;        // per room
  size_t maxBufferedBytes = 256 << 10;  // per room
  size_t maxPropertiesPerTable = 128;
  size_t maxRoomPropertyBytes = 64 << 10;    // keys and values of the room's properties
  size_t maxPlayerPropertyBytes = 16 << 10;  // keys and values of one member's properties
  std::chrono::milliseconds handshakeTimeout{5'000};
  std::chrono::milliseconds idleTimeout{10'000};  // keep-alive: no frame or pong for this long drops the peer

  // Reads the "room" section of the server configuration; unknown keys are an error, so typos show.
  static bool FromJson(const nlohmann::json& section, RoomServiceOptions* out, std::string* whyNot);
};

class RoomCore;
class RoomDirectory;

class RoomService {
 public:
  // `tickets` must outlive the service.
  RoomService(boost::asio::any_io_executor executor, const services::TicketAuthority& tickets,
              RoomServiceOptions options);
  ~RoomService();

  services::WebSocketEndpoint Endpoint();

  // Drops every room and timer. Call after the server stopped (the destructor does it too).
  void Shutdown();

  // Makes this service one node of a cluster that shares `directory` (a room lives on one node; the others
  // send its joiners there). Call once, before clients are served; the service keeps the directory.
  void AttachDirectory(std::shared_ptr<RoomDirectory> directory);

  // For tests and diagnostics.
  size_t RoomCount() const;

 private:
  std::shared_ptr<RoomCore> core_;
  std::shared_ptr<RoomDirectory> directory_;
};

}  // namespace ruvo::room
