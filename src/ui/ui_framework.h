// The base of the styled widgets: a hook when the widget is created (applies the style through
// UpdateUI), one when it first becomes active, and UpdateUI, which re-applies the style only when
// Game::modifyUIWhilePlaying is set (the editing tool's live refresh).
#pragma once

#include <string>

#include "cards/game.h"
#include "platform/engine/component.h"

namespace ZelkUiFramework {

class UIFramework : public ruvo::engine::Component {
 public:
  void Awake() override { OnCreated(); }
  void OnEnable() override {
    if (!firstEnabled_) {
      firstEnabled_ = true;
      OnFirstActive();
    }
  }

  virtual void OnCreated() { UpdateUI(); }
  virtual void OnFirstActive() {}
  virtual void UpdateUI() {}

 protected:
  static bool MayRestyle() { return ruvo::Game::modifyUIWhilePlaying; }
  bool firstEnabled_ = false;
};

// A tag on an object, for the few rules that single objects out ("NonButtonChild").
class ObjectTag : public ruvo::engine::Component {
 public:
  explicit ObjectTag(std::string t = {}) : tag(std::move(t)) {}
  std::string tag;
};

bool HasTag(const ruvo::engine::GameObject& object, const std::string& tag);

}  // namespace ZelkUiFramework
