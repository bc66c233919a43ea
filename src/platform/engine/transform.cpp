/*
 * Computes local and world placement for plain objects and anchored rectangles. World values are
 * worked out on each request by walking up the parents; nothing is cached, so a change to a parent
 * shows at once. For a rect, the stored value is the offset from a reference point that depends on
 * the parent's size and pivot, and the local position is derived from it. Rotation and scale act
 * in the plane, while depth is only added up.
 */
#include "platform/engine/transform.h"

#include <cmath>
#include <numbers>

#include "platform/engine/object.h"

namespace ruvo::engine {

// The right-hand map is applied first: (A * B)(p) equals A(B(p)). The order matters as soon as
// rotation or scale is involved.
Affine2D Affine2D::operator*(const Affine2D& o) const {
  Affine2D r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  r.tz = tz + o.tz;
  return r;
}

Affine2D Affine2D::Inverse() const {
  const float det = a * d - b * c;
  if (det == 0) return Affine2D{};  // a zero scale collapses everything: no meaningful inverse
  Affine2D r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  // The translation is undone after the inverse matrix has been applied to it, hence the use of
  // the new r.a to r.d.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  r.tz = -tz;
  return r;
}

// Scales first, then rotates, then moves. With 90 degrees and scale (2, 1), the vector (1, 0)
// becomes (0, 2) before the position is added.
Affine2D Affine2D::Trs(Vec3 position, float rotationZDegrees, Vec2 scale) {
  const float rad = rotationZDegrees * std::numbers::pi_v<float> / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  Affine2D m;
  m.a = cs * scale.x;
  m.b = sn * scale.x;
  m.c = -sn * scale.y;
  m.d = cs * scale.y;
  m.tx = position.x;
  m.ty = position.y;
  m.tz = position.z;
  return m;
}

Vec2 Transform::ParentSize() const {
  const GameObject* parent = owner_.Parent();
  if (!parent || !parent->GetTransform().IsRect()) return {0, 0};
  return parent->GetTransform().Size();
}

// With a parent 200 wide, anchors at 0 and 1 and a size delta of -20, the width is 180. With equal
// anchors the parent's size drops out and the delta is the size.
Vec2 Transform::Size() const {
  const Vec2 p = ParentSize();
  return {p.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, p.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

// Solved against the parent's present size; if the anchors are spread, a later resize of the
// parent changes the result again.
void Transform::SetSize(Vec2 size) {
  const Vec2 p = ParentSize();
  sizeDelta_ = {size.x - p.x * (anchorMax_.x - anchorMin_.x), size.y - p.y * (anchorMax_.y - anchorMin_.y)};
}

Vec2 Transform::AnchorReference() const {
  // The parent's rectangle starts at -pivot * size in the parent's space; the reference point lies
  // between the anchors, at the fraction of this object's pivot.
  const GameObject* parent = owner_.Parent();
  Vec2 parentSize{0, 0}, parentPivot{0.5f, 0.5f};
  if (parent && parent->GetTransform().IsRect()) {
    parentSize = parent->GetTransform().Size();
    parentPivot = parent->GetTransform().Pivot();
  }
  const Vec2 anchor{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                    anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  // Example: a parent 200 wide with pivot 0.5 and both anchors at x = 0 gives 200 * (0 - 0.5) =
  // -100, its left edge.
  return {parentSize.x * (anchor.x - parentPivot.x), parentSize.y * (anchor.y - parentPivot.y)};
}

Vec3 Transform::LocalPosition() const {
  if (!isRect_) return localPosition_;
  const Vec2 ref = AnchorReference();
  return {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, anchoredZ_};
}

void Transform::SetLocalPosition(Vec3 position) {
  if (!isRect_) {
    localPosition_ = position;
    return;
  }
  // Reverses LocalPosition, so reading back gives the position that was set, under the present
  // anchors and pivots.
  const Vec2 ref = AnchorReference();
  anchoredPosition_ = {position.x - ref.x, position.y - ref.y};
  anchoredZ_ = position.z;
}

Affine2D Transform::LocalToWorld() const {
  const Vec3 p = LocalPosition();
  Affine2D local = Affine2D::Trs(p, localEuler_.z, {localScale_.x, localScale_.y});
  if (const GameObject* parent = owner_.Parent()) return parent->GetTransform().LocalToWorld() * local;
  return local;
}

Vec3 Transform::Position() const {
  const Affine2D m = LocalToWorld();
  return {m.tx, m.ty, m.tz};
}

void Transform::SetPosition(Vec3 world) {
  const GameObject* parent = owner_.Parent();
  if (!parent) return SetLocalPosition(world);
  const Affine2D inv = parent->GetTransform().LocalToWorld().Inverse();
  const Vec2 local = inv.Apply(world.xy());
  // The inverse holds the parent's world depth negated, so adding it turns world depth into local
  // depth.
  SetLocalPosition({local.x, local.y, world.z + inv.tz});
}

// Adds up the z angles without wrapping: a parent at 300 and a child at 90 give 390.
float Transform::WorldRotationZ() const {
  float z = localEuler_.z;
  for (const GameObject* p = owner_.Parent(); p; p = p->Parent()) z += p->GetTransform().localEuler_.z;
  return z;
}

void Transform::SetWorldRotationZ(float degrees) {
  const float parentZ = owner_.Parent() ? owner_.Parent()->GetTransform().WorldRotationZ() : 0;
  localEuler_.z = degrees - parentZ;
}

// Multiplies the scales per axis and leaves rotation out, so it can't express the skew that a
// rotated child gets under an unevenly scaled parent.
Vec3 Transform::LossyScale() const {
  Vec3 s = localScale_;
  for (const GameObject* p = owner_.Parent(); p; p = p->Parent()) s = s * p->GetTransform().localScale_;
  return s;
}

Rect Transform::LocalRect() const {
  const Vec2 size = isRect_ ? Size() : Vec2{0, 0};
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect Transform::WorldRect() const {
  const Rect r = LocalRect();
  const Affine2D m = LocalToWorld();
  // All four corners are needed, since rotation can make any of them the outermost: a 2 by 2
  // square turned by 45 degrees has a box about 2.83 wide.
  const Vec2 corners[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                           m.Apply({r.x + r.width, r.y + r.height})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::fmin(minX, c.x), maxX = std::fmax(maxX, c.x);
    minY = std::fmin(minY, c.y), maxY = std::fmax(maxY, c.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace ruvo::engine
