// A modal panel that slides in over a screen. At most one window is on top; showing another closes the
// current one without waiting, so the two transitions run side by side.
#pragma once

#include <functional>

#include "platform/canvas/canvas.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tween.h"
#include "ui/ui_enums.h"

class UIWindow : public ruvo::engine::Component {
 public:
  using WindowTweenCallback = std::function<void()>;
  static constexpr float WINDOWANIMATIONTIME = 0.5f;

  UIWindows windowName = UIWindows::GuestLoginWindow;
  ruvo::engine::Vec2 panelEntryPos{0, 0};
  ruvo::engine::Vec2 panelExitPos{0, 0};
  bool showBannerAd = true;

  UIWindows WindowName() const { return windowName; }
  bool hasBannerAd() const { return showBannerAd; }
  bool IsActive() const;
  static bool tweening();
  static void setTweening(bool value);

  void ShowWindow(WindowTweenCallback onBeginCallback = nullptr,
                  WindowTweenCallback onCompleteCallback = nullptr);
  void CloseWindow(bool forceClose = false) { CloseWindow(forceClose, nullptr, nullptr); }
  void CloseWindow(bool forceClose, WindowTweenCallback onBeginCallback,
                   WindowTweenCallback onCompleteCallback);

 private:
  ruvo::canvas::CanvasGroup* Group();
  void KillTweens();
  static void RestoreBannerForScreen();
  ruvo::canvas::CanvasGroup* _canvasGroup = nullptr;
  bool lookedUp_ = false;
  ruvo::engine::TweenHandle moveTween_, fadeTween_;
};
