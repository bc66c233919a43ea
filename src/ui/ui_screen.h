// A full-screen page of a scene. Shown and closed by the scene's UIController with a short slide and
// fade; every transition of screens and windows shares the one Game::tweeningUI flag, and a request made
// while it is set is dropped without calling any of its callbacks.
#pragma once

#include <functional>

#include "platform/canvas/canvas.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tween.h"
#include "ui/ui_enums.h"

class UIScreen : public ruvo::engine::Component {
 public:
  using ScreenTweenCallback = std::function<void()>;
  static constexpr float SCREENANIMATIONTIME = 0.4f;

  UIScreens screenName = UIScreens::SplashScreen;
  ruvo::engine::Vec2 panelEntryPos{0, 0};
  ruvo::engine::Vec2 panelExitPos{0, 0};
  bool hasEntryAnimation = true;
  bool hasExitAnimation = true;
  bool showBannerAd = true;

  UIScreens ScreenName() const { return screenName; }
  bool hasBannerAd() const { return showBannerAd; }
  bool IsActive() const;
  static bool tweening();
  static void setTweening(bool value);

  void ShowScreen(ScreenTweenCallback onBeginCallback = nullptr,
                  ScreenTweenCallback onCompleteCallback = nullptr);
  void CloseScreen(bool forceClose, ScreenTweenCallback onBeginCallback = nullptr,
                   ScreenTweenCallback onCompleteCallback = nullptr);

 private:
  ruvo::canvas::CanvasGroup* Group();
  void KillTweens();
  ruvo::canvas::CanvasGroup* _canvasGroup = nullptr;
  bool lookedUp_ = false;
  ruvo::engine::TweenHandle moveTween_, fadeTween_;
};
