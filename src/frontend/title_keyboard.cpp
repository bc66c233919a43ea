/*
 * Turns key presses into focus moves and presses on the title page. Each press passes through
 * OnKey, which first gives way to tweens, dialogs and text entry, then tries the shortcuts of the
 * open window, and last the general keys. The list of focusable objects is rebuilt from the
 * scene's flags for each press, so nothing but the focused object is remembered between keys.
 * Focus is the one place that changes that object, which keeps a single ring lit.
 */
#include "frontend/title_keyboard.h"

#include <algorithm>

#include "cards/game.h"
#include "frontend/mac_title_scene.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/input_field.h"
#include "platform/engine/engine.h"
#include "ui/dialog_box.h"

namespace ruvo {

namespace {

// A UIButton is judged by its own state before the general Selectable test; an object with neither
// component counts as usable while it is active. Null is refused, so callers can pass the result
// of a failed lookup.
bool Usable(const engine::GameObject* o) {
  if (!o || !o->ActiveInHierarchy()) return false;
  if (auto* b = o->GetComponent<ZelkUiFramework::UIButton>())
    return b->state() == ZelkUiFramework::ButtonState::Enabled;
  if (auto* s = o->GetComponent<canvas::Selectable>()) return s->IsInteractable();
  return true;
}

void Add(std::vector<engine::GameObject*>& list, engine::GameObject* o) {
  if (Usable(o)) list.push_back(o);
}

template <class T>
engine::GameObject* ObjectOf(const engine::Handle<T>& h) {
  return h ? &h->GetGameObject() : nullptr;
}

}  // namespace

// Only the down half of a key event is acted on, so one press is not handled twice. The
// subscription is dropped in OnDestroy because the lambda holds this.
void TitleKeyboard::Awake() {
  subscription_ = GetEngine().GetInput().onKey.Subscribe([this](const engine::KeyEvent& e) {
    if (e.down) OnKey(e.key);
  });
}

// The order of the returned list is the order in which Move walks. The first window flag that is
// set decides the layer, so buttons behind an open window cannot take the focus.
std::vector<engine::GameObject*> TitleKeyboard::Focusables() const {
  std::vector<engine::GameObject*> list;
  MacTitleScene* t = title.Get();
  if (!t) return list;
  if (DialogBox::showingDialog()) return list;  // answered by the DialogKeyboard
  // Looks names up inside the window until the closing nullptr, so each array must end with one.
  // The names must match those given when the window is built; one that is not found is left out
  // without notice.
  auto window = [](const engine::Handle<engine::GameObject>& w, const char* const* names) {
    std::vector<engine::GameObject*> out;
    if (!w) return out;
    for (const char* const* n = names; *n; ++n)
      Add(out, w->FindDeep(*n));
    return out;
  };
  if (t->isShowingPlayerSelDlg) {
    static const char* const names[] = {"Players2",    "Players3",    "Players4",
                                        "StartButton", "CloseButton", nullptr};
    return window(t->mSelectPlayersDlg, names);
  }
  if (t->isShowingPvtRoomlDlg) {
    static const char* const names[] = {"CreateRoomButton", "JoinRoomButton", "CloseButton", nullptr};
    return window(t->mPrivateRoomDlg, names);
  }
  if (t->isShowingPvtRoomJoinlDlg) {
    static const char* const names[] = {"JoinButton", "CloseButton", nullptr};
    return window(t->mPrivateRoomJoinDlg, names);
  }
  if (t->isShowingSettingsDlg) {
    static const char* const names[] = {
        "NameField",   "Avatar0",     "Avatar1",     "Avatar2",     "Avatar3",     "Avatar4",
        "Avatar5",     "Avatar6",     "Avatar7",     "Avatar8",     "Language_en", "Language_fr",
        "Language_de", "Language_es", "Language_it", "Language_pt", "MusicSwitch", "SfxSwitch",
        "SaveButton",  "CloseButton", nullptr};
    return window(t->mSettingsDlg, names);
  }
  if (t->isShowingNoNetDlg) {
    static const char* const names[] = {"OkButton", nullptr};
    return window(t->mNoInternetDlg, names);
  }
  Add(list, ObjectOf(t->mOfflineBtn));
  Add(list, ObjectOf(t->mOnlineBtn));
  Add(list, ObjectOf(t->mFriendsBtn));
  Add(list, ObjectOf(t->mQuitBtn));
  Add(list, t->mSettingsBtn.Get());
  Add(list, ObjectOf(t->mSoundToggle));
  Add(list, ObjectOf(t->mSfxToggle));
  return list;
}

// The old ring goes off before the new one comes on, so focusing the same object again leaves its
// ring lit. Null clears the focus.
void TitleKeyboard::Focus(engine::GameObject* object) {
  if (auto* old = focused_.Get())
    if (auto* ring = old->FindChild("FocusRing")) ring->SetActive(false);
  focused_ = object ? object->GetHandle() : engine::Handle<engine::GameObject>{};
  if (object)
    if (auto* ring = object->FindChild("FocusRing")) ring->SetActive(true);
}

void TitleKeyboard::Move(int step) {
  const auto list = Focusables();
  if (list.empty()) return Focus(nullptr);
  auto it = std::find(list.begin(), list.end(), focused_.Get());
  // With no focus in this list, a forward step starts at the first entry and a backward step at
  // the last.
  if (it == list.end()) return Focus(step > 0 ? list.front() : list.back());
  const int n = int(list.size());
  const int at = int(it - list.begin());
  // Wraps at both ends: in a list of 5, stepping -1 from 0 gives (-1 + 5) % 5 = 4.
  Focus(list[size_t(((at + step) % n + n) % n)]);
}

// The component tests run from special to general, and the first match decides. True means the
// press was consumed, even when nothing changed.
bool TitleKeyboard::Press(engine::GameObject* object) {
  if (!Usable(object)) return false;
  if (auto* b = object->GetComponent<ZelkUiFramework::UIButton>()) {
    b->PlaySound();
    b->TriggerClick();
    return true;
  }
  if (auto* field = object->GetComponent<canvas::InputField>()) {
    if (!field->IsFocused()) field->Focus();  // typing goes to the field; Enter ends it
    return true;
  }
  if (auto* toggle = object->GetComponent<canvas::Toggle>()) {
    // The chosen member of a group that must keep one on stays on; switching it off would leave
    // the group without a choice.
    if (toggle->IsOn() && toggle->group && !toggle->group->allowSwitchOff) return true;
    toggle->SetIsOn(!toggle->IsOn());
    return true;
  }
  if (auto* button = object->GetComponent<canvas::Button>()) {
    button->onClick.Raise();
    return true;
  }
  return false;
}

bool TitleKeyboard::OnKey(int key) {
  MacTitleScene* t = title.Get();
  if (!t || Game::tweeningUI || DialogBox::showingDialog()) return false;
  // Typing a room code belongs to the input field.
  if (auto* events = canvas::EventSystem::Current(); events && events->Focused() && key != engine::kKeyEnter)
    return false;
  // The focus belongs to one layer; when the layer changes the old focus goes.
  const auto list = Focusables();
  if (focused_ && std::find(list.begin(), list.end(), focused_.Get()) == list.end()) Focus(nullptr);

  if (t->isShowingPlayerSelDlg && !DialogBox::showingDialog()) {
    if (key >= '2' && key <= '4') {
      t->selectPlayerCount(key - '0');
      return true;
    }
    if (key == engine::kKeyLeft || key == engine::kKeyRight) {
      // The count stops at the ends instead of wrapping: Right on 4 stays 4.
      const int count = std::clamp(t->selectedPlayerCount() + (key == engine::kKeyLeft ? -1 : 1), 2, 4);
      t->selectPlayerCount(count);
      return true;
    }
    // Enter or Space starts the game with no focus or with the focus on a count toggle. On
    // StartButton or CloseButton it falls through to Press below, so Close can still be chosen by
    // keyboard.
    if ((key == engine::kKeyEnter || key == engine::kKeySpace) &&
        (!focused_ || focused_->GetComponent<canvas::Toggle>())) {
      t->onLoadGameScene();
      return true;
    }
  }
  // Enter is let past the text entry check above, so it gets here while a room code is being
  // typed.
  if (t->isShowingPvtRoomJoinlDlg && key == engine::kKeyEnter) {
    t->onLoadGameScene();
    return true;
  }
  switch (key) {
    case engine::kKeyDown:
    case engine::kKeyRight:
    case engine::kKeyTab:
      Move(1);
      return true;
    case engine::kKeyUp:
    case engine::kKeyLeft:
      Move(-1);
      return true;
    case engine::kKeyEnter:
    case engine::kKeySpace:
      if (!focused_) {
        Move(1);  // the first press shows where the focus is
        return true;
      }
      return Press(focused_.Get());
    case 'm':
      t->ToggleMusic();
      return true;
    case 's':
      t->ToggleSFX();
      return true;
    default:
      return false;
  }
}

}  // namespace ruvo
