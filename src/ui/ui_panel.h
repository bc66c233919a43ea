// What screens and windows share: their entry and exit positions, the banner rule, their opacity group
// and the two tweens of a transition, under the one Game::tweeningUI flag.
#pragma once

#include "platform/canvas/canvas.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tween.h"

class UIPanel : public ruvo::engine::Component {
 public:
  ruvo::engine::Vec2 panelEntryPos{0, 0};
  ruvo::engine::Vec2 panelExitPos{0, 0};
  bool showBannerAd = true;

  bool hasBannerAd() const { return showBannerAd; }
  bool IsActive() const;
  static bool tweening();
  static void setTweening(bool value);

 protected:
  // The panel's opacity group, looked up once; null when it has none.
  ruvo::canvas::CanvasGroup* Group();
  void KillTweens();
  ruvo::engine::TweenHandle moveTween_, fadeTween_;

 private:
  ruvo::canvas::CanvasGroup* _canvasGroup = nullptr;
  bool lookedUp_ = false;
};
