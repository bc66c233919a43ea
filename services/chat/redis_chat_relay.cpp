/*
 * Carries chat events and presence between cluster nodes through Redis, on two threads and three
 * connections. Publish and StorePresence append a Redis command to one shared queue, which the
 * publisher thread empties in order, so their callers do not wait for the network. The listener
 * thread holds a subscription of its own, strips the origin from each message and hands the other
 * nodes' events to the deliver callback. LookUp runs on the caller's thread and blocks for its
 * replies. One mutex guards the queue, the stop flag and the listener's socket state.
 */
#include "services/chat/redis_chat_relay.h"

#include <hiredis/hiredis.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>
#include <set>

namespace ruvo::chat {

using nlohmann::json;

namespace {

constexpr const char* kChannel = "ruvo:chat";

std::string PresenceKey(const std::string& appId) {
  return "ruvo:presence:" + appId;
}

// MessagePack bytes may include zeros, so the string is built from the byte range and keeps its
// length.
std::string PresenceValue(const json& value) {
  auto bytes = json::to_msgpack(value);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Each connection runs one command at a time under its own mutex. With two of them, a slow LookUp
// does not hold up the publisher thread.
RedisChatRelay::RedisChatRelay(std::string host, uint16_t port, std::string node,
                               std::function<void(const std::string&)> deliver)
    : host_(std::move(host)),
      port_(port),
      node_(std::move(node)),
      deliver_(std::move(deliver)),
      publisher_(host_, port_),
      lookups_(host_, port_) {}

RedisChatRelay::~RedisChatRelay() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // The listener can sit in a read that has no time limit, and shutting the socket down makes
    // that read fail. The descriptor is not closed here, because the listener's context still owns
    // it.
    if (listenerFd_ >= 0) ::shutdown(listenerFd_, SHUT_RDWR);
  }
  wake_.notify_all();
  retry_.notify_all();
  if (publisherThread_.joinable()) publisherThread_.join();
  if (listenerThread_.joinable()) listenerThread_.join();
}

// The threads start before the wait because the listener does the subscribing. After a false
// return they keep running and retrying until the destructor joins them.
bool RedisChatRelay::Start(std::string* whyNot) {
  publisherThread_ = std::thread([this] { Publishing(); });
  listenerThread_ = std::thread([this] { Listening(); });
  std::unique_lock lock(mutex_);
  if (!subscribed_.wait_for(lock, std::chrono::seconds(5), [this] { return isSubscribed_; })) {
    *whyNot = "the chat relay could not subscribe on Redis at " + host_ + ":" + std::to_string(port_);
    return false;
  }
  spdlog::info("chat relay on redis {}:{}, this node is {}", host_, port_, node_);
  return true;
}

void RedisChatRelay::Publish(std::string event) {
  // The origin rides in front of the event, so a node passes over its own.
  std::vector<std::string> command = {"PUBLISH", kChannel, node_ + '\n' + event};
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(command));
  }
  wake_.notify_one();
}

void RedisChatRelay::StorePresence(const std::string& appId, const std::string& userId,
                                   const Presence& presence) {
  std::vector<std::string> command;
  if (presence.status == 0) {
    command = {"HDEL", PresenceKey(appId), userId};
  } else {
    command = {"HSET", PresenceKey(appId), userId,
               PresenceValue({{"n", node_}, {"s", presence.status}, {"m", presence.message}})};
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(command));
  }
  wake_.notify_one();
}

std::map<std::string, Presence> RedisChatRelay::LookUp(const std::string& appId,
                                                       const std::vector<std::string>& userIds) {
  std::map<std::string, Presence> found;
  if (userIds.empty()) return found;
  std::vector<std::string> command = {"HMGET", PresenceKey(appId)};
  command.insert(command.end(), userIds.begin(), userIds.end());
  auto reply = lookups_.Command(command);
  if (!reply || reply->kind != cluster::RedisReply::Kind::kArray) return found;
  std::map<std::string, std::pair<std::string, Presence>> byUser;  // user -> (node, presence)
  std::set<std::string> nodes;
  // HMGET answers in the order of the fields asked for, so item i belongs to userIds[i]. A user
  // without an entry comes back as nil and is skipped.
  for (size_t i = 0; i < reply->items.size() && i < userIds.size(); ++i) {
    if (reply->items[i].kind != cluster::RedisReply::Kind::kString) continue;
    // The two flags demand that all bytes are consumed and turn exceptions off; broken bytes give
    // a discarded value, which the is_object test rejects.
    const json entry = json::from_msgpack(reply->items[i].text, true, false);
    if (!entry.is_object() || !entry.contains("n") || !entry["n"].is_string() || !entry.contains("s") ||
        !entry["s"].is_number_integer()) {
      continue;
    }
    Presence presence{entry["s"].get<int>(), entry.value("m", std::string())};
    byUser[userIds[i]] = {entry["n"].get<std::string>(), presence};
    nodes.insert(entry["n"].get<std::string>());
  }
  // A dead node's users are offline, whatever their entries say.
  std::set<std::string> live;
  // Asking per distinct node keeps this short: fifty friends on two nodes cost two EXISTS calls. A
  // call that fails leaves the node out of `live`, so its users count as offline.
  for (const auto& node : nodes) {
    auto exists = lookups_.Command({"EXISTS", "ruvo:node:" + node});
    if (exists && exists->integer == 1) live.insert(node);
  }
  for (auto& [user, entry] : byUser) {
    if (live.count(entry.first)) found[user] = std::move(entry.second);
  }
  return found;
}

void RedisChatRelay::Publishing() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything went out
    auto command = std::move(queue_.front());
    queue_.pop_front();
    // The lock is open during the round trip so that callers can go on queueing. Order still
    // holds, since this one thread does all the sending. A command that fails is already off the
    // queue and is not sent again.
    lock.unlock();
    if (!publisher_.Command(command)) spdlog::warn("chat relay: an event could not be handed to Redis");
    lock.lock();
  }
}

void RedisChatRelay::Listening() {
  // The newline belongs to the prefix: node "a" skips "a\nhello" as its own, but still delivers
  // "hello" from "ab\nhello", which a bare "a" would match too.
  const std::string prefix = node_ + '\n';
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    timeval connectLimit{2, 0};
    redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, connectLimit);
    auto* reply = context && !context->err
                      ? static_cast<redisReply*>(redisCommand(context, "SUBSCRIBE %s", kChannel))
                      : nullptr;
    if (reply) {
      freeReplyObject(reply);
      std::lock_guard lock(mutex_);
      listenerFd_ = context->fd;
      isSubscribed_ = true;
      // The destructor may have run its shutdown while listenerFd_ was still -1. Both sides work
      // under the mutex, so either it sees the descriptor or this line sees the stop flag.
      if (stopping_) ::shutdown(listenerFd_, SHUT_RDWR);
    }
    subscribed_.notify_all();
    while (reply) {
      void* next = nullptr;
      if (redisGetReply(context, &next) != REDIS_OK || !next) break;
      auto* message = static_cast<redisReply*>(next);
      if (message->type == REDIS_REPLY_ARRAY && message->elements == 3 &&
          message->element[2]->type == REDIS_REPLY_STRING) {
        std::string payload(message->element[2]->str, message->element[2]->len);
        const auto newline = payload.find('\n');
        if (newline != std::string::npos && payload.compare(0, prefix.size(), prefix) != 0)
          deliver_(payload.substr(newline + 1));
      }
      freeReplyObject(message);
    }
    {
      std::lock_guard lock(mutex_);
      // Cleared before redisFree closes the socket; otherwise the destructor could shut down a
      // descriptor number that was already reused.
      listenerFd_ = -1;
      isSubscribed_ = false;
    }
    if (context) redisFree(context);
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    spdlog::warn("chat relay: the subscription on Redis {}:{} ended; subscribing again", host_, port_);
    retry_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; });
  }
}

}  // namespace ruvo::chat
