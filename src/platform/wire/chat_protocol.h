// The chat service's wire format, shared by the server (services/chat) and the client (platform/chat).
// Every WebSocket frame is one binary MessagePack map with an integer "op" and named fields:
//
//   client -> server                               server -> client
//   kSubscribe     {channels:[str]}                kWelcome        {userId}
//   kUnsubscribe   {channels:[str]}                kSubscribed     {channels:[str], results:[bool]}
//   kPublish       {channel, message}              kUnsubscribed   {channels:[str]}
//   kSendPrivate   {to, message}                   kChannelMessage {channel, sender, message}
//   kAddFriends    {users:[str]}                   kPrivateMessage {sender, to, message}  (recipient + echo)
//   kRemoveFriends {users:[str]}                   kStatusUpdate   {user, status, gotMessage, message}
//   kSetStatus     {status, message?}              kError          {code, message}
//   kPing          {}                              kPong           {}
//
// The handshake is the WebSocket upgrade of path "/chat" with the header "Authorization: Bearer <ticket>"
// (or the query parameter "ticket") and the application id in "X-Ruvo-App" (or the query parameter "app").
#pragma once

namespace ruvo::wire::chat {

inline constexpr const char* kPath = "/chat";

enum Op : int {
  kSubscribe = 1,
  kUnsubscribe = 2,
  kPublish = 3,
  kSendPrivate = 4,
  kAddFriends = 5,
  kRemoveFriends = 6,
  kSetStatus = 7,
  kPing = 8,

  kWelcome = 100,
  kSubscribed = 101,
  kUnsubscribed = 102,
  kChannelMessage = 103,
  kPrivateMessage = 104,
  kStatusUpdate = 105,
  kError = 106,
  kPong = 107,
};

// Presence states a user can set; watchers of an invisible user see kOffline.
enum Status : int {
  kOffline = 0,
  kInvisible = 1,
  kOnline = 2,
  kAway = 3,
  kDoNotDisturb = 4,
  kLookingForGame = 5,
  kPlaying = 6,
};

enum ErrorCode : int {
  kBadFrame = 1,       // the frame is not a MessagePack map with a known op; the connection closes
  kFrameTooLarge = 2,  // the connection closes
  kRateLimited = 3,    // the frame was dropped
  kTooManyChannels = 4,
  kTooManyFriends = 5,
  kInvalidArgument = 6,  // a field is missing or of the wrong type or size; the frame was dropped
  kReplaced = 7,         // the same user connected again; this connection closes
};

}  // namespace ruvo::wire::chat
