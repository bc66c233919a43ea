// One controller per scene: it owns the scene's screens and windows, shows and hides them by name,
// turns the back key into HandleBack, and offers the two guard checks (network reachable, logged in)
// that put up the standard dialog when they fail. There is no stack: one screen and at most one window
// are on top (UIGame::activeScreen / activeWindow).
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "ui/ui_screen.h"
#include "ui/ui_window.h"

namespace ZelkUiFramework {

class UIController : public ruvo::engine::Component {
 public:
  using Callback = std::function<void()>;

  std::vector<ruvo::engine::Handle<UIScreen>> screens;
  std::vector<ruvo::engine::Handle<UIWindow>> windows;
  int _screensCount = 0;
  int _windowsCount = 0;

  // Called when the back key is released, once per frame after all other per-frame work.
  virtual void HandleBack() {}
  // Called once when the scene starts; derived controllers call the base first.
  virtual void InitApp();

  void ShowScreen(UIScreens screenName, Callback onBeginCallback = nullptr,
                  Callback onCompleteCallback = nullptr, bool forceClose = false);
  void HideScreen(UIScreens state, bool forceClose = false, Callback onBeginCallback = nullptr,
                  Callback onCompleteCallback = nullptr);
  void ShowWindow(UIWindows windowName, Callback onBeginCallback = nullptr,
                  Callback onCompleteCallback = nullptr, bool forceClose = false);
  void HideWindow(UIWindows windowName, Callback onBeginCallback = nullptr,
                  Callback onCompleteCallback = nullptr);
  UIScreen* GetScreen(UIScreens state) const;
  UIWindow* GetWindow(UIWindows type) const;
  void HideAllScreens();
  void HideAllWindows(bool forceClose = true);
  bool IsAnyWindowOpen() const;

  bool CheckIfConnectedToInternet(bool showDialog = true, Callback noInternetCallback = nullptr);
  bool CheckIfLoggedInToCurrentSession(bool showDialog = true, Callback loginCallback = nullptr);

  void Awake() override;
  void Start() override { InitApp(); }

 private:
  void ShowFoundScreen(UIScreens screenName, Callback onBegin, Callback onComplete);
  ruvo::engine::Subscription back_;
};

}  // namespace ZelkUiFramework
