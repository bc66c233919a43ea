// The message layer's dialogs answered from the keyboard, in every scene: Left/Right (or Tab) choose a
// button, Enter or Space presses the chosen one (when none was chosen the confirming one, or the other
// one when confirming would destroy something, as quitting does); Escape stays
// the back key of the scene, which closes a dialog as cancelled. Lives beside the DialogBox in the
// persistent scene.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"

namespace ruvo {

class DialogKeyboard : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override { subscription_ = {}; }
  // Handles one key press while a dialog shows; true when it did something.
  bool OnKey(int key);
  engine::GameObject* Focused() const { return focused_.Get(); }

 private:
  std::vector<engine::GameObject*> Buttons() const;
  void Focus(engine::GameObject* object);
  engine::Handle<engine::GameObject> focused_;
  engine::Subscription subscription_;
};

}  // namespace ruvo
