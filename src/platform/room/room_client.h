// The game's client of the room service. Network I/O runs on the WebSocket client's thread; every event
// and every change of the state below is applied on the thread that calls Service() (the main thread),
// in arrival order, so callbacks never race the game. Operations (properties, RPCs, room changes) are
// queued and leave on the next Service() or Flush(), in call order.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/dispatch_queue.h"
#include "platform/wire/messages.h"

namespace ruvo::net {
class WebSocketClient;
}

namespace ruvo::room {

struct RoomClientSettings {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  std::string appId;
  std::string gameVersion;
  std::string ticket;
  std::string nickname;
  std::chrono::milliseconds pingInterval{2'000};        // round-trip measurement and keep-alive
  std::chrono::milliseconds disconnectTimeout{10'000};  // a server silent this long counts as lost
  std::chrono::milliseconds connectTimeout{5'000};      // TCP connect and WebSocket handshake
  bool tls = false;    // wss://, the certificate checked against the system's authorities or caFile
  std::string caFile;  // PEM file of a private certificate authority
};

enum class ClientState { kDisconnected, kConnecting, kConnected, kJoining, kInRoom };

struct RoomPlayer {
  int32_t actor = 0;
  std::string nickname;
  wire::Properties properties;
  bool inactive = false;
  bool isLocal = false;
};

struct RoomEvents {
  // The handshake ended: ok, or the refusal's code (ticket, app id, connection failure -1).
  std::function<void(bool ok, int32_t code)> onConnected;
  std::function<void(const std::string& why)> onDisconnected;
  // A create, join, random join or rejoin succeeded; the room state below is already filled.
  std::function<void(bool rejoined)> onJoinedRoom;
  // A create, join, random join or rejoin was refused (32758, 32760, 32764, 32765, 32766, 32748, ...).
  std::function<void(wire::Op op, int32_t code)> onJoinFailed;
  std::function<void(const RoomPlayer& player, bool rejoined)> onPlayerJoined;
  // `inactive`: the player keeps its seat for the player TTL; otherwise it is gone from the list.
  std::function<void(const RoomPlayer& player, bool inactive)> onPlayerLeft;
  std::function<void(const RoomPlayer& player, const wire::PropertyUpdate& changed)>
      onPlayerPropertiesChanged;
  std::function<void(const wire::PropertyUpdate& changed)> onRoomPropertiesChanged;
  std::function<void()> onRoomFlagsChanged;
  std::function<void(int32_t newMaster, int32_t previousMaster)> onMasterSwitched;
  std::function<void(int32_t sender, const std::string& method, const wire::Values& args)> onRpc;
  // The answer to RequestMaster: accepted or refused, with the master the server holds now.
  std::function<void(bool accepted, int32_t master)> onMasterRequestAnswered;
  // Any other refused operation or notice (rate limit, frame size, forbidden, ...).
  std::function<void(int32_t code, const std::string& message)> onError;
  std::function<void()> onLeftRoom;
  // The answer to ListRooms: the open, visible rooms of this app and version with their lobby properties.
  std::function<void(const std::vector<wire::RoomListing>& rooms)> onRoomList;
};

class RoomClient {
 public:
  RoomClient();
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  RoomEvents& Events() { return events_; }

  // Main thread. Runs queued events and sends queued operations; call once per frame.
  void Service();
  // Sends every queued operation now (before a disconnect, a pause or a master switch).
  void Flush();

  bool Connect(const RoomClientSettings& settings);
  void Disconnect();
  // Drops the connection without a goodbye, as a lost network would; the server keeps the seat inactive.
  void DropConnection();

  void CreateRoom(const std::string& name, const wire::RoomOptions& options);
  void JoinRoom(const std::string& name);
  void RejoinRoom(const std::string& name);
  void JoinRandomRoom(const wire::Properties& expected, int32_t maxPlayers);
  // Joins a match or, when none is there, creates `create` in the same server step.
  void JoinRandomOrCreateRoom(const wire::Properties& expected, int32_t maxPlayers, const std::string& name,
                              const wire::RoomOptions& create);
  void LeaveRoom(bool becomeInactive = false);
  // The lobby, answered through onRoomList; also while in a room.
  void ListRooms();

  void SetLocalPlayerProperties(const wire::PropertyUpdate& update);
  void SetRoomProperties(const wire::PropertyUpdate& update);
  void SetRoomOpen(bool open);
  void SetRoomVisible(bool visible);
  void SetEmptyRoomTtl(int32_t ms);
  void SetNickname(const std::string& nickname);

  // All and AllBuffered run the local copy on the next Service(), ahead of later incoming events.
  void Rpc(const std::string& method, wire::RpcTarget target, wire::Values args, int32_t targetActor = 0);
  // Compare-and-set against the master this client sees now.
  void RequestMaster(int32_t actor);

  ClientState State() const { return state_; }
  bool IsConnectedAndReady() const {
    return state_ == ClientState::kConnected || state_ == ClientState::kInRoom;
  }
  bool InRoom() const { return state_ == ClientState::kInRoom; }
  const std::string& RoomName() const { return room_.name; }
  const wire::RoomOptions& RoomOptions() const { return room_.options; }
  int32_t LocalActor() const { return InRoom() ? room_.localActor : -1; }
  int32_t Master() const { return room_.master; }
  bool IsMaster() const { return InRoom() && room_.master == room_.localActor; }
  const RoomPlayer* Player(int32_t actor) const;
  // Actor order, inactive members included and flagged.
  std::vector<RoomPlayer> Players() const;
  // Last measured round-trip time in milliseconds, -1 before the first answer.
  int RoundTripMs() const { return rttMs_.load(); }
  const std::string& PlayerId() const { return playerId_; }

 private:
  struct Room {
    std::string name;
    int32_t localActor = 0;
    int32_t master = 0;
    wire::RoomOptions options;
    std::map<int32_t, RoomPlayer> players;
  };

  void Queue(wire::Frame frame);
  void SendNow(const wire::Frame& frame);
  int32_t NextRequest() { return ++lastRequest_; }
  // I/O thread.
  void OnMessage(uint64_t generation, std::string bytes);
  void SchedulePing(uint64_t generation);
  // Main thread.
  void Apply(const wire::Frame& frame);
  void ApplyResponse(const wire::Frame& frame);
  void ApplyEvent(const wire::Frame& frame);
  void EnterRoom(const wire::RoomSnapshot& snapshot, bool rejoined);
  // Opens the connection to settings_'s host and port under a new generation.
  void OpenSocket();
  // A cluster node answered a join with the node that holds the room: connect there and join it by name.
  void FollowRedirect(wire::Op op, const wire::RedirectReply& redirect);
  void Lost(const std::string& why);

  RoomEvents events_;
  engine::DispatchQueue inbox_;
  std::vector<std::string> outbox_;
  RoomClientSettings settings_;
  ClientState state_ = ClientState::kDisconnected;
  Room room_;
  std::string playerId_;
  std::string pendingJoinName_;
  bool pendingRejoin_ = false;
  // While a redirect is followed: the join to send after the handshake there and the operation the game
  // asked for (its failure is reported as that operation's).
  std::optional<wire::JoinRoomOp> redirectJoin_;
  wire::Op redirectOp_ = wire::Op::kJoinRoom;
  int redirects_ = 0;  // in a row for one join, so two nodes that disagree cannot send a client round
  int32_t lastRequest_ = 0;
  int64_t lastPingMs_ = 0;
  std::atomic<int> rttMs_{-1};
  std::atomic<uint64_t> generation_{0};
  std::unique_ptr<net::WebSocketClient> socket_;  // last: its thread stops before the rest goes
};

}  // namespace ruvo::room
