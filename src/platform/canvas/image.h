// Images: a sprite (or a flat, optionally rounded, rectangle when there is none) tinted by the colour,
// drawn whole or as a radial fill.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas/graphic.h"

namespace ruvo::canvas {

// Pixels of a picture, premultiplied-free RGBA8, rows top to bottom.
struct Sprite {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Nine-slice borders in pixels (left, bottom, right, top); zero draws the picture stretched.
  float border[4] = {0, 0, 0, 0};
};
using SpritePtr = std::shared_ptr<const Sprite>;

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillOrigin { Bottom, Right, Top, Left };

  SpritePtr sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  // Radial 360° fill: the share of the circle drawn, from the origin, clockwise or not.
  float fillAmount = 1;
  bool fillClockwise = true;
  FillOrigin fillOrigin = FillOrigin::Top;
  // Without a sprite: corner radius of the flat rectangle in local units; negative: a full ellipse.
  float cornerRadius = 0;
  // Without a sprite: an outline of this width instead of a filled shape (0: filled).
  float outline = 0;

  void SetFillAmount(float amount) { fillAmount = amount < 0 ? 0 : amount > 1 ? 1 : amount; }
  // The rectangle the picture occupies in local space (preserveAspect shrinks it to the sprite's shape).
  engine::Rect DrawRect() const;
};

}  // namespace ruvo::canvas
