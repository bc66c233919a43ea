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

ruvo::canvas::CanvasGroup* UIPanel::Group() {
  if (!lookedUp_) {
    _canvasGroup = GetGameObject().GetComponent<ruvo::canvas::CanvasGroup>();
    lookedUp_ = true;
  }
  return _canvasGroup;
}

void UIPanel::KillTweens() {
  moveTween_.Kill();
  fadeTween_.Kill();
}
