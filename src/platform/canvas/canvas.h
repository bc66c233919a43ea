// The root of an interface tree. Its rectangle is the screen in canvas units; its scale maps those units
// to screen points, so the world space of every interface element is screen points (origin bottom-left)
// — the space pointer events use. The scaler picks the scale from a reference resolution, blending the
// width and height fits on a log scale (0: match width, 1: match height).
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace ruvo::engine {
class Engine;
}

namespace ruvo::canvas {

class Canvas : public engine::Component {
 public:
  int sortOrder = 0;  // canvases draw in ascending order, equal orders in creation order
  bool scaleWithScreen = true;
  engine::Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;

  float ScaleFactor() const;
  // Canvas units of the whole screen.
  engine::Vec2 CanvasSize() const;
  // Fits the root to the screen and runs the layout pass of everything under it.
  void Refresh();

  void Awake() override;
  void LateUpdate() override { Refresh(); }

  // Live canvases of this engine, in draw order.
  static std::vector<Canvas*> All(engine::Engine& engine);
  // Refreshes every active canvas of the engine (the renderer and the router call it before they work).
  static void RefreshAll(engine::Engine& engine);

 private:
  unsigned long long order_ = 0;
  static inline std::vector<engine::Handle<Canvas>> registry_;
  static inline unsigned long long nextOrder_ = 0;
};

// Opacity group: multiplies the alpha of everything below it; can make the subtree ignore the pointer.
class CanvasGroup : public engine::Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Clips everything below it to its rectangle (scroll view viewports).
class RectMask : public engine::Component {};

// The combined alpha of the canvas groups from this object up.
float GroupAlpha(const engine::GameObject& object);
// False when a canvas group on the way up is not interactable.
bool GroupsInteractable(const engine::GameObject& object);

}  // namespace ruvo::canvas
