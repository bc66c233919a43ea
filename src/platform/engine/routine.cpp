/*
 * Records in a routine's promise what it waits for when it suspends, along with the current frame
 * count, so that a later frame can be told from this one. The promise needs its engine pointer
 * before any of these awaits; a nested routine takes it from its parent.
 */
#include "platform/engine/routine.h"

#include <exception>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scheduler.h"

namespace ruvo::engine {

void Routine::promise_type::unhandled_exception() {
  // Game logic reports failures without exceptions; one escaping a routine is a programming error.
  log::Error("an exception escaped a routine");
  std::terminate();
}

bool Routine::await_suspend(Handle parent) {
  // Release empties the Routine, so its destructor cannot destroy a coroutine that the parent's
  // promise is about to own.
  Handle child = Release();
  child.promise().engine = parent.promise().engine;
  child.resume();
  // The child ended without suspending, so nothing is left to wait for and its frame is freed
  // here.
  if (child.done()) {
    child.destroy();
    return false;  // the parent goes on at once
  }
  auto& p = parent.promise();
  p.child = child;
  p.wake = WakeKind::Child;
  p.frame = p.engine->Time().frameCount;
  return true;
}

void Wait::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wake = Routine::WakeKind::Time;
  p.wakeAt = p.engine->Time().time + seconds;
  p.frame = p.engine->Time().frameCount;
}

void WaitRealtime::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wake = Routine::WakeKind::RealTime;
  p.wakeAt = p.engine->Time().unscaledTime + seconds;
  p.frame = p.engine->Time().frameCount;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wake = Routine::WakeKind::NextFrame;
  p.frame = p.engine->Time().frameCount;
}

void Until::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wake = Routine::WakeKind::Predicate;
  p.predicate = std::move(predicate);
  p.frame = p.engine->Time().frameCount;
}

bool RoutineHandle::Running() const {
  auto state = state_.lock();
  // A stopped routine's state may still be held elsewhere, so a successful lock is not enough.
  return state && !state->stopped && state->root && !state->root.done();
}

}  // namespace ruvo::engine
