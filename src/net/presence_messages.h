// The texts of the presence layer's private messages: "body|COMMAND", the invitation record a challenge
// carries and the friend-request record the notification panel reads. Records are written in the game's
// own loose form (keys and the mode name unquoted) and read back by a lenient reader that also takes
// quoted keys; none of this throws on outside input.
#pragma once

#include <optional>
#include <string>

namespace ruvo::presence {

// The commands of a private message, compared without regard to letter case.
inline constexpr const char* kFriendRequest = "FRIENDREQUEST";
inline constexpr const char* kAccepted = "ACCEPTED";
inline constexpr const char* kRejected = "REJECTED";
inline constexpr const char* kChallengeFriend = "CHALLENGEFRIEND";
inline constexpr const char* kJoinGame = "JOINGAME";
inline constexpr const char* kRejectGame = "REJECTGAME";

struct PrivateCommand {
  std::string body;
  std::string command;  // upper case
};
// Splits at the last "|" (a body may hold one, a command never does); nothing without a "|".
std::optional<PrivateCommand> SplitPrivateMessage(const std::string& message);
std::string JoinPrivateMessage(const std::string& body, const char* command);

struct Invitation {
  std::string gameMode;  // the name of the challenger's play mode
  std::string roomName;
  std::string senderName;
  std::string senderID;
};
// "{ gameMode :OnlinePrivate,roomName :\"1234\",senderName :\"Ann\",senderID :\"p1\"}"; a quote or a
// backslash inside a value is escaped with a backslash.
std::string InvitationRecord(const Invitation& invitation);
// Nothing when the text is no record or lacks the room or the sender.
std::optional<Invitation> ParseInvitation(const std::string& record);

struct FriendRequest {
  std::string sender;  // the chat user id the service stamped (the backend id)
  std::string senderName;
};
std::string FriendRequestRecord(const FriendRequest& request);
std::optional<FriendRequest> ParseFriendRequest(const std::string& record);

}  // namespace ruvo::presence
