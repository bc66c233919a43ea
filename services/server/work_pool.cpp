/*
 * Runs posted jobs on threads that share one queue under one mutex. Post queues a job and wakes
 * one thread, Run takes the oldest job and executes it with the mutex released, and Stop raises a
 * flag that lets the threads empty the queue before they exit.
 */
#include "services/server/work_pool.h"

#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace ruvo::services {

WorkPool::WorkPool(int threads, int nice) : size_(std::max(1, threads)), nice_(nice) {}

WorkPool::~WorkPool() {
  Stop();
}

void WorkPool::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    // Threads start with the first job: most servers (a client's, a test's) never post one.
    if (threads_.empty()) {
      for (int i = 0; i < size_; ++i)
        threads_.emplace_back([this] { Run(); });
    }
  }
  wake_.notify_one();
}

void WorkPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void WorkPool::Run() {
  if (nice_ > 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice_);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // With an empty queue the wait ends only when stopping, so jobs still queued at Stop() run
      // first.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    try {
      job();
    } catch (const std::exception& e) {
      spdlog::error("blocking job failed: {}", e.what());
    }
  }
}

}  // namespace ruvo::services
