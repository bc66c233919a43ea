/*
 * Turns a result code of the room protocol into a short phrase for people to read. One switch
 * covers the constants of the error namespace, and any other number gets a general phrase. The
 * results view string literals, so they stay valid for the whole run and need no freeing.
 */
#include "platform/wire/codes.h"

namespace ruvo::wire {

std::string_view ErrorText(int32_t code) {
  // Codes are plain integers rather than an enum, so the compiler cannot point out a constant
  // without a case; a new code needs its phrase added here. Two constants with the same number
  // would not compile.
  switch (code) {
    case error::kOk:
      return "ok";
    case error::kInternal:
      return "internal server error";
    case error::kInvalidOperation:
      return "invalid operation or arguments";
    case error::kNotAllowedInState:
      return "operation not allowed in the current state";
    case error::kNotMember:
      return "rejoin refused: not a member of that room";
    case error::kRoomNotFound:
      return "room does not exist";
    case error::kNoMatchFound:
      return "no open room matches";
    case error::kRoomClosed:
      return "room is closed";
    case error::kRoomFull:
      return "room is full";
    case error::kRoomExists:
      return "a room of that name exists";
    case error::kTicketInvalid:
      return "session ticket invalid";
    case error::kTicketExpired:
      return "session ticket expired";
    case error::kUnknownApp:
      return "unknown app id";
    case error::kFrameTooLarge:
      return "frame too large";
    case error::kRateLimited:
      return "too many operations per second";
    case error::kTooManyRooms:
      return "too many rooms";
    case error::kMalformedFrame:
      return "malformed frame";
    case error::kMasterChangeRefused:
      return "master change refused";
    case error::kForbidden:
      return "not allowed for this player";
    case error::kBufferFull:
      return "room's buffered calls are full";
    case error::kReplaced:
      return "replaced by a newer connection of the same player";
    case error::kServerStopping:
      return "server stopping";
    case error::kHandshakeRequired:
      return "handshake required first";
    case error::kAlreadyMember:
      return "already active in that room";
    case error::kPropertiesFull:
      return "properties above their limit";
    case error::kRoomTooLarge:
      return "room state too large to join";
    case error::kTooManyFailedJoins:
      return "too many refused joins by name; try again later";
    // Not a dead end like the refusals above: the client goes on to join the room at the node
    // named in the reply.
    case error::kRedirect:
      return "the room lives on another node";
  }
  // Reached by any number without a case, such as 5, so callers always get printable text.
  return "unknown error";
}

}  // namespace ruvo::wire
