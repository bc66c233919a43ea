/*
 * Keeps one node's chat sessions and routes frames between them. Receive checks a MessagePack
 * frame's size, shape and rate, then HandleOp updates the session and answers through the sinks.
 * Connect, Disconnect, Receive and DeliverRemote take mutex_; helpers such as Drop and
 * AnnounceStatus run with it already held. Channels and friends are stored twice, in the session
 * and in the reverse maps channelMembers_ and watchers_, and both sides must change together. With
 * a relay set, events also go out through it, and DeliverRemote turns incoming ones into frames
 * for local sessions.
 */
#include "services/chat/chat_hub.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <vector>

#include "platform/wire/chat_protocol.h"

namespace ruvo::chat {
namespace wire = ruvo::wire::chat;
using nlohmann::json;

namespace {

// Copied by iterators because the bytes are binary and may contain zeros.
std::string Encode(const json& frame) {
  auto bytes = json::to_msgpack(frame);
  return std::string(bytes.begin(), bytes.end());
}

// A list of names from `frame[field]`; nullopt when it is missing or not a list of short strings.
std::optional<std::vector<std::string>> Names(const json& frame, const char* field, size_t maxCount,
                                              size_t maxBytes) {
  auto it = frame.find(field);
  if (it == frame.end() || !it->is_array() || it->size() > maxCount) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& v : *it) {
    // One bad name refuses the whole list, so an op never runs on part of it. An empty list is
    // valid, and lengths are counted in bytes, not characters.
    if (!v.is_string() || v.get_ref<const std::string&>().empty() ||
        v.get_ref<const std::string&>().size() > maxBytes)
      return std::nullopt;
    names.push_back(v.get<std::string>());
  }
  return names;
}

// Callers allow empty text for messages but not for channel names or recipients.
std::optional<std::string> Text(const json& frame, const char* field, size_t maxBytes, bool allowEmpty) {
  auto it = frame.find(field);
  if (it == frame.end() || !it->is_string()) return std::nullopt;
  const auto& s = it->get_ref<const std::string&>();
  if (s.size() > maxBytes || (!allowEmpty && s.empty())) return std::nullopt;
  return s;
}

}  // namespace

// Allows one session per app and user, and the newcomer wins: the older session is told why,
// closed and dropped before the new one is registered.
ChatHub::SessionId ChatHub::Connect(const std::string& appId, const std::string& userId,
                                    std::shared_ptr<ChatSink> sink, int64_t steadyMs) {
  std::lock_guard lock(mutex_);
  if (auto old = byUser_.find({appId, userId}); old != byUser_.end()) {
    Session& previous = sessions_.at(old->second);
    SendError(previous, wire::kReplaced, "the same user connected again");
    previous.sink->Close();
    // No offline notice, because the new session announces the same user as online a moment later.
    // The error and the close must come first, as Drop destroys the session that `previous` refers
    // to.
    Drop(old->second, false);
  }
  // Ids are not reused, so a late close of a replaced connection cannot hit its successor.
  const SessionId id = nextId_++;
  Session& s = sessions_[id];
  s.appId = appId;
  s.userId = userId;
  s.sink = std::move(sink);
  s.status = wire::kOnline;
  // A new session starts with a full bucket and may send its whole burst at once.
  s.tokens = limits_.frameBurst;
  s.lastMs = steadyMs;
  byUser_[{appId, userId}] = id;
  s.sink->Send(Encode({{"op", wire::kWelcome}, {"userId", userId}}));
  AnnounceStatus(s);
  return id;
}

// Does nothing for a session that was already replaced or dropped by Receive, so watchers get no
// second offline notice.
void ChatHub::Disconnect(SessionId session) {
  std::lock_guard lock(mutex_);
  Drop(session, true);
}

size_t ChatHub::SessionCount() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

// Removes a session from every map. References to it, and to its members, are invalid afterwards,
// so callers must return or stop using them.
void ChatHub::Drop(SessionId id, bool announceOffline) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = it->second;
  for (const auto& channel : s.channels) {
    auto members = channelMembers_.find({s.appId, channel});
    if (members == channelMembers_.end()) continue;
    members->second.erase(id);
    // Sets left empty are erased, here and for watchers, so the maps do not keep keys for channels
    // and users nobody follows.
    if (members->second.empty()) channelMembers_.erase(members);
  }
  for (const auto& user : s.friends) {
    auto w = watchers_.find({s.appId, user});
    if (w == watchers_.end()) continue;
    w->second.erase(id);
    if (w->second.empty()) watchers_.erase(w);
  }
  // Announced while the session still exists, since AnnounceStatus reads its app, user and
  // message.
  if (announceOffline) {
    s.status = wire::kOffline;
    AnnounceStatus(s);
  }
  auto owner = byUser_.find({s.appId, s.userId});
  // Erased only if the entry still points at this session; another session's entry must stay.
  if (owner != byUser_.end() && owner->second == id) byUser_.erase(owner);
  sessions_.erase(it);
}

// Others see an invisible user as offline. Every status sent out goes through here, so the real
// value stays in the session.
int ChatHub::VisibleStatus(const Session& s) const {
  return s.status == wire::kInvisible ? static_cast<int>(wire::kOffline) : s.status;
}

static json StatusFrame(const std::string& user, int status, const std::string& message) {
  return {{"op", wire::kStatusUpdate},
          {"user", user},
          {"status", status},
          {"gotMessage", !message.empty()},
          {"message", message}};
}

void ChatHub::SendToWatchers(const std::string& appId, const std::string& user, const std::string& frame) {
  auto w = watchers_.find({appId, user});
  if (w == watchers_.end()) return;
  for (SessionId watcher : w->second) {
    auto it = sessions_.find(watcher);
    if (it != sessions_.end()) it->second.sink->Send(frame);
  }
}

void ChatHub::AnnounceStatus(const Session& s) {
  const int status = VisibleStatus(s);
  // The pointer is read once into a local, so the test and both calls use the same relay. Presence
  // is stored for later lookups and the event is published for sessions connected now.
  if (ChatRelay* relay = relay_) {
    relay->StorePresence(s.appId, s.userId, Presence{status, s.statusMessage});
    relay->Publish(Encode(
        {{"k", "s"}, {"a", s.appId}, {"user", s.userId}, {"status", status}, {"message", s.statusMessage}}));
  }
  SendToWatchers(s.appId, s.userId, Encode(StatusFrame(s.userId, status, s.statusMessage)));
}

void ChatHub::DeliverRemote(std::string_view event) {
  // Exceptions are off and trailing bytes count as an error, so a malformed event becomes a value
  // that fails the object test below. Decoding runs before the lock is taken.
  const json e = json::from_msgpack(event.begin(), event.end(), true, false);
  if (!e.is_object() || !e.contains("k") || !e["k"].is_string() || !e.contains("a") || !e["a"].is_string())
    return;
  const std::string kind = e["k"].get<std::string>();
  const std::string appId = e["a"].get<std::string>();
  // A missing or non-text field reads as empty text instead of rejecting the event.
  auto text = [&](const char* field) {
    return e.contains(field) && e[field].is_string() ? e[field].get<std::string>() : "";
  };
  std::lock_guard lock(mutex_);
  if (kind == "c") {
    auto members = channelMembers_.find({appId, text("channel")});
    if (members == channelMembers_.end()) return;
    const std::string out = Encode({{"op", wire::kChannelMessage},
                                    {"channel", text("channel")},
                                    {"sender", text("sender")},
                                    {"message", text("message")}});
    // `at` relies on Drop having removed dead sessions from channelMembers_; a stale id would
    // throw here.
    for (SessionId member : members->second)
      sessions_.at(member).sink->Send(out);
  } else if (kind == "p") {
    auto r = byUser_.find({appId, text("to")});
    if (r == byUser_.end()) return;
    sessions_.at(r->second).sink->Send(Encode({{"op", wire::kPrivateMessage},
                                               {"sender", text("sender")},
                                               {"to", text("to")},
                                               {"message", text("message")}}));
  } else if (kind == "s" && e.contains("status") && e["status"].is_number_integer()) {
    const std::string user = text("user");
    // A user this node holds speaks for itself here.
    if (byUser_.count({appId, user})) return;
    SendToWatchers(appId, user, Encode(StatusFrame(user, e["status"].get<int>(), text("message"))));
  }
}

// A token bucket: time adds tokens up to the burst, and each frame costs one. At 10 frames per
// second, 250 ms add 2.5 tokens. A time that has not advanced adds nothing.
bool ChatHub::TakeToken(Session& s, int64_t steadyMs) {
  if (steadyMs > s.lastMs) {
    s.tokens =
        std::min(limits_.frameBurst, s.tokens + (steadyMs - s.lastMs) / 1000.0 * limits_.framesPerSecond);
    s.lastMs = steadyMs;
  }
  if (s.tokens < 1.0) return false;
  s.tokens -= 1.0;
  return true;
}

void ChatHub::SendError(Session& s, int code, const std::string& message) {
  s.sink->Send(Encode({{"op", wire::kError}, {"code", code}, {"message", message}}));
}

void ChatHub::Receive(SessionId id, std::string_view frame, int64_t steadyMs) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = it->second;
  if (frame.size() > limits_.maxFrameBytes) {
    SendError(s, wire::kFrameTooLarge,
              "frames are limited to " + std::to_string(limits_.maxFrameBytes) + " bytes");
    s.sink->Close();
    // The reference `s` is dead after this call, hence the immediate return.
    Drop(id, true);
    return;
  }
  json decoded = json::from_msgpack(frame.begin(), frame.end(), true, false);
  auto op = decoded.is_object() ? decoded.find("op") : decoded.end();
  if (!decoded.is_object() || op == decoded.end() || !op->is_number_integer()) {
    SendError(s, wire::kBadFrame, "a frame must be a MessagePack map with an integer op");
    s.sink->Close();
    Drop(id, true);
    return;
  }
  // Comes after the shape check, so a malformed frame ends the session while a frame over the rate
  // is only dropped, with an error, and the connection stays open.
  if (!TakeToken(s, steadyMs)) {
    SendError(s, wire::kRateLimited, "too many frames: this one was dropped");
    return;
  }
  HandleOp(id, s, op->get<int>(), decoded);
}

// Runs with mutex_ held and the frame already known to be a map. Invalid arguments are answered
// with an error and leave the session connected and unchanged.
void ChatHub::HandleOp(SessionId id, Session& s, int op, const json& frame) {
  auto invalid = [&](const char* what) { SendError(s, wire::kInvalidArgument, what); };
  switch (op) {
    case wire::kSubscribe: {
      auto channels = Names(frame, "channels", limits_.maxChannels, limits_.maxNameBytes);
      if (!channels) return invalid("subscribe needs channels: a list of channel names");
      json results = json::array();
      for (const auto& c : *channels) {
        // A channel already joined always fits, so repeating a subscription succeeds even at the
        // limit. With a limit of 100 and 99 joined, two new names give the results true and false.
        const bool fits = s.channels.count(c) || s.channels.size() < limits_.maxChannels;
        if (fits) {
          s.channels.insert(c);
          channelMembers_[{s.appId, c}].insert(id);
        }
        results.push_back(fits);
      }
      s.sink->Send(Encode({{"op", wire::kSubscribed}, {"channels", *channels}, {"results", results}}));
      // Names that fit stay subscribed; a single error after the reply covers all that did not.
      if (std::find(results.begin(), results.end(), false) != results.end())
        SendError(s, wire::kTooManyChannels, "at most " + std::to_string(limits_.maxChannels) + " channels");
      return;
    }
    case wire::kUnsubscribe: {
      auto channels = Names(frame, "channels", limits_.maxChannels, limits_.maxNameBytes);
      if (!channels) return invalid("unsubscribe needs channels: a list of channel names");
      for (const auto& c : *channels) {
        // Leaving a channel that was not joined changes nothing and is still confirmed.
        s.channels.erase(c);
        auto members = channelMembers_.find({s.appId, c});
        if (members == channelMembers_.end()) continue;
        members->second.erase(id);
        if (members->second.empty()) channelMembers_.erase(members);
      }
      s.sink->Send(Encode({{"op", wire::kUnsubscribed}, {"channels", *channels}}));
      return;
    }
    case wire::kPublish: {
      auto channel = Text(frame, "channel", limits_.maxNameBytes, false);
      auto message = Text(frame, "message", limits_.maxMessageBytes, true);
      if (!channel || !message) return invalid("publish needs channel and message (text)");
      if (!s.channels.count(*channel)) return invalid("publish only to a subscribed channel");
      const std::string out = Encode({{"op", wire::kChannelMessage},
                                      {"channel", *channel},
                                      {"sender", s.userId},
                                      {"message", *message}});
      // The sender is a member too, so it receives its own message this way. The subscription
      // check above guarantees that the entry exists.
      for (SessionId member : channelMembers_[{s.appId, *channel}])
        sessions_.at(member).sink->Send(out);
      if (ChatRelay* relay = relay_) {
        relay->Publish(Encode({{"k", "c"},
                               {"a", s.appId},
                               {"channel", *channel},
                               {"sender", s.userId},
                               {"message", *message}}));
      }
      return;
    }
    case wire::kSendPrivate: {
      auto to = Text(frame, "to", limits_.maxNameBytes, false);
      auto message = Text(frame, "message", limits_.maxMessageBytes, true);
      if (!to || !message) return invalid("a private message needs to and message (text)");
      // The sender field is the authenticated user, whatever the frame claims.
      const std::string out =
          Encode({{"op", wire::kPrivateMessage}, {"sender", s.userId}, {"to", *to}, {"message", *message}});
      if (auto r = byUser_.find({s.appId, *to}); r != byUser_.end()) {
        // A message to oneself is skipped here because the echo below already delivers it. The
        // relay is used only when the recipient has no session on this node.
        if (r->second != id) sessions_.at(r->second).sink->Send(out);
      } else if (ChatRelay* relay = relay_) {
        relay->Publish(
            Encode({{"k", "p"}, {"a", s.appId}, {"to", *to}, {"sender", s.userId}, {"message", *message}}));
      }
      s.sink->Send(out);  // the echo
      return;
    }
    case wire::kAddFriends: {
      auto users = Names(frame, "users", limits_.maxFriends, limits_.maxNameBytes);
      if (!users) return invalid("addFriends needs users: a list of user ids");
      std::vector<std::string> remote;  // friends another node may hold
      for (const auto& u : *users) {
        // Friends already listed do not count again. The first new one over the limit ends the
        // loop, but those added before it stay and are still looked up below.
        if (!s.friends.count(u) && s.friends.size() >= limits_.maxFriends) {
          SendError(s, wire::kTooManyFriends, "at most " + std::to_string(limits_.maxFriends) + " friends");
          break;
        }
        s.friends.insert(u);
        watchers_[{s.appId, u}].insert(id);
        // The current state of a friend already connected, so a client learns presence at once.
        if (auto f = byUser_.find({s.appId, u}); f != byUser_.end()) {
          const Session& other = sessions_.at(f->second);
          s.sink->Send(Encode(StatusFrame(u, VisibleStatus(other), other.statusMessage)));
        } else if (relay_.load()) {
          remote.push_back(u);
        }
      }
      // Friends without a local session are asked for in one lookup after the loop, not one call
      // each.
      if (ChatRelay* relay = relay_; relay && !remote.empty()) {
        for (const auto& [user, presence] : relay->LookUp(s.appId, remote))
          s.sink->Send(Encode(StatusFrame(user, presence.status, presence.message)));
      }
      return;
    }
    case wire::kRemoveFriends: {
      auto users = Names(frame, "users", limits_.maxFriends, limits_.maxNameBytes);
      if (!users) return invalid("removeFriends needs users: a list of user ids");
      for (const auto& u : *users) {
        s.friends.erase(u);
        auto w = watchers_.find({s.appId, u});
        if (w == watchers_.end()) continue;
        w->second.erase(id);
        if (w->second.empty()) watchers_.erase(w);
      }
      return;
    }
    case wire::kSetStatus: {
      auto status = frame.find("status");
      // Compared as 64-bit before the cast to int below, so a large number cannot wrap into a
      // valid status.
      if (status == frame.end() || !status->is_number_integer() || status->get<int64_t>() < wire::kOffline ||
          status->get<int64_t>() > wire::kPlaying)
        return invalid("setStatus needs status: 0 to 6");
      // Leaving out the message clears the previous one.
      std::string message;
      if (frame.contains("message")) {
        auto m = Text(frame, "message", limits_.maxMessageBytes, true);
        if (!m) return invalid("the status message must be text");
        message = *m;
      }
      s.status = status->get<int>();
      s.statusMessage = std::move(message);
      AnnounceStatus(s);
      return;
    }
    case wire::kPing:
      s.sink->Send(Encode({{"op", wire::kPong}}));
      return;
    // An unknown op costs a token and gets an error, but does not close the connection.
    default:
      invalid("unknown op");
      return;
  }
}

}  // namespace ruvo::chat
