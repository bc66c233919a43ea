// Styled images: the picture and colour of the current skin's entry (or only the colour with
// overrideSprite), and the invisible tap target that draws nothing and takes every tap in its rectangle.
#pragma once

#include <memory>

#include "platform/canvas/graphic.h"
#include "platform/canvas/image.h"
#include "ui/ui_framework.h"
#include "ui/ui_style.h"

namespace ZelkUiFramework {

class UIImage : public UIFramework {
 public:
  std::shared_ptr<UIImageStyle> style;
  bool overrideSprite = false;
  ruvo::engine::Handle<ruvo::canvas::Image> sprite;

  void UpdateGraphic();
  void UpdateUI() override {
    if (MayRestyle()) UpdateGraphic();
  }
  void OnCreated() override;
  void OnFirstActive() override { UpdateGraphic(); }
};

// The world-space twin; the canvas draws sprites the same way, so it dresses an image too.
class UISpriteRenderer : public UIImage {};

}  // namespace ZelkUiFramework

class UITransparentButton : public ruvo::canvas::Graphic {
 public:
  bool Visible() const override { return false; }
};
