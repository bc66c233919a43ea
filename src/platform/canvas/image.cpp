/*
 * Fits a sprite's shape inside the element's rectangle when the aspect must be kept, and otherwise
 * returns the rectangle unchanged.
 */
#include "platform/canvas/image.h"

namespace ruvo::canvas {

engine::Rect Image::DrawRect() const {
  engine::Rect r = GetTransform().LocalRect();
  if (!preserveAspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || r.height <= 0) return r;
  const float spriteAspect = float(sprite->width) / float(sprite->height);
  const float rectAspect = r.width / r.height;
  // The spare room is split by the pivot: a square sprite in a 200x100 rectangle gets w = 100, and
  // a pivot x of 0.5 moves the left edge by 50.
  if (rectAspect > spriteAspect) {
    const float w = r.height * spriteAspect;
    r.x += (r.width - w) * GetTransform().Pivot().x;
    r.width = w;
  } else {
    const float h = r.width / spriteAspect;
    r.y += (r.height - h) * GetTransform().Pivot().y;
    r.height = h;
  }
  return r;
}

}  // namespace ruvo::canvas
