/*
 * Gathers tasks under a mutex and runs them outside it by swapping two vectors.
 */
#include "platform/engine/dispatch_queue.h"

namespace ruvo::engine {

void DispatchQueue::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(task));
}

size_t DispatchQueue::Drain() {
  {
    std::lock_guard lock(mutex_);
    running_.swap(pending_);
  }
  const size_t count = running_.size();
  // The lock is released by now, so a task can call Post without deadlocking.
  for (auto& task : running_) {
    if (task) task();
  }
  running_.clear();
  return count;
}

size_t DispatchQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace ruvo::engine
