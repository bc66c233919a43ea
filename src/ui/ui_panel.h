// What screens and windows share: their entry and exit positions, the banner rule, their opacity group
// and the two tweens of a transition, under the one Game::tweeningUI flag.
#pragma once

#include "platform/canvas/canvas.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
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
  void OnDestroy() override;

 protected:
  // A transition of this panel holds Game::tweeningUI from its start to its end. A panel destroyed in
  // between (its scene was unloaded mid-transition) gives the flag back: otherwise no screen or window
  // of the next scene could ever open.
  static void Hold(const ruvo::engine::Handle<UIPanel>& panel);
  static void Release(const ruvo::engine::Handle<UIPanel>& panel);
  // The panel's opacity group, looked up once; null when it has none.
  ruvo::canvas::CanvasGroup* Group();
  void KillTweens();
  ruvo::engine::TweenHandle moveTween_, fadeTween_;

 private:
  ruvo::canvas::CanvasGroup* _canvasGroup = nullptr;
  bool lookedUp_ = false;
  bool holdsFlag_ = false;
};
