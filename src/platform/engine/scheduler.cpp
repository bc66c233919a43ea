/*
 * Runs delayed and repeating calls and coroutine routines on behalf of components, both from one
 * Update per frame. Cancel and the Stop methods only set marks; Update heeds the marks and does
 * the removal, so code it runs may cancel or stop things, itself included. Each entry holds a weak
 * token of its owner, so work whose component has gone is dropped without following the owner
 * pointer.
 */
#include "platform/engine/scheduler.h"

#include <algorithm>
#include <utility>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"

namespace ruvo::engine {

namespace {
// Gathers the handles before destroying any, because each link lives in the promise that dies with
// its frame. The innermost goes first; a null root does nothing.
void DestroyChain(Routine::Handle root) {
  std::vector<Routine::Handle> chain;
  for (Routine::Handle h = root; h; h = h.promise().child) chain.push_back(h);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
}
}  // namespace

Scheduler::~Scheduler() {
  for (auto& state : routines_)
    if (state->root) DestroyChain(std::exchange(state->root, {}));
}

void Scheduler::Schedule(Component& owner, std::string name, double delay, double rate,
                         std::function<void()> call) {
  auto entry = std::make_shared<Call>();
  entry->owner = &owner;
  entry->ownerAlive = owner.GetHandle().Watch();
  entry->name = std::move(name);
  // A negative delay counts as 0. Even then the call waits for an Update to pick it up and never
  // runs from here.
  entry->due = engine_.Time().time + std::max(0.0, delay);
  entry->rate = rate;
  entry->seq = ++seq_;
  entry->fn = std::move(call);
  calls_.push_back(std::move(entry));
}

// Update looks at the mark again before each call, so a cancel made by one call also stops a later
// one of the same frame.
void Scheduler::Cancel(const Component& owner, std::string_view name) {
  for (auto& call : calls_)
    if (call->owner == &owner && (name.empty() || call->name == name)) call->cancelled = true;
}

bool Scheduler::IsScheduled(const Component& owner, std::string_view name) const {
  for (const auto& call : calls_)
    if (!call->cancelled && call->owner == &owner && !call->ownerAlive.expired() &&
        (name.empty() || call->name == name))
      return true;
  return false;
}

// Takes over the coroutine frame. A routine that ends without suspending is destroyed here and
// gives an empty handle, so Update never sees it.
RoutineHandle Scheduler::Start(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  auto state = std::make_shared<RoutineState>();
  state->owner = &owner;
  state->ownerAlive = owner.GetHandle().Watch();
  state->root = routine.Release();
  state->root.promise().engine = &engine_;
  state->root.resume();  // runs until its first suspension, as a plain call would
  if (state->root.done()) {
    DestroyChain(std::exchange(state->root, {}));
    return {};
  }
  routines_.push_back(state);
  return RoutineHandle(state);
}

// Marks only, since a routine may stop itself and a running coroutine must not be destroyed. An
// expired handle is ignored.
void Scheduler::Stop(const RoutineHandle& routine) {
  if (auto state = routine.State().lock()) state->stopped = true;
}

void Scheduler::StopOwner(const Component& owner) {
  for (auto& state : routines_)
    if (state->owner == &owner) state->stopped = true;
}

bool Scheduler::Due(const Routine::promise_type& p) const {
  const TimeState& t = engine_.Time();
  // Tested before the frame check, so that a parent whose child has just ended can go on in the
  // same frame.
  if (p.wake == Routine::WakeKind::Now) return true;
  if (p.frame >= t.frameCount) return false;  // never in the frame it suspended
  switch (p.wake) {
    case Routine::WakeKind::Time:
      return t.time >= p.wakeAt;
    case Routine::WakeKind::RealTime:
      return t.unscaledTime >= p.wakeAt;
    case Routine::WakeKind::NextFrame:
      return true;
    case Routine::WakeKind::Predicate:
      // An empty predicate counts as fulfilled.
      return !p.predicate || p.predicate();
    case Routine::WakeKind::Child:
    case Routine::WakeKind::Now:
      return false;
  }
  return false;
}

// Resumes the innermost routine, and when it ends climbs to its parent. If A awaits B and B ends,
// B is destroyed, A becomes the leaf with wake Now, and the next turn resumes A.
bool Scheduler::Step(RoutineState& state) {
  for (;;) {
    std::vector<Routine::Handle> chain;
    for (Routine::Handle h = state.root; h; h = h.promise().child) chain.push_back(h);
    Routine::Handle leaf = chain.back();
    if (!Due(leaf.promise())) return false;
    leaf.promise().wake = Routine::WakeKind::Now;
    leaf.resume();
    if (state.stopped) return false;  // stopped from inside; destroyed by the caller
    if (!leaf.done()) return false;
    if (chain.size() == 1) return true;
    Routine::Handle parent = chain[chain.size() - 2];
    leaf.destroy();
    // The link must be cleared, or the next walk down the chain would read the destroyed frame.
    parent.promise().child = {};
    parent.promise().wake = Routine::WakeKind::Now;  // the awaiting routine goes on in this frame
  }
}

void Scheduler::Update() {
  // Scheduled calls: those due now, by time then by order of scheduling. Calls scheduled while these
  // run wait for the next frame.
  const double now = engine_.Time().time;
  const unsigned long long lastSeq = seq_;
  std::vector<std::shared_ptr<Call>> due;
  for (const auto& call : calls_)
    if (!call->cancelled && call->seq <= lastSeq && call->due <= now && !call->ownerAlive.expired())
      due.push_back(call);
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a->due != b->due ? a->due < b->due : a->seq < b->seq;
  });
  for (const auto& call : due) {
    // An earlier call of this frame may have cancelled this one or destroyed its owner.
    if (call->cancelled || call->ownerAlive.expired()) continue;
    // Settled before the call runs, so a one-shot can schedule its own name anew. Missed repeats
    // are skipped, not made up: due 1.0, rate 0.5 and now 2.2 move due to 2.5 for a single call.
    if (call->rate < 0) {
      call->cancelled = true;
    } else {
      while (call->due <= now) call->due += call->rate;
    }
    auto fn = call->fn;  // the call may cancel or replace itself
    if (fn) fn();
  }
  std::erase_if(calls_, [](const auto& c) { return c->cancelled || c->ownerAlive.expired(); });

  // Routines, in the order they were started; routines started meanwhile join at the end.
  for (size_t i = 0; i < routines_.size(); ++i) {
    // Indexing and a shared copy are needed because a resumed routine may start another and make
    // the vector reallocate.
    auto state = routines_[i];
    if (state->stopped || state->ownerAlive.expired() || !state->root) continue;
    if (Step(*state)) {
      DestroyChain(std::exchange(state->root, {}));
      state->stopped = true;
    }
  }
  std::erase_if(routines_, [](const auto& s) {
    if (!(s->stopped || s->ownerAlive.expired())) return false;
    if (s->root) DestroyChain(std::exchange(s->root, {}));
    return true;
  });
}

}  // namespace ruvo::engine
