// Internal to the server: the open connections, so Stop() can close them and wait for them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace ruvo::services {

class TrackedConnection {
 public:
  virtual ~TrackedConnection() = default;
  // Asks the connection to close politely; thread-safe.
  virtual void Shutdown() = 0;
  // I/O threads are stopped: run the handler's end now, on the caller's thread.
  virtual void Abandon() = 0;
};

class ConnectionRegistry {
 public:
  uint64_t Add(std::weak_ptr<TrackedConnection> connection) {
    std::lock_guard lock(mutex_);
    const uint64_t id = ++lastId_;
    open_[id] = std::move(connection);
    return id;
  }
  void Remove(uint64_t id) {
    std::lock_guard lock(mutex_);
    open_.erase(id);
    if (open_.empty()) empty_.notify_all();
  }
  uint64_t NextId() {
    std::lock_guard lock(mutex_);
    return ++lastId_;
  }
  template <typename Fn>
  void ForEach(Fn fn) {
    std::map<uint64_t, std::weak_ptr<TrackedConnection>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = open_;
    }
    for (auto& [id, weak] : copy) {
      if (auto connection = weak.lock()) fn(*connection);
    }
  }
  template <typename Duration>
  bool WaitEmpty(Duration timeout) {
    std::unique_lock lock(mutex_);
    return empty_.wait_for(lock, timeout, [&] { return open_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable empty_;
  std::map<uint64_t, std::weak_ptr<TrackedConnection>> open_;
  uint64_t lastId_ = 0;
};

}  // namespace ruvo::services
