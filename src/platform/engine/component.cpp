/*
 * Drives a component's enable hooks and passes its timed calls and routines to the engine's
 * scheduler, with the component itself as their owner. The engine is reached through the owning
 * object, so owner_ must be set before any of this is used. Calls scheduled by name look up their
 * function in a table filled by RegisterMethod, then take the same path as calls given a function.
 */
#include "platform/engine/component.h"

#include <map>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace ruvo::engine {

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
Engine& Component::GetEngine() const { return owner_->GetEngine(); }

// On an inactive object only the flag changes and no hook runs here. Otherwise a first enable runs
// Awake before OnEnable.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || !Alive()) return;
  enabled_ = enabled;
  if (!owner_->ActiveInHierarchy()) return;
  if (enabled) {
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    // Checked again because Awake may have destroyed or disabled the component. If Awake calls
    // SetEnabled(false), enabled_ is false here and OnEnable is skipped, with no stray OnDisable.
    if (Alive() && enabled_ && !onEnableCalled_) {
      // Set before the hook, so disabling from inside OnEnable still gets its matching OnDisable.
      onEnableCalled_ = true;
      OnEnable();
    }
  } else if (onEnableCalled_) {
    onEnableCalled_ = false;
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const { return Alive() && enabled_ && owner_->ActiveInHierarchy(); }

void Component::Invoke(std::string name, double delaySeconds, std::function<void()> call) {
  if (!Alive()) return;
  // The rate of -1 marks a call that fires once; InvokeRepeating lets no rate of 0 or below
  // through.
  GetEngine().GetScheduler().Schedule(*this, std::move(name), delaySeconds, -1, std::move(call));
}

void Component::InvokeRepeating(std::string name, double delaySeconds, double rateSeconds,
                                std::function<void()> call) {
  if (!Alive()) return;
  if (rateSeconds <= 0) {
    log::Warn("InvokeRepeating {} with a rate of {} s: not scheduled", name, rateSeconds);
    return;
  }
  GetEngine().GetScheduler().Schedule(*this, std::move(name), delaySeconds, rateSeconds, std::move(call));
}

// Registering a name again replaces its function for later lookups; calls already scheduled keep
// their own copy.
void Component::RegisterMethod(std::string name, std::function<void()> call) {
  if (!methods_) methods_ = std::make_unique<MethodTable>();
  (*methods_)[std::move(name)] = std::move(call);
}

void Component::Invoke(const std::string& name, double delaySeconds) {
  auto it = methods_ ? methods_->find(name) : MethodTable::iterator{};
  // The null test must come first: without a table, the iterator is a placeholder that may not be
  // compared.
  if (!methods_ || it == methods_->end()) {
    log::Warn("Invoke: no method {} registered", name);
    return;
  }
  Invoke(name, delaySeconds, it->second);
}

void Component::InvokeRepeating(const std::string& name, double delaySeconds, double rateSeconds) {
  auto it = methods_ ? methods_->find(name) : MethodTable::iterator{};
  if (!methods_ || it == methods_->end()) {
    log::Warn("InvokeRepeating: no method {} registered", name);
    return;
  }
  InvokeRepeating(name, delaySeconds, rateSeconds, it->second);
}

void Component::CancelInvoke(std::string_view name) {
  if (name.empty()) return;  // an empty name would cancel everything; that is CancelInvoke()
  GetEngine().GetScheduler().Cancel(*this, name);
}
void Component::CancelInvoke() { GetEngine().GetScheduler().Cancel(*this, {}); }
bool Component::IsInvoking(std::string_view name) const {
  return !name.empty() && GetEngine().GetScheduler().IsScheduled(*this, name);
}
bool Component::IsInvoking() const { return GetEngine().GetScheduler().IsScheduled(*this, {}); }

namespace {
// A free function taking call by value, so the coroutine frame owns the callable throughout the
// wait.
Routine DelayedCall(std::function<void()> call, double delay) {
  co_await Wait{delay};
  call();
}
}  // namespace

// Being a routine, this is dropped with a warning on an inactive object, whereas Invoke only needs
// a live component.
void Component::InvokeDelayed(std::function<void()> call, double delaySeconds) {
  StartRoutine(DelayedCall(std::move(call), delaySeconds));
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!Alive() || !owner_->ActiveInHierarchy()) {
    if (Alive()) log::Warn("StartRoutine on inactive object {}: not started", owner_->Name());
    return {};
  }
  return GetEngine().GetScheduler().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& routine) { GetEngine().GetScheduler().Stop(routine); }
void Component::StopAllRoutines() { GetEngine().GetScheduler().StopOwner(*this); }

}  // namespace ruvo::engine
