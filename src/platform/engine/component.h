// The base of every behaviour on a scene object.
//
// Lifecycle: Awake (once, when the object is first active) → OnEnable (each time it becomes active and
// enabled) → Start (once, before its first Update) → Update / LateUpdate every frame while active and
// enabled → OnDisable → OnDestroy (once, only if Awake ran). Application pause/resume and quit reach
// every live component.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/handle.h"
#include "platform/engine/routine.h"

namespace ruvo::engine {

class Engine;
class GameObject;
class Transform;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& GetGameObject() const { return *owner_; }
  Transform& GetTransform() const;
  Engine& GetEngine() const;
  Handle<Component> GetHandle() { return Handle<Component>(this, liveness_); }
  template <class T>
  Handle<T> HandleAs() {
    return Handle<T>(static_cast<T*>(this), liveness_);
  }
  // False from the moment the component or its object is destroyed.
  bool Alive() const { return liveness_.Alive(); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Scheduled calls by name. Each fires once on the first frame at or after its time (scaled game
  // time), never early. Cancelled by CancelInvoke or when the component is destroyed; a disabled
  // component still receives them.
  void Invoke(std::string name, double delaySeconds, std::function<void()> call);
  // Fires first after delaySeconds, then every rateSeconds (at most once per frame).
  void InvokeRepeating(std::string name, double delaySeconds, double rateSeconds, std::function<void()> call);
  // Calls registered with RegisterMethod can be scheduled by name alone.
  void RegisterMethod(std::string name, std::function<void()> call);
  void Invoke(const std::string& name, double delaySeconds);
  void InvokeRepeating(const std::string& name, double delaySeconds, double rateSeconds);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // A callback after delaySeconds, bound to this component's life: never called once it is gone.
  void InvokeDelayed(std::function<void()> call, double delaySeconds);

  // Routines: C++20 coroutines that run on the main thread until their first co_await, then resume in
  // the routine phase of later frames. They stop when the component is destroyed or its object becomes
  // inactive (as a disabled component, they keep running). Starting one on an inactive object does
  // nothing and returns an empty handle.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Engine;

  using MethodTable = std::map<std::string, std::function<void()>, std::less<>>;
  GameObject* owner_ = nullptr;
  std::unique_ptr<MethodTable> methods_;  // only for components that schedule by name alone
  Liveness liveness_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran without a matching OnDisable
  // Whether the class has its own Update / LateUpdate (AddComponent finds out); the engine's frame
  // walks only the components that do.
  bool hasUpdate_ = true;
  bool hasLateUpdate_ = true;
  // Places in the engine's lists.
  size_t registrySlot_ = SIZE_MAX;
  size_t startSlot_ = SIZE_MAX;
  size_t updateSlot_ = SIZE_MAX;
  size_t lateUpdateSlot_ = SIZE_MAX;
};

}  // namespace ruvo::engine
