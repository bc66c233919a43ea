// What the interface knows of the display: its size in points (the unit pointer events and canvases use),
// the pixels per point (HiDPI), and the safe area. The window layer keeps it current; headless runs keep
// the default or set their own.
#pragma once

#include <utility>

#include "platform/engine/math.h"

namespace ruvo::canvas {

struct ScreenState {
  float width = 1280, height = 720;        // points
  float pixelsPerPoint = 1;                // framebuffer pixels per point
  engine::Rect safeArea{0, 0, 1280, 720};  // points, origin bottom-left
  unsigned long long revision = 0;         // grows on every change
};

class Screen {
 public:
  static const ScreenState& Get() { return state_; }
  // Sets size and density; the safe area follows the whole screen unless set after.
  static void SetSize(float width, float height, float pixelsPerPoint = 1);
  static void SetSafeArea(engine::Rect area);
  static float Aspect() { return state_.height > 0 ? state_.width / state_.height : 1; }
  // Something moves without a tween (inertia, clips): the window must keep drawing frames.
  static void MarkAnimating() { animating_ = true; }
  static bool ConsumeAnimating() { return std::exchange(animating_, false); }

 private:
  static inline ScreenState state_;
  static inline bool animating_ = false;
};

}  // namespace ruvo::canvas
