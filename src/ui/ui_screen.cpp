/*
 * Shows and closes a screen with two tweens: a move, which carries the shared flag and the
 * callbacks, and a fade, which changes opacity alone. Showing runs from panelEntryPos to the
 * origin in 0.4 seconds, closing from the origin to panelExitPos in 0.2. Paths without animation
 * jump to the end state and call onComplete but not onBegin.
 */
#include "ui/ui_screen.h"

#include "cards/game.h"
#include "platform/engine/object.h"
#include "ui/ui_hooks.h"

using ruvo::Game;
using ruvo::engine::Ease;
namespace tween = ruvo::engine::tween;

void UIScreen::ShowScreen(ScreenTweenCallback onBegin, ScreenTweenCallback onComplete) {
  if (Game::tweeningUI) return;
  auto& object = GetGameObject();
  auto& rect = GetTransform();
  rect.MakeRect();
  // Recorded before the slide begins, so activeScreen already names this screen while it is still
  // moving in.
  UIGame::activeScreen = HandleAs<UIScreen>();
  KillTweens();
  // This branch leaves the banner and the slide sound alone.
  if (!hasEntryAnimation) {
    Game::tweeningUI = false;
    rect.SetAnchoredPosition({0, 0});
    object.SetActive(true);
    if (auto* g = Group()) g->alpha = 1;
    Game::SetUIState(static_cast<int>(screenName));
    if (onComplete) onComplete();
    return;
  }
  // Position and zero opacity are set before activation, so the screen does not flash at its
  // resting place.
  rect.SetAnchoredPosition(panelEntryPos);
  if (auto* g = Group()) {
    g->alpha = 0;
    auto handle = g->HandleAs<ruvo::canvas::CanvasGroup>();
    fadeTween_ = tween::Float(*this, 0, 1, SCREENANIMATIONTIME, [handle](float a) {
                   if (handle) handle->alpha = a;
                 }).SetEase(Ease::CircOut);
  }
  ZelkUiFramework::UIHooks::PlaySlide();
  object.SetActive(true);
  const bool banner = showBannerAd;
  const UIScreens name = screenName;
  // The tween callbacks capture handles and copies rather than this, so they can still run if the
  // screen is gone.
  auto panel = HandleAs<UIPanel>();
  moveTween_ = tween::AnchoredMove(object, panelEntryPos, {0, 0}, SCREENANIMATIONTIME)
                   .SetEase(Ease::CircOut)
                   .OnStart([panel, banner, onBegin] {
                     if (banner)
                       ZelkUiFramework::UIHooks::ShowBanner();
                     else
                       ZelkUiFramework::UIHooks::HideBanner();
                     Hold(panel);
                     if (onBegin) onBegin();
                   })
                   .OnComplete([panel, name, onComplete] {
                     // The flag is released before onComplete; otherwise a screen or window opened
                     // from that callback would be dropped.
                     Release(panel);
                     Game::SetUIState(static_cast<int>(name));
                     if (onComplete) onComplete();
                   });
}

void UIScreen::CloseScreen(bool forceClose, ScreenTweenCallback onBegin, ScreenTweenCallback onComplete) {
  if (Game::tweeningUI) return;
  auto& object = GetGameObject();
  GetTransform().MakeRect();
  if (!hasExitAnimation) {
    KillTweens();
    Game::tweeningUI = false;
    if (auto* g = Group()) g->alpha = 0;
    object.SetActive(false);
    if (onComplete) onComplete();
    return;
  }
  // An inactive screen has nothing to slide out, so it takes the immediate path below, as a forced
  // close does.
  if (!forceClose && object.ActiveSelf()) {
    KillTweens();
    constexpr float kExitTime = 0.2f;
    if (auto* g = Group()) {
      auto handle = g->HandleAs<ruvo::canvas::CanvasGroup>();
      fadeTween_ = tween::Float(*this, 1, 0, kExitTime, [handle](float a) {
                     if (handle) handle->alpha = a;
                   }).SetEase(Ease::CircIn);
    }
    auto self = object.GetHandle();
    auto panel = HandleAs<UIPanel>();
    moveTween_ = tween::AnchoredMove(object, {0, 0}, panelExitPos, kExitTime)
                     .SetEase(Ease::CircIn)
                     .OnStart([panel, onBegin] {
                       Hold(panel);
                       if (onBegin) onBegin();
                     })
                     .OnComplete([panel, self, onComplete] {
                       Release(panel);
                       if (self) self->SetActive(false);
                       if (onComplete) onComplete();
                     });
    return;
  }
  // The immediate path leaves opacity as it stands; ShowScreen resets it in both of its branches.
  KillTweens();
  Game::tweeningUI = false;
  object.SetActive(false);
  if (onComplete) onComplete();
}
