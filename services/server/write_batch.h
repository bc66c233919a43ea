// Internal to the server: the connections of one I/O context whose next write waits a moment for more
// messages, so that what a burst of traffic sends to one peer leaves in one system call.
#pragma once

#include <boost/asio/execution_context.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ruvo::services {

class BatchedWriter {
 public:
  virtual ~BatchedWriter() = default;
  // Starts the write of what is queued; called on the writer's I/O thread when its wait is over.
  virtual void FlushBatched() = 0;
};

// One per I/O context (asio's service registry keeps it). Its batch is that context's one thread's; other
// threads only hand writers over to it.
class WriteBatch : public boost::asio::execution_context::service {
 public:
  using key_type = WriteBatch;
  static inline boost::asio::execution_context::id id;

  explicit WriteBatch(boost::asio::execution_context& context);

  // Has `writer` flushed `delay` from now, or sooner if the batch's flush is due sooner. Calls on the
  // context's thread only; the executor is that context's.
  void Add(std::shared_ptr<BatchedWriter> writer, const boost::asio::any_io_executor& executor,
           std::chrono::microseconds delay);
  // From any thread: has `writer`, whose messages were handed over to it, flushed with the batch that is
  // due, or else with one that starts now and lasts `delay`. Only in the second case is the context's
  // thread woken: under load a batch is nearly always due, and the relay between two I/O threads then
  // costs no wake-up of the receiver's thread per message.
  void AddFromAnyThread(std::shared_ptr<BatchedWriter> writer, const boost::asio::any_io_executor& executor,
                        std::chrono::microseconds delay);

 private:
  void shutdown() override;
  void Arm(std::chrono::steady_clock::time_point due);
  void StartForHandedOver(const boost::asio::any_io_executor& executor, std::chrono::microseconds delay);
  void FlushAll();

  std::optional<boost::asio::steady_timer> timer_;
  std::optional<std::chrono::steady_clock::time_point> due_;
  std::vector<std::shared_ptr<BatchedWriter>> waiting_;
  std::vector<std::shared_ptr<BatchedWriter>> flushing_;
  // Shared with the other threads.
  std::mutex handOverMutex_;
  std::vector<std::shared_ptr<BatchedWriter>> handedOver_;
  bool flushDue_ = false;     // a flush is armed and has not yet taken `handedOver_`
  bool startPosted_ = false;  // a batch for `handedOver_` is on its way to the context's thread
};

}  // namespace ruvo::services
