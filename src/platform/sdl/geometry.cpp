/*
 * Builds polygon points for rectangles, rounded rectangles and ellipses. A negative radius selects
 * the ellipse throughout; RadialFan gets its rim by calling RayToShape at evenly spaced angles,
 * while ShapeOutline works alone.
 */
#include "platform/sdl/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ruvo::sdl {

constexpr float kPi = std::numbers::pi_v<float>;

std::vector<engine::Vec2> ShapeOutline(const engine::Rect& r, float radius) {
  std::vector<engine::Vec2> pts;
  const engine::Vec2 c = r.Center();
  if (radius < 0) {
    const int n = 48;
    for (int i = 0; i < n; ++i) {
      const float a = 2 * kPi * float(i) / n;
      pts.push_back({c.x + std::cos(a) * r.width / 2, c.y + std::sin(a) * r.height / 2});
    }
    return pts;
  }
  // A 100 by 40 rectangle with radius 30 is cut to 20, so the corner arcs never overlap.
  radius = std::min({radius, r.width / 2, r.height / 2});
  if (radius <= 0.5f)
    return {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  const int seg = 8;
  const engine::Vec2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                                   {r.x + r.width - radius, r.y + r.height - radius},
                                   {r.x + radius, r.y + r.height - radius},
                                   {r.x + radius, r.y + radius}};
  const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
  // Each quarter arc includes both its ends, giving 36 points; the straight sides are the gaps
  // between one arc's end and the next one's start.
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= seg; ++i) {
      const float a = starts[k] + (kPi / 2) * float(i) / seg;
      pts.push_back({centres[k].x + std::cos(a) * radius, centres[k].y + std::sin(a) * radius});
    }
  return pts;
}

engine::Vec2 RayToShape(const engine::Rect& r, float radius, float degrees) {
  const engine::Vec2 c = r.Center();
  const float a = degrees * kPi / 180;
  const float dx = std::sin(a), dy = std::cos(a);
  if (radius < 0) return {c.x + dx * r.width / 2, c.y + dy * r.height / 2};
  const float hw = r.width / 2, hh = r.height / 2;
  // A ray parallel to a pair of sides never meets them, so a huge distance replaces the division
  // by zero and the other axis decides.
  const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
  const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
  const float t = std::min(tx, ty);
  return {c.x + dx * t, c.y + dy * t};
}

std::vector<engine::Vec2> RadialFan(const engine::Rect& r, float radius, float amount, float originDegrees,
                                    bool clockwise) {
  std::vector<engine::Vec2> fan{r.Center()};
  amount = std::clamp(amount, 0.f, 1.f);
  if (amount <= 0) return fan;
  // Keeps each step at 3.75 degrees or less: 0.25 gives 24 steps over 90 degrees, so 25 rim
  // points.
  const int steps = std::max(2, int(std::ceil(amount * 96)));
  for (int i = 0; i <= steps; ++i) {
    const float d = amount * 360 * float(i) / float(steps);
    fan.push_back(RayToShape(r, radius, originDegrees + (clockwise ? d : -d)));
  }
  return fan;
}

}  // namespace ruvo::sdl
