// Internal to the room service: what one player or one address may still do, counted across all its
// connections. Not thread-safe; RoomCore keeps these under its own lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ruvo::room {

using LimitClock = std::chrono::steady_clock;

// A budget of `perMinute` events per key: a full bucket allows that many at once, then it refills evenly
// over the minute. 0 per minute allows nothing. Keys whose bucket is full again are forgotten, so an
// attacker who makes up many keys costs memory only while it keeps using them.
class KeyedBudget {
 public:
  explicit KeyedBudget(int perMinute) : perMinute_(perMinute) {}

  // Whether one event would be allowed now, without taking it.
  bool Allows(const std::string& key, LimitClock::time_point now);
  // Takes one event; false (taking nothing) when the budget is spent.
  bool Take(const std::string& key, LimitClock::time_point now);

  size_t KeysHeld() const { return buckets_.size(); }

 private:
  struct Bucket {
    double tokens;
    LimitClock::time_point last;
  };
  double Refilled(const Bucket& bucket, LimitClock::time_point now) const;
  void ForgetFull(LimitClock::time_point now);

  int perMinute_;
  std::unordered_map<std::string, Bucket> buckets_;
  size_t nextSweep_ = 1024;
};

// How many live things (rooms) each key holds.
class KeyedCount {
 public:
  size_t Of(const std::string& key) const {
    auto it = counts_.find(key);
    return it == counts_.end() ? 0 : it->second;
  }
  void Add(const std::string& key) { ++counts_[key]; }
  void Remove(const std::string& key) {
    auto it = counts_.find(key);
    if (it != counts_.end() && --it->second == 0) counts_.erase(it);
  }
  void Clear() { counts_.clear(); }

 private:
  std::unordered_map<std::string, size_t> counts_;
};

// The key under which a peer's address is counted, from "ip:port": the IPv4 address, or the /64 prefix of
// an IPv6 address (one subscriber usually holds a whole /64). Empty when the text is not an address.
// `loopback` tells whether the peer is this machine.
std::string AddressKey(std::string_view remote, bool* loopback);

}  // namespace ruvo::room
