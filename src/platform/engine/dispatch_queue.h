// The main-thread dispatch queue: I/O threads post work, the frame loop drains it on the main thread,
// so every callback of a network client runs on the main thread, in the order it was posted.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace ruvo::engine {

class DispatchQueue {
 public:
  // Thread-safe. The task runs on the next Drain(), after every task posted before it.
  void Post(std::function<void()> task);

  // Main thread only. Runs everything posted before the call; tasks posted while draining wait for the
  // next drain, so a task that posts again cannot starve the frame. Returns how many tasks ran.
  size_t Drain();

  // Thread-safe snapshot, for tests and diagnostics.
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;
};

}  // namespace ruvo::engine
