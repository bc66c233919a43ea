// Outlines of the flat shapes the renderer draws without a picture (rectangles, rounded rectangles,
// ellipses) and the radial fill of a rectangle, as polygons in local space.
#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace ruvo::sdl {

// Boundary points, counter-clockwise, of a rectangle with rounded corners (radius clamped to fit);
// a negative radius gives an ellipse.
std::vector<engine::Vec2> ShapeOutline(const engine::Rect& r, float radius);
// The point where a ray from the rectangle's centre at `degrees` (0 = up, clockwise positive) leaves
// the shape.
engine::Vec2 RayToShape(const engine::Rect& r, float radius, float degrees);
// A triangle fan (centre first) covering `amount` (0..1) of the shape, starting at the origin angle.
std::vector<engine::Vec2> RadialFan(const engine::Rect& r, float radius, float amount, float originDegrees,
                                    bool clockwise);

}  // namespace ruvo::sdl
