// The components that dress the headless table for the screen: each reads what the table logic set
// (labels, shown flags, card codes, seats) and shows it; none of them changes the game.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas/image.h"
#include "platform/canvas/pointer.h"
#include "platform/canvas/text.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "table/table_widgets.h"

namespace ruvo {
class GameScene;
class Card;
}  // namespace ruvo

namespace ruvo::tableview {

// Copies the logic's TextLabel on the same object into the canvas text when it changes.
class LabelMirror : public engine::Component {
 public:
  std::string prefix;  // shown before the label's text (an icon, a word)
  void LateUpdate() override;

 private:
  std::string shown_ = "\x01";
};

// A label of the table's own canvas in the current language: its text is the localised text of `key`,
// refilled when the language changes.
class KeyedText : public engine::Component {
 public:
  int key = 0;  // an LKeys value
  void OnEnable() override { LateUpdate(); }
  void LateUpdate() override;
};
// Adds a bold, self-shrinking text of `size` showing the localised `key`.
canvas::Text* AddKeyedText(engine::GameObject& o, int key, float size);

// A card object on screen: the face of its code, the back, the "not playable now" veil, the keyboard
// focus ring of a playable card in the local player's turn.
class CardView : public engine::Component {
 public:
  static inline engine::Handle<Card> focused;  // the hand card the keyboard points at

  void LateUpdate() override;

 private:
  std::string face_;
};

// The tap on a card: enabled only while the card is in the local hand, where it is the table's card tap.
// Pointing at a hand card chooses it, as the arrow keys do (the chosen card stands a little higher).
class HandCardTap : public engine::Component,
                    public canvas::IPointerClickHandler,
                    public canvas::IPointerEnterHandler {
 public:
  void OnPointerClick(const canvas::PointerEventData&) override;
  void OnPointerEnter(const canvas::PointerEventData&) override;
};

// Shows `sprite`, drawn for `px` pixels, on the object's image (added when it has none).
canvas::Image* Picture(engine::GameObject& o, const std::string& sprite, engine::Vec2 px,
                       bool raycast = false);

// Builds a card object with its images (the table's card template).
engine::GameObject* BuildCardObject(engine::GameObject& parent);

// Opponent hands fan out from the holder along `step` (canvas units per card), never longer than
// `maxSpan`; the offset goes on the card's pictures so a flying card heads for its own place.
class HandFan : public engine::Component {
 public:
  engine::Vec2 step{18, 0};
  float maxSpan = 240;
  void LateUpdate() override;
};

// Places everything of the table for the canvas size and the number of seats, and fits the local hand
// between the seat widget and the buttons.
class TableLayout : public engine::Component {
 public:
  void LateUpdate() override;
  void Relayout();

 private:
  engine::Vec2 size_{};
  int seats_ = -1, handCount_ = -1;
};

// The seat widget's pictures: avatar, card-count badge, timer ring, turn glow.
class SeatView : public engine::Component {
 public:
  int seat = 0;
  void LateUpdate() override;

 private:
  int avatar_ = -100;
  int turn_ = -1;
};

// The running colour behind the pile and the tint of the pile ring.
class RunningColourView : public engine::Component {
 public:
  void LateUpdate() override;

 private:
  int shown_ = -1;
};

// Keyboard play: arrows choose a hand card, Enter (or Space) plays it, D draws, P passes, U shouts,
// 1-4 pick the wild colour. Escape is the framework's back key. Keys do nothing while a screen other
// than the table, a window or a dialog is up.
class TableKeyboard : public engine::Component {
 public:
  void Start() override;
  // One key as the player pressed it; true when the table took it.
  bool Press(int key);
  // The pause screen's entry the keyboard focus is on, or null.
  engine::GameObject* MenuFocus() const { return menuFocus_.Get(); }

 private:
  void moveFocus(int by);
  // On the pause screen: Up/Down/Tab move a visible focus among its entries, Enter/Space presses the
  // focused one. In a window, Enter closes it.
  bool PressInMenu(int key);
  void FocusMenu(engine::GameObject* entry);
  engine::Subscription sub_;
  engine::Handle<engine::GameObject> menuFocus_;
};

GameScene* TableOf(const engine::Component& c);

}  // namespace ruvo::tableview
