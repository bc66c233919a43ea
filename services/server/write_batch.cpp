#include "services/server/write_batch.h"

namespace ruvo::services {

WriteBatch::WriteBatch(boost::asio::execution_context& context) : service(context) {}

void WriteBatch::Add(std::shared_ptr<BatchedWriter> writer, const boost::asio::any_io_executor& executor,
                     std::chrono::microseconds delay) {
  if (!timer_) timer_.emplace(executor);
  waiting_.push_back(std::move(writer));
  const auto due = std::chrono::steady_clock::now() + delay;
  if (!due_ || due < *due_) Arm(due);
}

void WriteBatch::Arm(std::chrono::steady_clock::time_point due) {
  due_ = due;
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
  // A flush may add its writer again (its write could not start); that joins the next batch.
  for (auto& writer : flushing_)
    writer->FlushBatched();
  flushing_.clear();
}

void WriteBatch::shutdown() {
  // The context is going: its handlers are destroyed without running, and the writers with them.
  waiting_.clear();
  flushing_.clear();
  timer_.reset();
  due_.reset();
}

}  // namespace ruvo::services
