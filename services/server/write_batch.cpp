#include "services/server/write_batch.h"

#include <boost/asio/post.hpp>

namespace ruvo::services {

WriteBatch::WriteBatch(boost::asio::execution_context& context) : service(context) {}

void WriteBatch::Add(std::shared_ptr<BatchedWriter> writer, const boost::asio::any_io_executor& executor,
                     std::chrono::microseconds delay) {
  if (!timer_) timer_.emplace(executor);
  waiting_.push_back(std::move(writer));
  const auto due = std::chrono::steady_clock::now() + delay;
  if (!due_ || due < *due_) Arm(due);
}

void WriteBatch::AddFromAnyThread(std::shared_ptr<BatchedWriter> writer,
                                  const boost::asio::any_io_executor& executor,
                                  std::chrono::microseconds delay) {
  {
    std::lock_guard lock(handOverMutex_);
    handedOver_.push_back(std::move(writer));
    if (flushDue_ || startPosted_) return;
    startPosted_ = true;
  }
  boost::asio::post(executor, [this, executor, delay] { StartForHandedOver(executor, delay); });
}

void WriteBatch::StartForHandedOver(const boost::asio::any_io_executor& executor,
                                    std::chrono::microseconds delay) {
  {
    std::lock_guard lock(handOverMutex_);
    startPosted_ = false;
  }
  // A batch armed meanwhile (by this thread's own traffic) takes the handed-over writers as well.
  if (due_) return;
  if (!timer_) timer_.emplace(executor);
  Arm(std::chrono::steady_clock::now() + delay);
}

void WriteBatch::Arm(std::chrono::steady_clock::time_point due) {
  due_ = due;
  {
    std::lock_guard lock(handOverMutex_);
    flushDue_ = true;
  }
  // A wait already running is cancelled by the new expiry; its handler sees the abort and does nothing.
  timer_->expires_at(due);
  timer_->async_wait([this](const boost::system::error_code& ec) {
    if (ec) return;
    due_.reset();
    FlushAll();
  });
}

void WriteBatch::FlushAll() {
  flushing_.swap(waiting_);
  {
    // From here on a writer handed over waits for the next batch, which it starts if none is due.
    std::lock_guard lock(handOverMutex_);
    flushDue_ = false;
    flushing_.insert(flushing_.end(), std::make_move_iterator(handedOver_.begin()),
                     std::make_move_iterator(handedOver_.end()));
    handedOver_.clear();
  }
  // A flush may add its writer again (its write could not start); that joins the next batch.
  for (auto& writer : flushing_)
    writer->FlushBatched();
  flushing_.clear();
}

void WriteBatch::shutdown() {
  // The context is going: its handlers are destroyed without running, and the writers with them.
  waiting_.clear();
  flushing_.clear();
  {
    std::lock_guard lock(handOverMutex_);
    handedOver_.clear();
  }
  timer_.reset();
  due_.reset();
}

}  // namespace ruvo::services
