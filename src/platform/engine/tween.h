// Value tweens: an interpolated value fed to a setter every frame, with easing (tweeny's curves), a
// delay, loops (once, repeat, ping-pong) and start / update / complete callbacks. Every tween has an
// owner (an object or a component) and dies silently with it.
//
// Timing promise: a tween created in frame F first advances in frame F+1; its start callback fires in
// the first frame its delay is over; on its last frame the setter receives exactly the end value, and
// the complete callback fires once, right after.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace ruvo::engine {

class Component;
class GameObject;
class TweenManager;

enum class Ease {
  Linear,
  QuadIn, QuadOut, QuadInOut,
  CubicIn, CubicOut, CubicInOut,
  QuartIn, QuartOut, QuartInOut,
  QuintIn, QuintOut, QuintInOut,
  SineIn, SineOut, SineInOut,
  ExpoIn, ExpoOut, ExpoInOut,
  CircIn, CircOut, CircInOut,
  BackIn, BackOut, BackInOut,
  BounceIn, BounceOut, BounceInOut,
  ElasticIn, ElasticOut, ElasticInOut,
  SmootherStepIn, SmootherStepOut, SmootherStepInOut,
};

// The eased fraction for t in 0..1; Evaluate(e, 0) == 0 and Evaluate(e, 1) == 1 for every curve.
float EvaluateEase(Ease ease, float t);

enum class LoopType { Once, Repeat, PingPong };

// The shared state of one tween. Internal; reached through TweenHandle.
struct TweenCore {
  std::weak_ptr<char> owner;
  float duration = 0;
  float delay = 0;
  Ease ease = Ease::Linear;
  LoopType loopType = LoopType::Once;
  int loops = 1;  // cycles to play; -1 plays forever (Once ignores it)
  bool unscaledTime = false;
  unsigned long long createdFrame = 0;
  float elapsed = 0;  // time since the delay ended, within the current cycle
  float delayLeft = 0;
  int cycle = 0;
  bool started = false;
  bool finished = false;
  bool killed = false;
  std::function<void(float eased)> apply;  // feeds the setter; eased may leave 0..1 for Back/Elastic
  std::function<void()> prepare;           // captures a "from the current value" start, at start
  std::function<void()> onStart, onUpdate, onComplete;
};

// A running tween. Setters chain; all of them must be called in the frame the tween is created.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  // loops: how many cycles for Repeat and PingPong (a ping-pong there and back is two); -1 forever.
  TweenHandle& SetLoops(LoopType type, int loops = -1);
  TweenHandle& SetUnscaledTime(bool unscaled = true);
  TweenHandle& OnStart(std::function<void()> f);
  TweenHandle& OnUpdate(std::function<void()> f);
  TweenHandle& OnComplete(std::function<void()> f);

  // Stops the tween where it is. With complete, the end value is applied and OnComplete fires.
  void Kill(bool complete = false);
  bool Active() const;

 private:
  std::weak_ptr<TweenCore> core_;
};

class TweenManager {
 public:
  // A tween of any value type with + - and * float, from `from` to `to`.
  template <class T>
  TweenHandle Value(std::weak_ptr<char> owner, T from, T to, float duration, std::function<void(const T&)> setter);
  // As Value, with the start read by `getter` when the tween starts (after its delay).
  template <class T>
  TweenHandle ValueFromCurrent(std::weak_ptr<char> owner, std::function<T()> getter, T to, float duration,
                               std::function<void(const T&)> setter);

  // Advances every tween; the engine calls it in the tween phase of each frame.
  void Update(float scaledDelta, float unscaledDelta, unsigned long long frame);
  // Kills every tween of this owner without completing it.
  void KillOwner(const std::weak_ptr<char>& owner);
  size_t Count() const { return tweens_.size() + added_.size(); }
  void SetCurrentFrame(unsigned long long frame) { frame_ = frame; }

 private:
  TweenHandle Add(std::shared_ptr<TweenCore> core);
  std::vector<std::shared_ptr<TweenCore>> tweens_;
  std::vector<std::shared_ptr<TweenCore>> added_;  // created while updating
  bool updating_ = false;
  unsigned long long frame_ = 0;
};

template <class T>
TweenHandle TweenManager::Value(std::weak_ptr<char> owner, T from, T to, float duration,
                                std::function<void(const T&)> setter) {
  auto core = std::make_shared<TweenCore>();
  core->owner = std::move(owner);
  core->duration = duration;
  core->apply = [from, to, setter = std::move(setter)](float e) {
    if (e == 1.0f) return setter(to);
    if (e == 0.0f) return setter(from);
    setter(from + (to - from) * e);
  };
  return Add(std::move(core));
}

template <class T>
TweenHandle TweenManager::ValueFromCurrent(std::weak_ptr<char> owner, std::function<T()> getter, T to,
                                           float duration, std::function<void(const T&)> setter) {
  auto core = std::make_shared<TweenCore>();
  auto from = std::make_shared<T>();
  core->owner = std::move(owner);
  core->duration = duration;
  core->prepare = [from, getter = std::move(getter)] { *from = getter(); };
  core->apply = [from, to, setter = std::move(setter)](float e) {
    if (e == 1.0f) return setter(to);
    if (e == 0.0f) return setter(*from);
    setter(*from + (to - *from) * e);
  };
  return Add(std::move(core));
}

// Shorthands for the usual targets; each tween is owned by the object it moves.
namespace tween {
TweenHandle Float(Component& owner, float from, float to, float duration, std::function<void(float)> setter);
TweenHandle LocalMove(GameObject& object, Vec3 to, float duration);
TweenHandle LocalMove(GameObject& object, Vec3 from, Vec3 to, float duration);
TweenHandle WorldMove(GameObject& object, Vec3 to, float duration);
TweenHandle AnchoredMove(GameObject& object, Vec2 to, float duration);
TweenHandle AnchoredMove(GameObject& object, Vec2 from, Vec2 to, float duration);
TweenHandle Scale(GameObject& object, Vec3 to, float duration);
TweenHandle Scale(GameObject& object, Vec3 from, Vec3 to, float duration);
TweenHandle RotateZ(GameObject& object, float toDegrees, float duration);
TweenHandle RotateZ(GameObject& object, float fromDegrees, float toDegrees, float duration);
TweenHandle ColorTo(GameObject& object, Color from, Color to, float duration, std::function<void(const Color&)> setter);
}  // namespace tween

}  // namespace ruvo::engine
