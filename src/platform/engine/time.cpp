/*
 * Supplies the seconds each frame lasts, measured on the steady clock or set by hand.
 */
#include "platform/engine/time.h"

#include <algorithm>
#include <utility>

namespace ruvo::engine {

double RealFrameClock::NextDelta() {
  const auto now = std::chrono::steady_clock::now();
  if (first_) {
    first_ = false;
    last_ = now;
    return 0;
  }
  const double delta = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return std::clamp(delta, 0.0, maxDelta_);
}

double VirtualFrameClock::NextDelta() {
  // A negative next_ means no override, so an override of 0 still counts, once.
  if (next_ >= 0) return std::exchange(next_, -1);
  return step_;
}

}  // namespace ruvo::engine
