// Keyboard play on the desktop title: arrows (or Tab) move a visible focus among the buttons of what is
// on top, Enter or Space presses the focused one; in the player-count window 2, 3, 4 and Left/Right pick
// the count and Enter starts; M and S switch music and sound; Escape is the back key. In a dialog,
// Left/Right choose between its buttons and Enter presses the chosen one (the confirming one at first).
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "platform/engine/input.h"

namespace ruvo {

class MacTitleScene;

class TitleKeyboard : public engine::Component {
 public:
  engine::Handle<MacTitleScene> title;

  void Awake() override;
  void OnDestroy() override { subscription_ = {}; }
  // Handles one key press; true when it did something (tests call it directly).
  bool OnKey(int key);
  // The object the keyboard focus is on, or null.
  engine::GameObject* Focused() const { return focused_.Get(); }

 private:
  std::vector<engine::GameObject*> Focusables() const;
  void Move(int step);
  void Focus(engine::GameObject* object);
  bool Press(engine::GameObject* object);
  engine::Handle<engine::GameObject> focused_;
  engine::Subscription subscription_;
};

}  // namespace ruvo
