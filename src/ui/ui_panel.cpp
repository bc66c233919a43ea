/*
 * Tracks which panel holds the process-wide transition flag and stops a panel's tweens.
 */
#include "ui/ui_panel.h"

#include "cards/game.h"
#include "platform/engine/object.h"

using ruvo::Game;

bool UIPanel::IsActive() const {
  return GetGameObject().ActiveSelf();
}
bool UIPanel::tweening() {
  return Game::tweeningUI;
}
void UIPanel::setTweening(bool value) {
  Game::tweeningUI = value;
}

void UIPanel::Hold(const ruvo::engine::Handle<UIPanel>& panel) {
  Game::tweeningUI = true;
  if (panel) panel->holdsFlag_ = true;
}

void UIPanel::Release(const ruvo::engine::Handle<UIPanel>& panel) {
  Game::tweeningUI = false;
  if (panel) panel->holdsFlag_ = false;
}

void UIPanel::OnDestroy() {
  // Clears the flag just for the panel that holds it, so destroying an idle panel does not cut
  // short another's transition.
  if (holdsFlag_) Game::tweeningUI = false;
  holdsFlag_ = false;
}

ruvo::canvas::CanvasGroup* UIPanel::Group() {
  // Remembers a failed lookup too, so a group added after the first call is not found.
  if (!lookedUp_) {
    _canvasGroup = GetGameObject().GetComponent<ruvo::canvas::CanvasGroup>();
    lookedUp_ = true;
  }
  return _canvasGroup;
}

void UIPanel::KillTweens() {
  moveTween_.Kill();
  fadeTween_.Kill();
  holdsFlag_ = false;  // a killed transition never ends; whoever killed it answers for the flag
}
