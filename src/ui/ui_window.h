// A modal panel that slides in over a screen. At most one window is on top; showing another closes the
// current one without waiting, so the two transitions run side by side.
#pragma once

#include <functional>

#include "ui/ui_enums.h"
#include "ui/ui_panel.h"

class UIWindow : public UIPanel {
 public:
  using WindowTweenCallback = std::function<void()>;
  static constexpr float WINDOWANIMATIONTIME = 0.5f;

  UIWindows windowName = UIWindows::GuestLoginWindow;

  UIWindows WindowName() const { return windowName; }

  void ShowWindow(WindowTweenCallback onBeginCallback = nullptr,
                  WindowTweenCallback onCompleteCallback = nullptr);
  void CloseWindow(bool forceClose = false) { CloseWindow(forceClose, nullptr, nullptr); }
  void CloseWindow(bool forceClose, WindowTweenCallback onBeginCallback,
                   WindowTweenCallback onCompleteCallback);

 private:
  static void RestoreBannerForScreen();
};
