// The fields of every operation, response and event of the room protocol (codes.h has their numbers).
// Each type has ToBody() for the frame's body map and FromBody(), which checks every field's type and
// range and reports the first problem instead of throwing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/wire/codes.h"
#include "platform/wire/frame.h"
#include "platform/wire/value.h"

namespace ruvo::wire {

constexpr size_t kMaxNameBytes = 64;  // room names, nicknames, method names, app ids
constexpr size_t kMaxVersionBytes = 32;
constexpr size_t kMaxTicketBytes = 512;
constexpr size_t kMaxLobbyKeys = 32;
constexpr int32_t kMaxPlayersLimit = 255;

#define RUVO_WIRE_MESSAGE(Type)  \
  nlohmann::json ToBody() const; \
  static bool FromBody(const nlohmann::json& body, Type* out, std::string* error)

struct RoomOptions {
  int32_t maxPlayers = 0;  // 0: the server's largest room
  bool isOpen = true;
  bool isVisible = true;
  int32_t playerTtlMs = 0;  // how long a dropped member keeps its seat as inactive; -1: as long as the room
  int32_t emptyRoomTtlMs = 0;  // how long the room outlives its last active member
  Properties customProperties;
  std::vector<std::string> lobbyProperties;  // keys of customProperties the lobby and matchmaking see
  RUVO_WIRE_MESSAGE(RoomOptions);
};

struct PlayerInfo {
  int32_t actor = 0;
  std::string nickname;
  Properties properties;
  bool inactive = false;
  RUVO_WIRE_MESSAGE(PlayerInfo);
};

// The answer to create, join, join-random and rejoin: the whole room as the joiner sees it.
struct RoomSnapshot {
  std::string name;
  int32_t localActor = 0;
  int32_t master = 0;
  RoomOptions options;              // customProperties: the room's current properties
  std::vector<PlayerInfo> players;  // actor order, the joiner included
  bool rejoined = false;            // the joiner got back the seat it held
  RUVO_WIRE_MESSAGE(RoomSnapshot);
};

struct HandshakeOp {
  std::string appId;
  std::string gameVersion;
  std::string ticket;
  std::string nickname;
  RUVO_WIRE_MESSAGE(HandshakeOp);
};

struct HandshakeReply {
  std::string playerId;  // from the ticket
  int64_t serverTimeMs = 0;
  RUVO_WIRE_MESSAGE(HandshakeReply);
};

struct CreateRoomOp {
  std::string name;  // empty: the server picks a unique name
  RoomOptions options;
  RUVO_WIRE_MESSAGE(CreateRoomOp);
};

struct JoinRoomOp {
  std::string name;
  bool rejoin = false;  // take back the seat held for this player (32748 when it has none)
  RUVO_WIRE_MESSAGE(JoinRoomOp);
};

struct JoinRandomOp {
  Properties expected;     // each must equal a lobby-visible property of the room
  int32_t maxPlayers = 0;  // 0: any
  // When nothing matches, create this room instead, in the same step, so concurrent seekers fill one room
  // at a time instead of each creating their own.
  std::optional<CreateRoomOp> createIfNone;
  RUVO_WIRE_MESSAGE(JoinRandomOp);
};

struct LeaveRoomOp {
  bool becomeInactive = false;
  RUVO_WIRE_MESSAGE(LeaveRoomOp);
};

struct SetPropertiesOp {
  int32_t actor = 0;  // 0: the room's properties; otherwise the sender's own actor number
  PropertyUpdate update;
  RUVO_WIRE_MESSAGE(SetPropertiesOp);
};

struct SetRoomFlagsOp {
  std::optional<bool> isOpen;
  std::optional<bool> isVisible;
  std::optional<int32_t> emptyRoomTtlMs;
  RUVO_WIRE_MESSAGE(SetRoomFlagsOp);
};

struct RpcOp {
  std::string method;
  RpcTarget target = RpcTarget::kAll;
  int32_t targetActor = 0;  // for RpcTarget::kActor
  Values args;
  RUVO_WIRE_MESSAGE(RpcOp);
};

struct SetMasterOp {
  int32_t newMaster = 0;
  int32_t expectedMaster = 0;  // the master the requester saw; the request fails if it changed since
  RUVO_WIRE_MESSAGE(SetMasterOp);
};

struct SetMasterReply {
  int32_t master = 0;  // after the request, accepted or not
  RUVO_WIRE_MESSAGE(SetMasterReply);
};

// The answer of a cluster node to a join for a room another node holds (error::kRedirect).
struct RedirectReply {
  std::string host;
  int32_t port = 0;
  std::string room;  // the room to join there by name
  RUVO_WIRE_MESSAGE(RedirectReply);
};

struct SetNicknameOp {
  std::string nickname;
  RUVO_WIRE_MESSAGE(SetNicknameOp);
};

struct PingOp {
  int64_t clientTimeMs = 0;
  RUVO_WIRE_MESSAGE(PingOp);
};

struct PongReply {
  int64_t clientTimeMs = 0;  // echoed
  int64_t serverTimeMs = 0;
  RUVO_WIRE_MESSAGE(PongReply);
};

struct RoomListing {
  std::string name;
  int32_t playerCount = 0;
  int32_t maxPlayers = 0;
  Properties lobbyProperties;
  RUVO_WIRE_MESSAGE(RoomListing);
};

struct RoomListReply {
  std::vector<RoomListing> rooms;
  RUVO_WIRE_MESSAGE(RoomListReply);
};

struct PlayerJoinedEvent {
  PlayerInfo player;
  bool rejoined = false;
  RUVO_WIRE_MESSAGE(PlayerJoinedEvent);
};

struct PlayerLeftEvent {
  int32_t actor = 0;
  bool inactive = false;  // true: keeps its seat for the player TTL; false: gone
  RUVO_WIRE_MESSAGE(PlayerLeftEvent);
};

struct PropertiesChangedEvent {
  int32_t actor = 0;  // 0: room properties
  int32_t sender = 0;
  PropertyUpdate changed;
  RUVO_WIRE_MESSAGE(PropertiesChangedEvent);
};

struct RoomFlagsChangedEvent {
  bool isOpen = true;
  bool isVisible = true;
  int32_t emptyRoomTtlMs = 0;
  int32_t sender = 0;
  RUVO_WIRE_MESSAGE(RoomFlagsChangedEvent);
};

struct MasterSwitchedEvent {
  int32_t master = 0;  // 0: no active member left
  int32_t previous = 0;
  RUVO_WIRE_MESSAGE(MasterSwitchedEvent);
};

struct RpcEvent {
  int32_t sender = 0;  // stamped by the server
  std::string method;
  Values args;
  bool replayed = false;  // from the room's AllBuffered store, on join or rejoin
  RUVO_WIRE_MESSAGE(RpcEvent);
};

struct NicknameChangedEvent {
  int32_t actor = 0;
  std::string nickname;
  RUVO_WIRE_MESSAGE(NicknameChangedEvent);
};

struct NoticeEvent {
  std::string message;
  RUVO_WIRE_MESSAGE(NoticeEvent);
};

#undef RUVO_WIRE_MESSAGE

// Frames built from messages.
template <typename Message>
Frame OperationFrame(Op op, int32_t requestId, const Message& message) {
  return Frame{FrameKind::kOperation, static_cast<int32_t>(op), requestId, error::kOk, message.ToBody()};
}
template <typename Message>
Frame ResponseFrame(Op op, int32_t requestId, int32_t result, const Message& message) {
  return Frame{FrameKind::kResponse, static_cast<int32_t>(op), requestId, result, message.ToBody()};
}
inline Frame ErrorResponseFrame(Op op, int32_t requestId, int32_t result) {
  return Frame{FrameKind::kResponse, static_cast<int32_t>(op), requestId, result, nlohmann::json::object()};
}
template <typename Message>
Frame EventFrame(Event event, const Message& message) {
  return Frame{FrameKind::kEvent, static_cast<int32_t>(event), 0, error::kOk, message.ToBody()};
}
Frame NoticeFrame(int32_t code, std::string message);

}  // namespace ruvo::wire
