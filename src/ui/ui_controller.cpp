/*
 * Finds registered screens and windows by name and controls which one is open, using the active
 * screen and window kept in UIGame. Screens change in sequence, the next opening only when the old
 * one reports that it has closed, while windows change without that wait. InitApp has to run
 * before the hide-all methods can do anything, as it sets the counts they loop over. The
 * connection and login checks answer at once and can also put up a dialog.
 */
#include "ui/ui_controller.h"

#include "cards/game.h"
#include "platform/engine/engine.h"
#include "ui/dialog_box.h"
#include "ui/ui_hooks.h"
#include "ui/ui_localization.h"

using ruvo::Game;
using ZelkUiFramework::LKeys;

namespace ZelkUiFramework {

void UIController::Awake() {
  back_ = GetEngine().GetInput().onBack.Subscribe([this] {
    // The subscription is made once and does not follow the active state, so each back press
    // checks whether the controller is enabled.
    if (IsActiveAndEnabled()) HandleBack();
  });
}

void UIController::InitApp() {
  // The counts come before the two hide calls below, which would otherwise loop over nothing.
  // Entries added to the lists later are not covered by those loops until the counts are set
  // again.
  _screensCount = int(screens.size());
  _windowsCount = int(windows.size());
  UILocalization::Init();
  HideAllScreens();
  HideAllWindows(true);
}

UIScreen* UIController::GetScreen(UIScreens state) const {
  // Empty handles are passed over, and if two screens share a name the first in the list wins.
  for (const auto& s : screens)
    if (s && s->screenName == state) return s.Get();
  return nullptr;
}

UIWindow* UIController::GetWindow(UIWindows type) const {
  for (const auto& w : windows)
    if (w && w->windowName == type) return w.Get();
  return nullptr;
}

void UIController::ShowFoundScreen(UIScreens screenName, Callback onBegin, Callback onComplete) {
  // If no screen has this name, nothing opens and neither callback runs.
  if (UIScreen* s = GetScreen(screenName)) s->ShowScreen(std::move(onBegin), std::move(onComplete));
}

void UIController::ShowScreen(UIScreens screenName, Callback onBegin, Callback onComplete, bool forceClose) {
  if (UIScreen* top = UIGame::activeScreen.Get()) {
    auto self = HandleAs<UIController>();
    // The new screen opens from the close's completion callback, so the two do not overlap. Asking
    // for the screen that is already active closes it and opens it again.
    top->CloseScreen(forceClose, nullptr, [self, screenName, onBegin, onComplete] {
      if (self) self->ShowFoundScreen(screenName, onBegin, onComplete);
    });
    return;
  }
  ShowFoundScreen(screenName, std::move(onBegin), std::move(onComplete));
}

void UIController::HideScreen(UIScreens state, bool forceClose, Callback onBegin, Callback onComplete) {
  if (UIScreen* s = GetScreen(state))
    return s->CloseScreen(forceClose, std::move(onBegin), std::move(onComplete));
  // With no such screen there is nothing to close, so completion is reported at once and a caller
  // waiting for it can go on.
  if (onComplete) onComplete();
}

void UIController::ShowWindow(UIWindows windowName, Callback onBegin, Callback onComplete,
                              bool /*forceClose*/) {
  UIWindow* w = GetWindow(windowName);
  // Unlike ShowScreen, this does not wait for the old window to finish closing. The active window
  // is closed even when the requested one is not found.
  if (UIWindow* top = UIGame::activeWindow.Get()) top->CloseWindow(false);
  if (w) w->ShowWindow(std::move(onBegin), std::move(onComplete));
}

void UIController::HideWindow(UIWindows windowName, Callback onBegin, Callback onComplete) {
  if (UIWindow* w = GetWindow(windowName))
    return w->CloseWindow(false, std::move(onBegin), std::move(onComplete));
  if (onBegin) onBegin();
  if (onComplete) onComplete();
}

void UIController::HideAllScreens() {
  // Checking the list size as well keeps the index valid if the list has shrunk since InitApp.
  for (int i = 0; i < _screensCount && i < int(screens.size()); ++i)
    if (UIScreen* s = screens[size_t(i)].Get(); s && s->IsActive()) s->CloseScreen(true);
}

void UIController::HideAllWindows(bool forceClose) {
  for (int i = 0; i < _windowsCount && i < int(windows.size()); ++i)
    if (UIWindow* w = windows[size_t(i)].Get(); w && w->IsActive()) w->CloseWindow(forceClose);
}

bool UIController::IsAnyWindowOpen() const {
  for (const auto& w : windows)
    if (w && w->IsActive()) return true;
  return false;
}

// The result does not wait for the dialog. The callback runs only when the dialog is answered,
// whichever way, so with showDialog false or a working connection it is not called.
bool UIController::CheckIfConnectedToInternet(bool showDialog, Callback noInternetCallback) {
  if (!Game::isConnectedToInternet() && showDialog) {
    DialogBox::Show(Game::GetLocTxt(LKeys::NONET), Game::GetLocTxt(LKeys::CHECKCONNECTION),
                    Game::GetLocTxt(LKeys::OK), [noInternetCallback](bool, bool) {
                      if (noInternetCallback) noInternetCallback();
                    });
  }
  return Game::isConnectedToInternet();
}

bool UIController::CheckIfLoggedInToCurrentSession(bool showDialog, Callback loginCallback) {
  // An unset hook counts as not logged in. The state is asked again for the return value, after
  // any dialog has been put up.
  auto loggedIn = [] { return UIHooks::loggedInToCurrentSession && UIHooks::loggedInToCurrentSession(); };
  if (!loggedIn() && showDialog) {
    DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::NOTLOGGEDINMESSAGE),
                    Game::GetLocTxt(LKeys::OK), [loginCallback](bool, bool) {
                      if (loginCallback) loginCallback();
                    });
  }
  return loggedIn();
}

}  // namespace ZelkUiFramework
