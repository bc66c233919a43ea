// What the chat service of one node shares with the other nodes of a cluster (redis_chat_relay.h): the
// channel lines, private messages and status changes of its users, and their presence for a friend list
// filled on another node. Without a relay the service serves its own connections only.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ruvo::chat {

struct Presence {
  int status = 0;
  std::string message;
};

class ChatRelay {
 public:
  virtual ~ChatRelay() = default;
  // Hands an event of this node's users to the others, in call order. Queues; never blocks.
  virtual void Publish(std::string event) = 0;
  // The visible status of a user of this node changed (offline removes it). Queued in order with Publish.
  virtual void StorePresence(const std::string& appId, const std::string& userId,
                             const Presence& presence) = 0;
  // The users of `userIds` that are online on a live node, with their status. Blocks for a round trip.
  virtual std::map<std::string, Presence> LookUp(const std::string& appId,
                                                 const std::vector<std::string>& userIds) = 0;
};

}  // namespace ruvo::chat
