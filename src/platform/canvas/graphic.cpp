/*
 * Tests a world-space point in the element's local space, against its own rectangle.
 */
#include "platform/canvas/graphic.h"

namespace ruvo::canvas {

bool Graphic::Hit(engine::Vec2 world) const {
  auto& t = GetTransform();
  const engine::Vec2 local = t.InverseTransformPoint(world);
  return t.LocalRect().Contains(local);
}

}  // namespace ruvo::canvas
