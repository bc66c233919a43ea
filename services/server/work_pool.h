// Threads for handlers that block (on a database, a disk, a lock held by another process), so the I/O
// threads go on serving every other connection meanwhile. Jobs run in the order they were posted, as many
// at once as there are threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ruvo::services {

class WorkPool {
 public:
  // `nice` above 0 lowers the threads' scheduling priority (Linux nice values are per thread), so that
  // under full load the I/O threads (rooms, chat, /healthz) get the CPU first.
  explicit WorkPool(int threads, int nice = 0);
  ~WorkPool();  // Stop()
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Thread-safe. After Stop() the job is dropped.
  void Post(std::function<void()> job);
  // Runs every job posted so far, then joins the threads. Idempotent.
  void Stop();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  const int size_;
  const int nice_;
  std::vector<std::thread> threads_;
};

}  // namespace ruvo::services
