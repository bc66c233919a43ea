/*
 * Moves the content's anchored position in answer to drags, wheel steps and leftover speed. All
 * three go through MoveBy, which ignores locked axes, clamps to the range and raises
 * onValueChanged. OnDrag also keeps a smoothed speed, OnEndDrag hands it over as inertia, and
 * LateUpdate spends it frame by frame until it fades or an end is reached.
 */
#include "platform/canvas/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas/screen.h"
#include "platform/engine/engine.h"

namespace ruvo::canvas {

engine::GameObject* ScrollRect::Viewport() const {
  return viewport ? viewport.Get() : &GetGameObject();
}

// The content is expected to be anchored at the viewport's top-left with its pivot there; its anchored
// position then runs from 0 (start) to the range (end) on each axis.
engine::Vec2 ScrollRect::Range() const {
  if (!content) return {};
  const engine::Vec2 c = content->GetTransform().Size(), v = Viewport()->GetTransform().Size();
  // Content smaller than the viewport has no travel rather than a negative one, which also keeps
  // the bounds in Clamp in order.
  return {std::max(0.f, c.x - v.x), std::max(0.f, c.y - v.y)};
}

engine::Vec2 ScrollRect::NormalizedPosition() const {
  if (!content) return {0, 1};
  const engine::Vec2 r = Range(), p = content->GetTransform().AnchoredPosition();
  // Moving towards the end makes x negative and y positive: with a range of 400, p.y = 100 reads
  // as 0.75. An axis without travel reports its start instead of dividing by zero.
  return {r.x > 0 ? -p.x / r.x : 0, r.y > 0 ? 1 - p.y / r.y : 1};
}

void ScrollRect::SetNormalizedPosition(engine::Vec2 n) {
  if (!content) return;
  const engine::Vec2 r = Range();
  n.x = std::clamp(n.x, 0.f, 1.f), n.y = std::clamp(n.y, 0.f, 1.f);
  content->GetTransform().SetAnchoredPosition({-n.x * r.x, (1 - n.y) * r.y});
  onValueChanged.Raise(NormalizedPosition());
}

void ScrollRect::MoveBy(engine::Vec2 d) {
  if (!content) return;
  auto& t = content->GetTransform();
  engine::Vec2 p = t.AnchoredPosition();
  if (horizontal) p.x += d.x;
  if (vertical) p.y += d.y;
  t.SetAnchoredPosition(p);
  Clamp();
  onValueChanged.Raise(NormalizedPosition());
}

void ScrollRect::Clamp() {
  auto& t = content->GetTransform();
  const engine::Vec2 r = Range();
  engine::Vec2 p = t.AnchoredPosition();
  p.x = std::clamp(p.x, -r.x, 0.f);
  p.y = std::clamp(p.y, 0.f, r.y);
  t.SetAnchoredPosition(p);
}

static engine::Vec2 ToLocal(const engine::GameObject& o, engine::Vec2 worldDelta) {
  const auto inv = o.GetTransform().LocalToWorld().Inverse();
  return inv.ApplyVector(worldDelta);
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  dragging_ = true;
  // Taking hold of the content ends any coasting from an earlier flick.
  velocity_ = dragVelocity_ = {};
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!content || !content->Parent()) return;
  // The anchored position is in the parent's units, so the world delta is converted first: under a
  // parent scaled by 2, 10 points become 5 units.
  const engine::Vec2 d = ToLocal(*content->Parent(), e.delta);
  MoveBy(d);
  // The floor of one millisecond avoids a division by zero in a frame of no length.
  const float dt = std::max(1e-3f, GetEngine().Time().unscaledDeltaTime);
  // Each event replaces half of the estimate: starting from 0, two events at speed 100 give 50 and
  // then 75.
  dragVelocity_ = Lerp(dragVelocity_, d * (1 / dt), 0.5f);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
  dragging_ = false;
  if (inertia) velocity_ = dragVelocity_;
}

void ScrollRect::OnScroll(const PointerEventData& e) {
  // Wheel up shows what is above: the content moves down.
  MoveBy({e.scrollDelta.x * scrollSensitivity, -e.scrollDelta.y * scrollSensitivity});
}

void ScrollRect::LateUpdate() {
  if (dragging_ || !content || (velocity_.x == 0 && velocity_.y == 0)) return;
  const float dt = GetEngine().Time().unscaledDeltaTime;
  MoveBy(velocity_ * dt);
  // The power of dt makes the decay independent of the frame rate: at 0.135, two half-second steps
  // leave the same 13.5% as one full second.
  velocity_ = velocity_ * std::pow(decelerationRate, dt);
  if (std::hypot(velocity_.x, velocity_.y) < 1) velocity_ = {};
  // Stopped against an end: no more inertia that way.
  const engine::Vec2 r = Range(), p = content->GetTransform().AnchoredPosition();
  // Checked after MoveBy has clamped the position. An axis without travel meets both conditions,
  // so it loses its speed too.
  if (p.y <= 0 || p.y >= r.y) velocity_.y = 0;
  if (p.x >= 0 || p.x <= -r.x) velocity_.x = 0;
  if (Moving()) Screen::MarkAnimating();
}

}  // namespace ruvo::canvas
