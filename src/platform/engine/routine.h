// Routines as C++20 coroutines: `co_await Wait(0.5)`, `co_await NextFrame()`, `co_await Until(pred)`,
// and `co_await OtherRoutine()` to run a nested routine to its end. A routine is started on a component
// (Component::StartRoutine) and is resumed by the engine's routine phase; see the promises below.
#pragma once

#include <coroutine>
#include <functional>
#include <utility>
#include <memory>

namespace ruvo::engine {

class Engine;
struct RoutineState;

class Routine {
 public:
  enum class WakeKind { Now, Time, RealTime, NextFrame, Predicate, Child };

  struct promise_type {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    Engine* engine = nullptr;
    WakeKind wake = WakeKind::Now;
    double wakeAt = 0;             // Time / RealTime
    unsigned long long frame = 0;  // the frame in which the routine suspended
    std::function<bool()> predicate;
    std::coroutine_handle<promise_type> child;  // nested routine being awaited (owned)
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it at once until its first suspension; the awaiting routine resumes in the
  // same frame the nested one ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Resumes on the first frame whose game time is at or past now + seconds; never in the same frame.
struct Wait {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// As Wait, on unscaled (real) time, unaffected by the time scale.
struct WaitRealtime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes in the routine phase of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes on the first later frame on which the predicate holds (checked once per frame).
struct Until {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// A started routine; empty when it has ended or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool Running() const;
  const std::weak_ptr<RoutineState>& State() const { return state_; }

 private:
  std::weak_ptr<RoutineState> state_;
};

}  // namespace ruvo::engine
