/*
 * Plays timed changes of values: each frame Update turns elapsed time into an eased fraction and
 * hands it to the tween's apply function. The manager owns the tween cores, while a TweenHandle
 * refers to one weakly, so its setters do nothing once the core is gone. A tween is tied to the
 * lifetime token of its owner and is dropped when that expires. Kills only set a flag, and tweens
 * added during Update wait in a second list, so callbacks can do either while the main list is
 * being walked.
 */
#include "platform/engine/tween.h"

#include <tweeny/easing.h>

#include "platform/engine/engine.h"

namespace ruvo::engine {

namespace {
// Runs from 0 to 1 with 0.5 at the middle, and is flat at both ends.
float SmootherStep(float t) { return t * t * t * (t * (6 * t - 15) + 10); }

template <class E>
float Run(const E& e, float t) {
  return e.run(t, 0.0f, 1.0f);
}
}  // namespace

// The ends are pinned to exactly 0 and 1. In between, the back and elastic curves may leave that
// range, so setters must cope with overshoot.
float EvaluateEase(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  using tweeny::easing;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::QuadIn: return Run(easing::quadraticIn, t);
    case Ease::QuadOut: return Run(easing::quadraticOut, t);
    case Ease::QuadInOut: return Run(easing::quadraticInOut, t);
    case Ease::CubicIn: return Run(easing::cubicIn, t);
    case Ease::CubicOut: return Run(easing::cubicOut, t);
    case Ease::CubicInOut: return Run(easing::cubicInOut, t);
    case Ease::QuartIn: return Run(easing::quarticIn, t);
    case Ease::QuartOut: return Run(easing::quarticOut, t);
    case Ease::QuartInOut: return Run(easing::quarticInOut, t);
    case Ease::QuintIn: return Run(easing::quinticIn, t);
    case Ease::QuintOut: return Run(easing::quinticOut, t);
    case Ease::QuintInOut: return Run(easing::quinticInOut, t);
    case Ease::SineIn: return Run(easing::sinusoidalIn, t);
    case Ease::SineOut: return Run(easing::sinusoidalOut, t);
    case Ease::SineInOut: return Run(easing::sinusoidalInOut, t);
    case Ease::ExpoIn: return Run(easing::exponentialIn, t);
    case Ease::ExpoOut: return Run(easing::exponentialOut, t);
    case Ease::ExpoInOut: return Run(easing::exponentialInOut, t);
    case Ease::CircIn: return Run(easing::circularIn, t);
    case Ease::CircOut: return Run(easing::circularOut, t);
    case Ease::CircInOut: return Run(easing::circularInOut, t);
    case Ease::BackIn: return Run(easing::backIn, t);
    case Ease::BackOut: return Run(easing::backOut, t);
    case Ease::BackInOut: return Run(easing::backInOut, t);
    case Ease::BounceIn: return Run(easing::bounceIn, t);
    case Ease::BounceOut: return Run(easing::bounceOut, t);
    case Ease::BounceInOut: return Run(easing::bounceInOut, t);
    case Ease::ElasticIn: return Run(easing::elasticIn, t);
    case Ease::ElasticOut: return Run(easing::elasticOut, t);
    case Ease::ElasticInOut: return Run(easing::elasticInOut, t);
    // The smootherstep curve is an in-out curve; its halves, stretched, give the in and out forms.
    case Ease::SmootherStepInOut: return SmootherStep(t);
    // At t = 0.5 the in form gives 2 * SmootherStep(0.25), about 0.207, and the out form about
    // 0.793, its mirror image.
    case Ease::SmootherStepIn: return 2 * SmootherStep(t / 2);
    case Ease::SmootherStepOut: return 2 * SmootherStep(0.5f + t / 2) - 1;
  }
  // Reached only by a value outside the enum, which is treated as linear.
  return t;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto c = core_.lock()) c->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  // Also resets the time left, so calling it on a tween already under way holds it for the full
  // delay.
  if (auto c = core_.lock()) c->delay = c->delayLeft = seconds;
  return *this;
}
TweenHandle& TweenHandle::SetLoops(LoopType type, int loops) {
  if (auto c = core_.lock()) {
    c->loopType = type;
    // Once ignores the count. A negative count with another type loops forever.
    c->loops = type == LoopType::Once ? 1 : loops;
  }
  return *this;
}
TweenHandle& TweenHandle::SetUnscaledTime(bool unscaled) {
  if (auto c = core_.lock()) c->unscaledTime = unscaled;
  return *this;
}
TweenHandle& TweenHandle::OnStart(std::function<void()> f) {
  if (auto c = core_.lock()) c->onStart = std::move(f);
  return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> f) {
  if (auto c = core_.lock()) c->onUpdate = std::move(f);
  return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> f) {
  if (auto c = core_.lock()) c->onComplete = std::move(f);
  return *this;
}

namespace {
// The eased value at the end of the last cycle: ping-pong with an even count ends where it began.
float FinalFraction(const TweenCore& c) {
  // A forever loop has no last cycle and counts as ending at 1.
  if (c.loopType == LoopType::PingPong && c.loops > 0 && c.loops % 2 == 0) return 0;
  return 1;
}
// Cycles count from 0, so ping-pong plays the odd ones back towards the start.
bool Backward(const TweenCore& c) { return c.loopType == LoopType::PingPong && c.cycle % 2 == 1; }
}  // namespace

// Without complete, the value stays where it is. With it, the value jumps to the end of the last
// cycle and onComplete runs, unless the owner is gone; onStart is not called for a tween that had
// not begun.
void TweenHandle::Kill(bool complete) {
  auto c = core_.lock();
  if (!c || c->finished || c->killed) return;
  if (complete && !c->owner.expired()) {
    // prepare has to come before the first apply, even when the tween is completed while still in
    // its delay.
    if (!c->started) {
      c->started = true;
      if (c->prepare) c->prepare();
    }
    if (c->apply) c->apply(FinalFraction(*c));
    // Set before the callback, so a Kill made from inside onComplete returns at once.
    c->finished = true;
    if (c->onComplete) c->onComplete();
  }
  c->killed = true;
}

// True during the delay as well, and false from the moment of a kill, though the core stays in its
// list until Update sweeps it out.
bool TweenHandle::Active() const {
  auto c = core_.lock();
  return c && !c->finished && !c->killed && !c->owner.expired();
}

TweenHandle TweenManager::Add(std::shared_ptr<TweenCore> core) {
  core->createdFrame = frame_;
  // The handle must be made first, because the next line moves the core away.
  TweenHandle handle(core);
  (updating_ ? added_ : tweens_).push_back(std::move(core));
  return handle;
}

// Two weak pointers of which neither orders before the other share the same owner. The test also
// works on an expired token, where lock() would give nothing to compare. Both lists are searched,
// so tweens added during the current Update are caught too.
void TweenManager::KillOwner(const std::weak_ptr<char>& owner) {
  for (auto* list : {&tweens_, &added_})
    for (auto& c : *list)
      if (!c->owner.owner_before(owner) && !owner.owner_before(c->owner)) c->killed = true;
}

void TweenManager::Update(float scaledDelta, float unscaledDelta, unsigned long long frame) {
  frame_ = frame;
  updating_ = true;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<TweenCore> c = tweens_[i];
    if (c->killed || c->finished) continue;
    if (c->owner.expired()) {
      c->killed = true;
      continue;
    }
    // A tween does not advance in the frame that was current when it was added.
    if (c->createdFrame >= frame) continue;
    float dt = c->unscaledTime ? unscaledDelta : scaledDelta;
    if (c->delayLeft > 0) {
      c->delayLeft -= dt;
      if (c->delayLeft > 0) continue;
      // What is left of the frame after the delay goes into the first cycle: 0.010 s of delay and
      // a 0.016 s frame leave 0.006 s to play.
      dt = -c->delayLeft;
      c->delayLeft = 0;
    }
    if (!c->started) {
      c->started = true;
      if (c->prepare) c->prepare();
      if (c->onStart) c->onStart();
      // onStart may have killed the tween or destroyed the owner, and apply would then reach into
      // a dead object.
      if (c->killed || c->owner.expired()) continue;
    }
    c->elapsed += dt;
    for (int guard = 0;; ++guard) {
      // A zero duration skips this branch, which avoids the division, and lands straight on the
      // end value.
      if (c->duration > 0 && c->elapsed < c->duration) {
        const float t = c->elapsed / c->duration;
        // Going back feeds 1 - t into the same curve, so the value retraces its way out instead of
        // easing afresh.
        c->apply(EvaluateEase(c->ease, Backward(*c) ? 1 - t : t));
        if (c->onUpdate) c->onUpdate();
        break;
      }
      c->apply(Backward(*c) ? 0.0f : 1.0f);  // the cycle ends exactly on its end value
      ++c->cycle;
      // The first cycle is always played: a count of 0 ends after it, just as 1 does.
      const bool more = c->loopType != LoopType::Once && (c->loops < 0 || c->cycle < c->loops);
      if (!more) {
        if (c->onUpdate) c->onUpdate();
        // The flag is set before onComplete, so inside the callback the handle already reads as
        // inactive.
        c->finished = true;
        if (c->onComplete) c->onComplete();
        break;
      }
      // The surplus is carried over to keep loops in time. With duration 0.1 and elapsed 0.35, the
      // first end leaves 0.25 and the second 0.15; then the frame stops and the rest is played
      // from the next one.
      c->elapsed = c->duration > 0 ? c->elapsed - c->duration : 0;
      // A zero-length loop, or a frame longer than many cycles, plays at most one cycle end per frame
      // beyond the first, so a forever loop cannot stall the frame.
      if (c->duration <= 0 || guard > 0) {
        if (c->onUpdate) c->onUpdate();
        break;
      }
      // The setter called by apply may have killed the tween or destroyed its owner.
      if (c->killed || c->owner.expired()) break;
    }
  }
  updating_ = false;
  std::erase_if(tweens_, [](const auto& c) { return c->killed || c->finished; });
  // Joined after the sweep, so these tweens get their first step in a later Update.
  for (auto& c : added_) tweens_.push_back(std::move(c));
  added_.clear();
}

namespace tween {

// Tied to the component rather than its object, so the setter stops being called once the
// component is gone.
TweenHandle Float(Component& owner, float from, float to, float duration, std::function<void(float)> setter) {
  return owner.GetEngine().Tweens().Value<float>(owner.GetHandle().Watch(), from, to, duration,
                                                 [s = std::move(setter)](const float& v) { s(v); });
}

TweenHandle LocalMove(GameObject& o, Vec3 to, float duration) {
  // The raw pointer relies on the object's token passed as owner: Update and Kill test it before
  // they apply a value.
  Transform* t = &o.GetTransform();
  return o.GetEngine().Tweens().ValueFromCurrent<Vec3>(
      o.GetHandle().Watch(), [t] { return t->LocalPosition(); }, to, duration,
      [t](const Vec3& v) { t->SetLocalPosition(v); });
}
TweenHandle LocalMove(GameObject& o, Vec3 from, Vec3 to, float duration) {
  Transform* t = &o.GetTransform();
  return o.GetEngine().Tweens().Value<Vec3>(o.GetHandle().Watch(), from, to, duration,
                                            [t](const Vec3& v) { t->SetLocalPosition(v); });
}
// Each step converts through the parent's current transform, so the path holds in world space even
// while the parent moves.
TweenHandle WorldMove(GameObject& o, Vec3 to, float duration) {
  Transform* t = &o.GetTransform();
  return o.GetEngine().Tweens().ValueFromCurrent<Vec3>(
      o.GetHandle().Watch(), [t] { return t->Position(); }, to, duration, [t](const Vec3& v) { t->SetPosition(v); });
}
// Moves only the offset from the anchors and leaves depth alone. It has no effect on the position
// of a plain object, whose local position doesn't use this offset.
TweenHandle AnchoredMove(GameObject& o, Vec2 to, float duration) {
  Transform* t = &o.GetTransform();
  return o.GetEngine().Tweens().ValueFromCurrent<Vec2>(
      o.GetHandle().Watch(), [t] { return t->AnchoredPosition(); }, to, duration,
      [t](const Vec2& v) { t->SetAnchoredPosition(v); });
}
TweenHandle AnchoredMove(GameObject& o, Vec2 from, Vec2 to, float duration) {
  Transform* t = &o.GetTransform();
  return o.GetEngine().Tweens().Value<Vec2>(o.GetHandle().Watch(), from, to, duration,
                                            [t](const Vec2& v) { t->SetAnchoredPosition(v); });
}
TweenHandle Scale(GameObject& o, Vec3 to, float duration) {
  Transform* t = &o.GetTransform();
  return o.GetEngine().Tweens().ValueFromCurrent<Vec3>(
      o.GetHandle().Watch(), [t] { return t->LocalScale(); }, to, duration,
      [t](const Vec3& v) { t->SetLocalScale(v); });
}
TweenHandle Scale(GameObject& o, Vec3 from, Vec3 to, float duration) {
  Transform* t = &o.GetTransform();
  return o.GetEngine().Tweens().Value<Vec3>(o.GetHandle().Watch(), from, to, duration,
                                            [t](const Vec3& v) { t->SetLocalScale(v); });
}
// Works on plain degree numbers and does not look for the shorter way round: from 350 to 10 it
// turns back through 180.
TweenHandle RotateZ(GameObject& o, float toDegrees, float duration) {
  Transform* t = &o.GetTransform();
  return o.GetEngine().Tweens().ValueFromCurrent<float>(
      o.GetHandle().Watch(), [t] { return t->LocalEulerAngles().z; }, toDegrees, duration, [t](const float& z) {
        // The angles are read again at each step, so changes made to x and y meanwhile are kept.
        Vec3 e = t->LocalEulerAngles();
        e.z = z;
        t->SetLocalEulerAngles(e);
      });
}
TweenHandle RotateZ(GameObject& o, float fromDegrees, float toDegrees, float duration) {
  Transform* t = &o.GetTransform();
  return o.GetEngine().Tweens().Value<float>(o.GetHandle().Watch(), fromDegrees, toDegrees, duration,
                                             [t](const float& z) {
                                               Vec3 e = t->LocalEulerAngles();
                                               e.z = z;
                                               t->SetLocalEulerAngles(e);
                                             });
}
// The object only lends its lifetime; what gets coloured is up to the setter.
TweenHandle ColorTo(GameObject& o, Color from, Color to, float duration, std::function<void(const Color&)> setter) {
  return o.GetEngine().Tweens().Value<Color>(o.GetHandle().Watch(), from, to, duration, std::move(setter));
}

}  // namespace tween
}  // namespace ruvo::engine
