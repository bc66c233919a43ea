// A full-screen page of a scene. Shown and closed by the scene's UIController with a short slide and
// fade; every transition of screens and windows shares the one Game::tweeningUI flag, and a request made
// while it is set is dropped without calling any of its callbacks.
#pragma once

#include <functional>

#include "ui/ui_enums.h"
#include "ui/ui_panel.h"

class UIScreen : public UIPanel {
 public:
  using ScreenTweenCallback = std::function<void()>;
  static constexpr float SCREENANIMATIONTIME = 0.4f;

  UIScreens screenName = UIScreens::SplashScreen;
  bool hasEntryAnimation = true;
  bool hasExitAnimation = true;

  UIScreens ScreenName() const { return screenName; }

  void ShowScreen(ScreenTweenCallback onBeginCallback = nullptr,
                  ScreenTweenCallback onCompleteCallback = nullptr);
  void CloseScreen(bool forceClose, ScreenTweenCallback onBeginCallback = nullptr,
                   ScreenTweenCallback onCompleteCallback = nullptr);
};
