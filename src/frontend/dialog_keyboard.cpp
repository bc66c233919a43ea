/*
 * Turns key presses into choices among the buttons of the dialog on show. Each press gathers the
 * usable buttons afresh and looks up the remembered focus among them, so a button that was hidden
 * or disabled meanwhile counts as no choice. Arrows and Tab move the focus ring; Enter and Space
 * drop the focus and click.
 */
#include "frontend/dialog_keyboard.h"

#include <algorithm>

#include "frontend/mac_title_build.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "ui/dialog_box.h"

namespace ruvo {

void DialogKeyboard::Awake() {
  subscription_ = GetEngine().GetInput().onKey.Subscribe([this](const engine::KeyEvent& e) {
    if (e.down) OnKey(e.key);
  });
}

// Lists the visible, enabled buttons in the order yes, no, ok, which is also the order the arrows
// follow. Empty when there is no dialog box.
std::vector<engine::GameObject*> DialogKeyboard::Buttons() const {
  std::vector<engine::GameObject*> list;
  Dialog* box = DialogBox::mInst ? DialogBox::mInst->mBox.Get() : nullptr;
  if (!box) return list;
  for (auto* b : {&box->yesButton, &box->noButton, &box->okButton})
    if (*b && (*b)->GetGameObject().ActiveInHierarchy() &&
        (*b)->state() == ZelkUiFramework::ButtonState::Enabled)
      list.push_back(&(*b)->GetGameObject());
  return list;
}

// Moves the ring from the old button to the new one; null just clears it. The ring is created on a
// button's first focus and reused afterwards.
void DialogKeyboard::Focus(engine::GameObject* object) {
  if (auto* old = focused_.Get())
    if (auto* ring = old->FindChild("FocusRing")) ring->SetActive(false);
  focused_ = object ? object->GetHandle() : engine::Handle<engine::GameObject>{};
  if (!object) return;
  if (!object->FindChild("FocusRing")) title_build::AddFocusRing(*object, 16);
  object->FindChild("FocusRing")->SetActive(true);
}

bool DialogKeyboard::OnKey(int key) {
  if (!DialogBox::showingDialog()) {
    // Clears a focus left over from a dialog that closed some other way.
    if (focused_) Focus(nullptr);
    return false;
  }
  const auto list = Buttons();
  if (list.empty()) return false;
  auto it = std::find(list.begin(), list.end(), focused_.Get());
  // Nothing chosen yet: a dialog whose yes destroys something starts on its no.
  Dialog* box = DialogBox::mInst ? DialogBox::mInst->mBox.Get() : nullptr;
  if (it == list.end() && box && box->yesDestructive() && box->noButton)
    it = std::find(list.begin(), list.end(), &box->noButton->GetGameObject());
  switch (key) {
    case engine::kKeyLeft:
    case engine::kKeyRight:
    case engine::kKeyUp:
    case engine::kKeyDown:
    case engine::kKeyTab: {
      const int step = key == engine::kKeyLeft || key == engine::kKeyUp ? -1 : 1;
      const int n = int(list.size());
      if (it == list.end()) {
        Focus(step > 0 ? list.front() : list.back());
      } else {
        // Wraps at both ends. Adding n keeps a step left of the first button from going negative:
        // with three buttons, (-1 % 3 + 3) % 3 = 2, the last.
        Focus(list[size_t(((int(it - list.begin()) + step) % n + n) % n)]);
      }
      return true;
    }
    case engine::kKeyEnter:
    case engine::kKeySpace: {
      engine::GameObject* chosen = it == list.end() ? list.front() : *it;
      Focus(nullptr);  // the answer closes the dialog; the next one starts without a choice
      auto* button = chosen->GetComponent<ZelkUiFramework::UIButton>();
      button->PlaySound();
      button->TriggerClick();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ruvo
