// Every object's transform. Plain objects have a local position, rotation (Euler degrees; the world
// composition is 2D, about the view axis) and scale. Interface objects are rect transforms: their local
// position follows from the parent's rectangle, their anchors, pivot and anchored position, as in the
// usual anchored-layout model.
#pragma once

#include "platform/engine/math.h"

namespace ruvo::engine {

class GameObject;

// 2D affine map p' = M p + t, with a passthrough depth.
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2D operator*(const Affine2D& o) const;
  Affine2D Inverse() const;
  static Affine2D Trs(Vec3 position, float rotationZDegrees, Vec2 scale);
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  // Local values, relative to the parent.
  Vec3 LocalPosition() const;
  void SetLocalPosition(Vec3 position);
  Vec3 LocalEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 degrees) { localEuler_ = degrees; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 scale) { localScale_ = scale; }

  // World values, composed through the parents.
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  float WorldRotationZ() const;
  void SetWorldRotationZ(float degrees);
  Vec3 LossyScale() const;
  Affine2D LocalToWorld() const;
  Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return LocalToWorld().Inverse().Apply(world); }

  // Rect transform. An object becomes one with MakeRect(); a plain parent counts as a zero-sized rect.
  bool IsRect() const { return isRect_; }
  void MakeRect() { isRect_ = true; }
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 p) { anchoredPosition_ = p; }
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 s) { sizeDelta_ = s; }
  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  void SetAnchors(Vec2 min, Vec2 max) { anchorMin_ = min, anchorMax_ = max; }
  void SetAnchorMin(Vec2 min) { anchorMin_ = min; }
  void SetAnchorMax(Vec2 max) { anchorMax_ = max; }
  Vec2 Pivot() const { return pivot_; }
  void SetPivot(Vec2 p) { pivot_ = p; }
  // Size of the rectangle: the parent's size times the anchor spread, plus the size delta.
  Vec2 Size() const;
  // Sets the size delta so that Size() becomes `size` (what "width and height" mean to a layout).
  void SetSize(Vec2 size);
  // The rectangle in the object's own space (the pivot at the origin).
  Rect LocalRect() const;
  // The rectangle's bounding box in world space.
  Rect WorldRect() const;

 private:
  friend class GameObject;
  Vec2 ParentSize() const;
  Vec2 AnchorReference() const;  // the anchors' reference point relative to the parent's pivot

  GameObject& owner_;
  Vec3 localPosition_{};   // plain objects
  float anchoredZ_ = 0;    // rect objects: depth of the local position
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
  bool isRect_ = false;
  Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100, 100};
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
};

}  // namespace ruvo::engine
