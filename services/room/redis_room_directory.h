// The room directory of a cluster on one Redis (room_directory.h; the keys and scripts are in
// redis_room_scripts.h). A thread renews this node's lease every `refresh` and, on every node, forgets
// the rooms of nodes whose lease ran out, so a node that dies takes its rooms out of the directory within
// `lease` plus one refresh.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "services/cluster/redis_client.h"
#include "services/room/room_directory.h"

namespace ruvo::room {

struct RedisDirectoryOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 6379;
  std::string node;  // this node's address for clients, "HOST:PORT"
  // Long enough that a node stalled by a loaded machine keeps its rooms; a lapse is mended at the next
  // renewal (the node reinstates its rooms).
  std::chrono::milliseconds lease{5'000};
  std::chrono::milliseconds refresh{1'000};
  // How long a seat matchmaking found on another node waits for its player.
  std::chrono::milliseconds seatHold{10'000};
};

class RedisRoomDirectory : public RoomDirectory {
 public:
  explicit RedisRoomDirectory(RedisDirectoryOptions options);
  // Forgets this node's rooms and lease.
  ~RedisRoomDirectory() override;

  // Forgets what an earlier run of this node left, takes the lease and starts its renewal. False when
  // Redis cannot be reached.
  bool Start(std::string* whyNot);

  const std::string& Node() const override { return options_.node; }
  DirectoryResult Register(const DirectoryEntry& entry, const std::string& creator) override;
  DirectoryResult Locate(const std::string& space, const std::string& name, std::string* node) override;
  DirectoryResult Claim(const std::string& space, const std::string& name,
                        const std::string& player) override;
  void Release(const std::string& space, const std::string& name, const std::string& player) override;
  void Update(const DirectoryEntry& entry) override;
  void Remove(const std::string& space, const std::string& name) override;
  Placement Place(const std::string& space, const std::string& player, int32_t maxPlayers,
                  const wire::Properties& expected, const DirectoryEntry* create) override;
  std::optional<std::vector<wire::RoomListing>> List(const std::string& space) override;
  void Reinstate(const DirectoryEntry& entry, const std::vector<std::string>& players) override;
  void SetLeaseLostHandler(std::function<void()> handler) override;

 private:
  std::optional<cluster::RedisReply> Run(const char* script, const std::vector<std::string>& args);
  void Heartbeats();

  RedisDirectoryOptions options_;
  cluster::RedisConnection redis_;      // the room service's calls
  cluster::RedisConnection heartbeat_;  // the renewal thread's, so a slow call never delays a lease
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::function<void()> leaseLost_;  // under mutex_
  std::thread thread_;
};

// The room's id in the directory: unambiguous for any namespace and name.
std::string DirectoryId(const std::string& space, const std::string& name);
// A lobby property's value as the directory compares it (the same bytes for equal values).
std::string DirectoryValue(const std::string& key, const wire::Value& value);

}  // namespace ruvo::room
