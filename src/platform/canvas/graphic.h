// The base of everything a canvas draws: a colour and whether pointer rays stop on it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace ruvo::canvas {

class Graphic : public engine::Component {
 public:
  engine::Color color = engine::Color::White();
  // Pointer rays stop on this element (the topmost one in draw order gets the event).
  bool raycastTarget = true;

  // Whether the renderer draws anything for it; an invisible tap target draws nothing.
  virtual bool Visible() const { return true; }
  // Whether a point in world space hits the element; the rectangle by default.
  virtual bool Hit(engine::Vec2 world) const;

  void SetAlpha(float a) { color.a = a; }
};

}  // namespace ruvo::canvas
