// What interface elements implement to hear the pointer. The router finds, for each event, the first
// object from the hit element up its parents that has a component with the handler.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace ruvo::engine {
class GameObject;
}

namespace ruvo::canvas {

struct PointerEventData {
  engine::Vec2 position;       // world space (screen points, origin bottom-left)
  engine::Vec2 delta;          // since the last event of this pointer
  engine::Vec2 pressPosition;  // where the press began
  engine::Vec2 scrollDelta;
  int pointerId = 0;
  bool dragging = false;
};

struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& e) = 0;
};

}  // namespace ruvo::canvas
