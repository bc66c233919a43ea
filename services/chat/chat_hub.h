// The chat service's state and rules, apart from the network: sessions of authenticated users, channels,
// private messages, friend presence. The WebSocket endpoint (chat_endpoint.h) feeds it decoded frames and
// gives it a sink per connection. Users and channels live in one namespace per application id.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "services/chat/chat_relay.h"

namespace ruvo::chat {

// One connection's outgoing side. Send queues a frame and must not block; Close ends the connection after
// the queued frames.
class ChatSink {
 public:
  virtual ~ChatSink() = default;
  virtual void Send(std::string frame) = 0;
  virtual void Close() = 0;
};

struct ChatLimits {
  size_t maxFrameBytes = 16 * 1024;
  size_t maxMessageBytes = 8 * 1024;
  size_t maxNameBytes = 256;  // channel names and user ids
  size_t maxChannels = 100;
  size_t maxFriends = 1000;
  double framesPerSecond = 30;
  double frameBurst = 60;
};

class ChatHub {
 public:
  using SessionId = uint64_t;

  explicit ChatHub(ChatLimits limits = {}) : limits_(limits) {}

  // A user whose ticket was verified. A second connection of the same user replaces the first.
  SessionId Connect(const std::string& appId, const std::string& userId, std::shared_ptr<ChatSink> sink,
                    int64_t steadyMs);
  // One binary frame from the session. A malformed frame closes that session only.
  void Receive(SessionId session, std::string_view frame, int64_t steadyMs);
  // The connection is gone: watchers see the user go offline.
  void Disconnect(SessionId session);

  size_t SessionCount() const;

  // Makes the hub one node's part of a cluster's chat: channel lines, private messages to users it does not
  // hold, and status changes go out through `relay`, and DeliverRemote takes the other nodes'. The relay
  // must outlive its use: set nullptr before it goes.
  void SetRelay(ChatRelay* relay) { relay_ = relay; }
  // An event of another node, as this hub's relay published it there.
  void DeliverRemote(std::string_view event);

 private:
  using UserKey = std::pair<std::string, std::string>;  // (app id, user id or channel name)
  struct Session {
    std::string appId;
    std::string userId;
    std::shared_ptr<ChatSink> sink;
    std::set<std::string> channels;
    std::set<std::string> friends;
    int status = 0;
    std::string statusMessage;
    double tokens = 0;
    int64_t lastMs = 0;
  };

  bool TakeToken(Session& s, int64_t steadyMs);
  void SendError(Session& s, int code, const std::string& message);
  void Drop(SessionId id, bool announceOffline);
  void AnnounceStatus(const Session& s);
  int VisibleStatus(const Session& s) const;
  void HandleOp(SessionId id, Session& s, int op, const nlohmann::json& frame);

  // Sends `frame` to the local sessions watching `user` of `appId`.
  void SendToWatchers(const std::string& appId, const std::string& user, const std::string& frame);

  ChatLimits limits_;
  std::atomic<ChatRelay*> relay_{nullptr};
  mutable std::mutex mutex_;
  SessionId nextId_ = 1;
  std::map<SessionId, Session> sessions_;
  std::map<UserKey, SessionId> byUser_;
  std::map<UserKey, std::set<SessionId>> channelMembers_;
  std::map<UserKey, std::set<SessionId>> watchers_;  // user -> sessions that registered it as a friend
};

}  // namespace ruvo::chat
