/*
 * Keeps the display state in shared statics and raises the revision when a value differs.
 */
#include "platform/canvas/screen.h"

namespace ruvo::canvas {

void Screen::SetSize(float width, float height, float pixelsPerPoint) {
  if (width == state_.width && height == state_.height && pixelsPerPoint == state_.pixelsPerPoint) return;
  state_.width = width;
  state_.height = height;
  state_.pixelsPerPoint = pixelsPerPoint;
  // Repeating the same size returns earlier, so it leaves a custom safe area in place.
  state_.safeArea = {0, 0, width, height};
  ++state_.revision;
}

void Screen::SetSafeArea(engine::Rect area) {
  if (area == state_.safeArea) return;
  state_.safeArea = area;
  ++state_.revision;
}

}  // namespace ruvo::canvas
