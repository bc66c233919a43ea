// Time as the game sees it, and the clocks that drive it: real in the app, virtual in tests. Nothing in
// game code reads the system clock; wall-clock "now" goes through an injectable WallClock.
#pragma once

#include <chrono>
#include <cstdint>

namespace ruvo::engine {

// What one frame knows of time. All values in seconds.
struct TimeState {
  double time = 0;                // scaled game time since start
  double unscaledTime = 0;        // real time since start
  double timeSinceLevelLoad = 0;  // scaled time since the last single scene load
  float deltaTime = 0;            // scaled duration of this frame
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  unsigned long long frameCount = 0;
};

// Gives the duration of the next frame.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual double NextDelta() = 0;
};

// Steady real time, with the delta of one frame capped so that a stall (a breakpoint, a suspended
// laptop) does not fast-forward the game by minutes.
class RealFrameClock : public FrameClock {
 public:
  explicit RealFrameClock(double maxDelta = 1.0 / 3) : maxDelta_(maxDelta) {}
  double NextDelta() override;

 private:
  double maxDelta_;
  std::chrono::steady_clock::time_point last_{};
  bool first_ = true;
};

// Virtual time: every frame lasts `step` seconds unless the next one was set explicitly.
class VirtualFrameClock : public FrameClock {
 public:
  explicit VirtualFrameClock(double step = 1.0 / 60) : step_(step) {}
  double NextDelta() override;
  void SetStep(double step) { step_ = step; }
  double Step() const { return step_; }
  void SetNextDelta(double delta) { next_ = delta; }

 private:
  double step_;
  double next_ = -1;
};

// Wall-clock "now", for what depends on the calendar (turn timers across a pause, daily rewards).
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::chrono::system_clock::time_point Now() const = 0;
  int64_t NowUnixSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
  }
};

class SystemWallClock : public WallClock {
 public:
  std::chrono::system_clock::time_point Now() const override { return std::chrono::system_clock::now(); }
};

class FakeWallClock : public WallClock {
 public:
  explicit FakeWallClock(std::chrono::system_clock::time_point now = {}) : now_(now) {}
  std::chrono::system_clock::time_point Now() const override { return now_; }
  void Set(std::chrono::system_clock::time_point now) { now_ = now; }
  void Advance(std::chrono::system_clock::duration d) { now_ += d; }

 private:
  std::chrono::system_clock::time_point now_;
};

}  // namespace ruvo::engine
