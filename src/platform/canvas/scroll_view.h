// A scroll view: a content rectangle moved inside a clipping viewport by drag and wheel, kept within
// bounds, with a little inertia after a flick.
#pragma once

#include "platform/canvas/pointer.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"

namespace ruvo::canvas {

class ScrollRect : public engine::Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  engine::Handle<engine::GameObject> content;
  engine::Handle<engine::GameObject> viewport;  // own object when not set
  bool horizontal = false, vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 40;     // points per wheel step
  engine::Event<engine::Vec2> onValueChanged;

  // 0..1 per axis: x 0 is the left end, y 1 the top end.
  engine::Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(engine::Vec2 p);
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }
  bool Moving() const { return velocity_.x != 0 || velocity_.y != 0; }

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;
  void LateUpdate() override;

 private:
  engine::Vec2 Range() const;  // how far the content can move per axis (content minus viewport size)
  void MoveBy(engine::Vec2 localDelta);
  void Clamp();
  engine::GameObject* Viewport() const;
  engine::Vec2 velocity_{};
  engine::Vec2 dragVelocity_{};
  bool dragging_ = false;
};

}  // namespace ruvo::canvas
