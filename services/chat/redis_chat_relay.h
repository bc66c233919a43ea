// The chat relay of a cluster on Redis pub/sub. Every node publishes its events on one Redis channel and
// hears everyone's; Redis delivers one publisher's messages in order, so the events of one node reach
// every other node in the order they happened. Presence lives in a hash per app id, each entry naming
// its node, and counts only while that node's lease (kept by the room directory) lives.
//
// A node that loses its subscription (Redis restarting) resubscribes; events published meanwhile are
// not replayed, as with a chat connection that dropped.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "services/chat/chat_relay.h"
#include "services/cluster/redis_client.h"

namespace ruvo::chat {

class RedisChatRelay : public ChatRelay {
 public:
  // `deliver` gets the events of other nodes, one at a time, on the relay's thread.
  RedisChatRelay(std::string host, uint16_t port, std::string node,
                 std::function<void(const std::string& event)> deliver);
  ~RedisChatRelay() override;

  // Subscribes (waiting until Redis confirmed it, at most a few seconds) and starts the threads.
  bool Start(std::string* whyNot);

  void Publish(std::string event) override;
  void StorePresence(const std::string& appId, const std::string& userId, const Presence& presence) override;
  std::map<std::string, Presence> LookUp(const std::string& appId,
                                         const std::vector<std::string>& userIds) override;

 private:
  void Publishing();
  void Listening();

  std::string host_;
  uint16_t port_;
  std::string node_;
  std::function<void(const std::string&)> deliver_;
  cluster::RedisConnection publisher_;
  cluster::RedisConnection lookups_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable subscribed_;
  std::condition_variable retry_;
  std::deque<std::vector<std::string>> queue_;  // commands, in order
  bool stopping_ = false;
  bool isSubscribed_ = false;
  int listenerFd_ = -1;  // shut down to wake the listener when stopping
  std::thread publisherThread_;
  std::thread listenerThread_;
};

}  // namespace ruvo::chat
