// The room protocol's numbers, shared by the client library and ruvo-server. A frame is one operation
// (client -> server, answered by a response with the same code and request id) or one event
// (server -> client). messages.h has the fields of each.
#pragma once

#include <cstdint>
#include <string_view>

namespace ruvo::wire {

enum class FrameKind : int32_t { kOperation = 1, kResponse = 2, kEvent = 3 };

enum class Op : int32_t {
  kHandshake = 1,   // first frame of a connection: app id, game version, ticket, nickname
  kCreateRoom = 2,  // -> RoomSnapshot
  kJoinRoom = 3,    // by name, or rejoin by name -> RoomSnapshot
  kJoinRandom = 4,  // matchmaking on expected properties and max players -> RoomSnapshot
  kLeaveRoom = 5,   // leave for good, or become inactive (keep the seat for the player TTL)
  kSetProperties = 6,
  kSetRoomFlags = 7,  // open, visible, empty-room TTL
  kRpc = 8,           // no response unless refused
  kSetMaster = 9,     // compare-and-set against the master the requester saw
  kSetNickname = 10,
  kPing = 11,
  kListRooms = 12,  // the lobby: open, visible rooms with their lobby-visible properties
};

enum class Event : int32_t {
  kPlayerJoined = 101,
  kPlayerLeft = 102,
  kPropertiesChanged = 103,
  kRoomFlagsChanged = 104,
  kMasterSwitched = 105,
  kRpc = 106,
  kNicknameChanged = 107,
  kNotice = 108,  // an error without a request (limits, malformed frame) or why the server closes
};

enum class RpcTarget : int32_t {
  kAll = 0,          // every member; the sender runs its own copy locally when it sends
  kOthers = 1,       // every member but the sender
  kAllBuffered = 2,  // as All, and stored: replayed in order to every member who joins or rejoins later
  kActor = 3,        // the one member `targetActor`
};

// Result codes of responses and notices. The 327xx join codes keep the meanings room clients rely on.
namespace error {
constexpr int32_t kOk = 0;
constexpr int32_t kInternal = -1;
constexpr int32_t kInvalidOperation = -2;   // bad arguments, or a frame that does not decode
constexpr int32_t kNotAllowedInState = -3;  // e.g. an RPC outside a room, or a second handshake
constexpr int32_t kNotMember = 32748;       // rejoin refused: the player is not a member of that room
constexpr int32_t kRoomNotFound = 32758;
constexpr int32_t kNoMatchFound = 32760;  // random join: no open, visible room with a free seat matches
constexpr int32_t kRoomClosed = 32764;
constexpr int32_t kRoomFull = 32765;
constexpr int32_t kRoomExists = 32766;
// Ours: auth, limits, protocol.
constexpr int32_t kTicketInvalid = 32701;  // missing, malformed or forged session ticket
constexpr int32_t kTicketExpired = 32702;
constexpr int32_t kUnknownApp = 32703;      // app id not served here
constexpr int32_t kFrameTooLarge = 32704;   // the frame was dropped
constexpr int32_t kRateLimited = 32705;     // too many operations per second; the operation was dropped
constexpr int32_t kTooManyRooms = 32706;    // room creations of the player or address, or rooms on the server
constexpr int32_t kMalformedFrame = 32707;  // sent in a notice right before the connection closes
constexpr int32_t kMasterChangeRefused =
    32708;                              // the requester's view of the master was stale, or bad target
constexpr int32_t kForbidden = 32709;   // e.g. writing another member's properties
constexpr int32_t kBufferFull = 32710;  // the room's AllBuffered store is full
constexpr int32_t kReplaced = 32711;    // notice: the same player rejoined from a new connection
constexpr int32_t kServerStopping = 32712;
constexpr int32_t kHandshakeRequired = 32713;
constexpr int32_t kAlreadyMember = 32714;   // join by a player who is already active in that room
constexpr int32_t kPropertiesFull = 32715;  // the room's or the member's properties would exceed their limits
constexpr int32_t kRoomTooLarge = 32716;    // the room's state is more than a joiner may be sent at once
constexpr int32_t kTooManyFailedJoins = 32717;  // too many refused joins by name lately; try again later
// A join, random join or creation answered by a node that does not hold the room: the body is a
// RedirectReply naming the node that does; the client joins the room there by name.
constexpr int32_t kRedirect = 32718;
}  // namespace error

// A short English phrase for a result code, for logs and messages.
std::string_view ErrorText(int32_t code);

}  // namespace ruvo::wire
