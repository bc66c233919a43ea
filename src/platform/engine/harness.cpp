/*
 * Drives the engine frame by frame and measures progress in unscaled time, so the time scale does
 * not change how long a run lasts.
 */
#include "platform/engine/harness.h"

#include <cmath>

namespace ruvo::engine {

Harness::Harness(EngineOptions options) : engine_(std::move(options)) {}

void Harness::Advance(double seconds) {
  VirtualFrameClock* clock = engine_.Virtual();
  if (!clock) return;
  const double target = engine_.Time().unscaledTime + seconds;
  const double step = clock->Step();
  // Frames of one step; the last one ends exactly on the target.
  while (engine_.Time().unscaledTime < target - 1e-9) {
    const double left = target - engine_.Time().unscaledTime;
    // With a step of 1/60, Advance(0.04) runs two full frames and one of about 0.0067; the
    // tolerance keeps rounding from adding a sliver frame.
    clock->SetNextDelta(left <= step + 1e-9 ? left : step);
    engine_.RunFrame();
  }
}

void Harness::Frames(int count) {
  for (int i = 0; i < count; ++i) engine_.RunFrame();
}

bool Harness::RunUntil(const std::function<bool()>& pred, double maxSeconds) {
  const double end = engine_.Time().unscaledTime + maxSeconds;
  // The condition is tested before the first frame and once more after the last, ahead of the time
  // limit.
  while (!pred()) {
    if (engine_.Time().unscaledTime >= end) return false;
    engine_.RunFrame();
  }
  return true;
}

}  // namespace ruvo::engine
