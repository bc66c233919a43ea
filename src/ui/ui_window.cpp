/*
 * Slides a window panel in and out, fading it as well when it has a canvas group. ShowWindow and
 * CloseWindow both do nothing while Game::tweeningUI is set: the request is dropped, not queued,
 * and its callbacks do not run. Otherwise they kill the running tweens before starting new ones,
 * and the rest happens in the tweens' start and completion callbacks, which reach the objects
 * through handles.
 */
#include "ui/ui_window.h"

#include "cards/game.h"
#include "platform/engine/object.h"
#include "ui/ui_hooks.h"
#include "ui/ui_screen.h"

using ruvo::Game;
using ruvo::engine::Ease;
namespace tween = ruvo::engine::tween;

// With no active screen the banner is hidden as well.
void UIWindow::RestoreBannerForScreen() {
  UIScreen* screen = UIGame::activeScreen.Get();
  if (screen && screen->showBannerAd)
    ZelkUiFramework::UIHooks::ShowBanner();
  else
    ZelkUiFramework::UIHooks::HideBanner();
}

void UIWindow::ShowWindow(WindowTweenCallback onBegin, WindowTweenCallback onComplete) {
  if (Game::tweeningUI) return;
  auto& object = GetGameObject();
  GetTransform().MakeRect();
  KillTweens();
  if (auto* g = Group()) {
    ZelkUiFramework::UIHooks::PlaySlide();
    g->alpha = 0;
    auto handle = g->HandleAs<ruvo::canvas::CanvasGroup>();
    fadeTween_ = tween::Float(*this, 0, 1, WINDOWANIMATIONTIME, [handle](float a) {
                   if (handle) handle->alpha = a;
                 }).SetEase(Ease::CircOut);
  }
  // Placed at the entry position before OnStart activates the object, so it does not appear at its
  // old place first.
  GetTransform().SetAnchoredPosition(panelEntryPos);
  auto self = object.GetHandle();
  // Copied now, so a later change of showBannerAd does not affect this transition.
  const bool banner = showBannerAd;
  auto panel = HandleAs<UIPanel>();
  moveTween_ = tween::AnchoredMove(object, panelEntryPos, {0, 0}, WINDOWANIMATIONTIME)
                   .SetEase(Ease::CircOut)
                   .OnStart([panel, self, banner, onBegin] {
                     if (self) self->SetActive(true);
                     if (banner)
                       ZelkUiFramework::UIHooks::ShowBanner();
                     else
                       ZelkUiFramework::UIHooks::HideBanner();
                     if (onBegin) onBegin();
                     Hold(panel);
                   })
                   .OnComplete([panel, onComplete] {
                     Release(panel);
                     if (onComplete) onComplete();
                   });
  // Set as soon as the tween is created, not when the slide ends.
  UIGame::activeWindow = HandleAs<UIWindow>();
}

void UIWindow::CloseWindow(bool forceClose, WindowTweenCallback onBegin, WindowTweenCallback onComplete) {
  if (Game::tweeningUI) return;
  auto& object = GetGameObject();
  GetTransform().MakeRect();
  // A forced close, or one on an object already inactive, skips the animation and takes the
  // immediate path below.
  if (!forceClose && object.ActiveSelf()) {
    KillTweens();
    if (auto* g = Group()) {
      g->alpha = 1;
      auto handle = g->HandleAs<ruvo::canvas::CanvasGroup>();
      // The fade takes 0.4 s against 0.5 s for the slide, so the panel is fully transparent for
      // the last 0.1 s.
      fadeTween_ = tween::Float(*this, 1, 0, 0.4f, [handle](float a) {
                     if (handle) handle->alpha = a;
                   }).SetEase(Ease::CircIn);
    }
    auto self = object.GetHandle();
    auto panel = HandleAs<UIPanel>();
    moveTween_ = tween::AnchoredMove(object, {0, 0}, panelExitPos, WINDOWANIMATIONTIME)
                     .SetEase(Ease::CircIn)
                     .OnStart([panel, onBegin] {
                       RestoreBannerForScreen();
                       if (onBegin) onBegin();
                       Hold(panel);
                     })
                     .OnComplete([panel, self, onComplete] {
                       Release(panel);
                       // Deactivated before onComplete, so the callback finds the window already
                       // closed.
                       if (self) self->SetActive(false);
                       if (onComplete) onComplete();
                     });
    return;
  }
  KillTweens();
  RestoreBannerForScreen();
  Game::tweeningUI = false;
  object.SetActive(false);
  // On this path onComplete runs before CloseWindow returns, and onBegin is not called.
  if (onComplete) onComplete();
}
