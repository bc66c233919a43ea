/*
 * Builds the card objects and keeps the table's pictures and texts in step with the logic, frame
 * by frame, while taps and keys go the other way as calls on GameScene. BuildCardObject makes the
 * named child pictures that the views later look up by name, so a renamed child is silently
 * skipped. CardView::focused is shared: the pointer, a tap and the arrow keys set it, CardView
 * draws it, and Enter plays it. TableKeyboard::Press first decides whether a key belongs to a menu
 * or to the table, then hands it on.
 */
#include "table/view/table_parts.h"

#include <algorithm>
#include <cmath>

#include "cards/card.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "cards/kelo.h"
#include "common/localization/l_keys.h"
#include "platform/art/card_art.h"
#include "platform/canvas/build.h"
#include "platform/canvas/button.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/image.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "table/card_manager.h"
#include "table/game_scene.h"
#include "table/profile.h"
#include "ui/dialog_box.h"
#include "ui/sprite_library.h"
#include "ui/ui_button.h"
#include "ui/ui_controller.h"
#include "ui/ui_hooks.h"

namespace ruvo::tableview {

// An existing image keeps its colour and enabled state, but raycastTarget is written on each call,
// so a repeat call with the default turns pointer hits off. Fractions of a pixel are dropped:
// 639.9 asks for 639.
canvas::Image* Picture(engine::GameObject& o, const std::string& sprite, engine::Vec2 px, bool raycast) {
  auto* img = o.GetComponent<canvas::Image>();
  if (!img) img = canvas::AddImage(o, {1, 1, 1, 1});
  img->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(sprite, int(px.x), int(px.y));
  img->raycastTarget = raycast;
  return img;
}

using engine::GameObject;
using engine::Vec2;

// The search starts at the component's own object and climbs, so the nearest GameScene wins.
// Outside a table the result is null, which callers have to check.
GameScene* TableOf(const engine::Component& c) {
  for (const GameObject* o = &c.GetGameObject(); o; o = o->Parent())
    if (auto* t = o->GetComponent<GameScene>()) return t;
  return nullptr;
}

namespace {

canvas::SpritePtr sprite(const std::string& name, int w, int h) {
  return ZelkUiFramework::SpriteLibrary::Current().Get(name, w, h);
}

canvas::Image* picture(GameObject& o, const std::string& name, int w, int h) {
  auto* img = o.GetComponent<canvas::Image>();
  if (!img) img = canvas::AddImage(o, {1, 1, 1, 1});
  img->sprite = sprite(name, w, h);
  img->raycastTarget = false;
  return img;
}

// Sets the offset rather than adding to it, so calling it every frame does not make the pictures
// drift. The card's own position stays with the logic, and PileView reads that one to tell whether
// a card has landed.
void setVisualOffset(GameObject& card, Vec2 offset) {
  for (const char* part : {"shadow", "card_front", "card_back", "state", "veil", "focus"})
    if (auto* o = card.FindChild(part)) o->GetTransform().SetAnchoredPosition(offset);
}

}  // namespace

void LabelMirror::LateUpdate() {
  auto* label = GetGameObject().GetComponent<TextLabel>();
  auto* text = GetGameObject().GetComponent<canvas::Text>();
  if (!label || !text) return;
  // An empty label drops the prefix too, so no icon is left standing alone. shown_ starts as a
  // text no label is expected to hold, so even a first empty label is written.
  const std::string want = label->text.empty() ? std::string() : prefix + label->text;
  if (want == shown_) return;
  shown_ = want;
  text->SetText(want);
}

void KeyedText::LateUpdate() {
  auto* text = GetGameObject().GetComponent<canvas::Text>();
  if (!text) return;
  std::string want = Game::GetLocTxt(static_cast<ZelkUiFramework::LKeys>(key));
  if (want != text->GetText()) text->SetText(std::move(want));
}

canvas::Text* AddKeyedText(GameObject& o, int key, float size) {
  auto* text = canvas::AddText(o, "", size);
  text->font.bold = true;
  // With wrapping off, a long translation shrinks, down to size 10, instead of breaking into a
  // second line.
  text->wrap = false;
  text->autoSize = true;
  text->fontSizeMin = 10;
  o.AddComponent<KeyedText>()->key = key;
  return text;
}

engine::GameObject* BuildCardObject(GameObject& parent) {
  auto* card = parent.CreateChild("card");
  card->GetTransform().MakeRect();
  card->GetTransform().SetSize({120, 180});
  auto* shadow = canvas::AddRect(*card, "shadow", {0.5f, 0.5f}, {0, 0}, {142, 206});
  picture(*shadow, "card_shadow", 142, 206);
  auto* front = canvas::AddStretched(*card, "card_front");
  canvas::AddImage(*front, {1, 1, 1, 1})->raycastTarget = false;
  // These stay without images here: CardView draws the whole face as one sprite on card_front.
  for (const char* part : {"card_color", "num_top", "num_center", "num_bottom"})
    front->CreateChild(part);
  auto* back = canvas::AddStretched(*card, "card_back");
  picture(*back, std::string(art::kCardBackSprite), 240, 360);
  auto* state = canvas::AddStretched(*card, "state");
  picture(*state, "card_dim", 240, 360);
  state->SetActive(false);
  auto* veil = canvas::AddStretched(*card, "veil");
  picture(*veil, "card_dim", 240, 360);
  veil->SetActive(false);
  auto* focus = canvas::AddRect(*card, "focus", {0.5f, 0.5f}, {0, 0}, {132, 192});
  picture(*focus, "card_focus", 264, 384);
  focus->SetActive(false);
  card->AddComponent<Card>();
  card->AddComponent<CardView>();
  // Off until CardView finds the card in the local hand.
  card->AddComponent<HandCardTap>()->SetEnabled(false);
  return card;
}

void CardView::LateUpdate() {
  auto* card = GetGameObject().GetComponent<Card>();
  if (!card) return;
  auto& o = GetGameObject();
  auto* front = o.FindChild("card_front");
  if (front && card->mCardStr != face_) {
    face_ = card->mCardStr;
    if (auto* img = front->GetComponent<canvas::Image>())
      img->sprite = sprite(art::CardSpriteName(face_), 240, 360);
  }
  const bool local = card->mSource == CardSource::Player;
  // The table is looked up for local cards only; for the others it stays null, which keeps their
  // veil off.
  GameScene* table = local ? TableOf(*this) : nullptr;
  // Veiled for the whole of the local turn until a card is committed: not only while taps are open
  // (they open half a second into the turn and again 0.7 s after a drawn card landed, and every card
  // looked playable until then).
  bool veiled = false;
  if (table && table->isMyTurn() && !table->mIsLocalPlayerPlayed && !table->mIsTimeout && !table->mRoundEnd)
    veiled = !KELO::canPlay(*card, table->getTopCardInCenterPile(), table->mRunningColor);
  if (auto* veil = o.FindChild("veil"); veil && veil->ActiveSelf() != veiled) veil->SetActive(veiled);
  const bool focusedHere = local && focused.Peek() == card;
  if (auto* ring = o.FindChild("focus"); ring && ring->ActiveSelf() != focusedHere)
    ring->SetActive(focusedHere);
  // The front is the one picture that can be hit by the pointer, as the others are built with
  // raycasts off; outside the local hand it is switched off too.
  if (front)
    if (auto* img = front->GetComponent<canvas::Image>()) img->raycastTarget = local;
  if (auto* tap = o.GetComponent<HandCardTap>(); tap && tap->Enabled() != local) tap->SetEnabled(local);
  // Under a HandFan the fan sets the offsets itself, and writing them here as well would undo its
  // work. Elsewhere the back's position stands for all the pictures, so a card that has left a fan
  // returns to 0 and the focused card is raised by 18.
  if (!o.Parent() || !o.Parent()->GetComponent<HandFan>()) {
    const Vec2 want{0, focusedHere ? 18.0f : 0.0f};
    if (auto* f = o.FindChild("card_back"); f && !(f->GetTransform().AnchoredPosition() == want))
      setVisualOffset(o, want);
  }
}

void HandCardTap::OnPointerEnter(const canvas::PointerEventData&) {
  auto* card = GetGameObject().GetComponent<Card>();
  if (card && card->mSource == CardSource::Player) CardView::focused = card->HandleAs<Card>();
}

void HandCardTap::OnPointerClick(const canvas::PointerEventData&) {
  auto* card = GetGameObject().GetComponent<Card>();
  // CardView switches this component only at its next LateUpdate, so the source is checked again
  // for a card that has just left the hand.
  if (!card || card->mSource != CardSource::Player) return;
  if (GameScene* table = TableOf(*this)) {
    CardView::focused = card->HandleAs<Card>();
    table->onCardTap(card);
  }
}

void HandFan::LateUpdate() {
  std::vector<GameObject*> cards;
  for (const auto& child : GetGameObject().Children())
    if (child->ActiveSelf() && child->GetComponent<Card>()) cards.push_back(child.get());
  const int n = int(cards.size());
  if (n == 0) return;
  // The span is measured between the first and last card's centres. With a step of 18 and a
  // maxSpan of 240, 21 cards would need 360, so they shrink to 12 apart and run from -120 to 120;
  // a single card gets no offset.
  const float length = std::hypot(step.x, step.y) * float(n - 1);
  const float shrink = length > maxSpan && length > 0 ? maxSpan / length : 1;
  for (int i = 0; i < n; ++i) {
    // Counting from the middle centres the fan on its holder. The offset is applied inside the
    // card, so for a card drawn at OPPNT_CARD_SCALE the division brings the spacing back to the
    // holder's units.
    const float k = (float(i) - float(n - 1) / 2) * shrink / CardManager::OPPNT_CARD_SCALE;
    setVisualOffset(*cards[size_t(i)], {step.x * k, step.y * k});
  }
}

void SeatView::LateUpdate() {
  auto* profile = GetGameObject().GetComponent<Profile>();
  if (!profile) return;
  // avatar_ starts at -100, so a first value of -1 still counts as a change and brings up the
  // placeholder. Numbers past the last guest picture wrap round to the first.
  if (profile->mAvatar != avatar_) {
    avatar_ = profile->mAvatar;
    if (auto* a = GetGameObject().FindChild("avatar_frame"))
      if (auto* pic = a->FindChild("avatar"))
        picture(*pic,
                avatar_ >= 0 ? art::AvatarSpriteName(avatar_ % art::kGuestAvatarCount) : "avatar_placeholder",
                192, 192);
  }
  if (auto* timer = profile->mTimer.Get()) {
    if (auto* img = timer->GetGameObject().GetComponent<canvas::Image>()) {
      img->SetFillAmount(timer->timerImage.fillAmount);
      img->SetEnabled(timer->timerImage.visible);
    }
  }
  // Whose turn: besides the glow behind the avatar, the name plate turns gold.
  auto* glow = GetGameObject().FindChild("TurnIndicator");
  // The turn is read from the glow the logic switches, and a missing glow counts as no turn. turn_
  // starts at -1, so the colours are written on the first frame either way.
  const int turn = glow && glow->ActiveSelf() ? 1 : 0;
  if (turn != turn_) {
    turn_ = turn;
    if (auto* plate = GetGameObject().FindChild("name_plate"))
      if (auto* img = plate->GetComponent<canvas::Image>())
        img->color = turn ? engine::Color{1.0f, 0.8f, 0.28f, 1} : engine::Color{0.02f, 0.06f, 0.1f, 0.7f};
    if (auto* text = componentOf<canvas::Text>(profile->mName))
      text->color = turn ? engine::Color{0.12f, 0.08f, 0.02f, 1} : engine::Color{1, 1, 1, 1};
  }
  // The count badge only says something while the seat holds cards.
  if (auto* badge = GetGameObject().FindChild("count_badge")) {
    auto* label = componentOf<TextLabel>(profile->mCardCountText);
    const bool show = label && !label->text.empty() && label->text != "0";
    if (badge->ActiveSelf() != show) badge->SetActive(show);
  }
}

void RunningColourView::LateUpdate() {
  GameScene* table = TableOf(*this);
  if (!table) return;
  const bool started =
      !table->mDiscardPileCards.empty() && !(table->mCenterSpriteTint == engine::Color::Clear());
  // A clear centre tint counts as not started, even with cards on the pile.
  const int c = started ? int(table->mRunningColor) : -1;
  if (c == shown_) return;
  shown_ = c;
  static const char* kNames[] = {"running_color_r", "running_color_g", "running_color_b", "running_color_y"};
  auto* img = GetGameObject().GetComponent<canvas::Image>();
  if (!img) return;
  // The range check also guards the array: the sprite is looked up only when the image was
  // enabled, so c is then 0 to 3.
  img->SetEnabled(c >= 0 && c < 4);
  if (img->Enabled()) img->sprite = sprite(kNames[c], 360, 360);
}

void TableKeyboard::Start() {
  // The handler captures this, so the subscription is held in sub_ and must not outlive the
  // component. Key releases are ignored.
  sub_ = GetEngine().GetInput().onKey.Subscribe([this](const engine::KeyEvent& e) {
    if (e.down && IsActiveAndEnabled()) Press(e.key);
  });
}

void TableKeyboard::moveFocus(int by) {
  GameScene* table = GetGameObject().GetComponent<GameScene>();
  RuvoPlayer* me = table ? table->seat(0) : nullptr;
  if (!me || me->mCards.empty()) return;
  int at = -1;
  // Empty slots are passed over, so an unset focus cannot match one.
  for (size_t i = 0; i < me->mCards.size(); ++i)
    if (me->mCards[i] && me->mCards[i].Peek() == CardView::focused.Peek()) at = int(i);
  const int n = int(me->mCards.size());
  // With no focused card in the hand, moving forward starts at the first card and moving back at
  // the last. The ends do not wrap: in a hand of 7, index 6 plus 1 stays 6.
  at = at < 0 ? (by > 0 ? 0 : n - 1) : std::clamp(at + by, 0, n - 1);
  CardView::focused = me->mCards[size_t(at)];
}

namespace {

// The window on top, while it is open (the handle outlives the window's closing).
UIWindow* OpenWindow() {
  UIWindow* window = UIGame::activeWindow.Get();
  return window && window->IsActive() ? window : nullptr;
}

// Presses a pause-screen entry as a click would.
void PressEntry(engine::GameObject& entry) {
  // The UIButton path comes first and excludes the other, so an entry with both components is
  // pressed once.
  if (auto* b = entry.GetComponent<ZelkUiFramework::UIButton>()) {
    b->PlaySound();
    b->TriggerClick();
  } else if (auto* button = entry.GetComponent<canvas::Button>()) {
    button->onClick.Raise();
  }
}

}  // namespace

void TableKeyboard::FocusMenu(engine::GameObject* entry) {
  // The old ring goes out before the handle is replaced, since afterwards nothing here would lead
  // back to it.
  if (auto* old = menuFocus_.Get())
    if (auto* ring = old->FindChild("FocusRing")) ring->SetActive(false);
  menuFocus_ = entry ? entry->GetHandle() : engine::Handle<engine::GameObject>{};
  if (!entry) return;
  engine::GameObject* ring = entry->FindChild("FocusRing");
  if (!ring) {
    // Made at the first focus, then kept and only shown or hidden. It takes no raycasts, so clicks
    // still reach the entry.
    ring = canvas::AddStretched(*entry, "FocusRing", -7);
    auto* image = canvas::AddImage(*ring, {1.0f, 0.82f, 0.3f, 1}, 26);
    image->outline = 5;
    image->raycastTarget = false;
  }
  ring->SetActive(true);
  ring->SetAsLastSibling();
}

bool TableKeyboard::PressInMenu(int key) {
  if (UIWindow* window = OpenWindow()) {
    if (key != engine::kKeyEnter && key != engine::kKeySpace) return false;
    if (auto* close = window->GetGameObject().FindDeep("CloseButton")) PressEntry(*close);
    return true;
  }
  engine::GameObject* panel = nullptr;
  for (auto* scene : GetEngine().Scenes().LoadedScenes())
    for (const auto& root : scene->Roots())
      if (!panel && root->Alive()) panel = root->FindDeep("PausePanel");
  if (!panel || !panel->ActiveInHierarchy()) return false;
  std::vector<engine::GameObject*> entries;
  // The order of the names is the order the keys walk through; hidden entries are left out.
  for (const char* name :
       {"ResumeButton", "MusicRow", "SoundRow", "RulesButton", "HowToPlayButton", "QuitButton"})
    if (auto* o = panel->FindChild(name); o && o->ActiveInHierarchy()) entries.push_back(o);
  if (entries.empty()) return false;
  // A focus that is unset or on an entry now hidden is not found, which gives index -1 and starts
  // the walk afresh.
  const auto at = std::find(entries.begin(), entries.end(), menuFocus_.Get());
  const int n = int(entries.size());
  const int index = at == entries.end() ? -1 : int(at - entries.begin());
  switch (key) {
    case engine::kKeyUp:
    case engine::kKeyLeft:
      // Adding n before the modulo keeps the index from going negative: with 6 entries, 0 goes to
      // 5.
      FocusMenu(entries[size_t(index < 0 ? n - 1 : (index + n - 1) % n)]);
      return true;
    case engine::kKeyDown:
    case engine::kKeyRight:
    case engine::kKeyTab:
      FocusMenu(entries[size_t(index < 0 ? 0 : (index + 1) % n)]);
      return true;
    case engine::kKeyEnter:
    case engine::kKeySpace:
      // The first Enter only shows where the focus is; pressing takes a second one.
      if (index < 0) {
        FocusMenu(entries.front());
        return true;
      }
      PressEntry(*entries[size_t(index)]);
      return true;
    default:
      return false;
  }
}

bool TableKeyboard::Press(int key) {
  GameScene* table = GetGameObject().GetComponent<GameScene>();
  if (!table || DialogBox::showingDialog() || DialogBox::showingLoadingScreen() || Game::tweeningUI)
    return false;
  // Keys typed into a text field (the chat) belong to the field.
  if (auto* events = canvas::EventSystem::Current(); events && events->Focused()) return false;
  // This has to come before the gameplay check, which would turn away the pause screen's keys; it
  // also keeps keys from playing cards under an open window.
  if (Game::uiScreen == int(UIScreens::PauseScreen) || OpenWindow()) return PressInMenu(key);
  if (Game::uiScreen != int(UIScreens::GameplayScreen)) return false;
  switch (key) {
    case engine::kKeyLeft:
    case engine::kKeyUp:
      moveFocus(-1);
      return true;
    case engine::kKeyRight:
    case engine::kKeyDown:
      moveFocus(1);
      return true;
    case engine::kKeyEnter:
    case engine::kKeySpace: {
      Card* card = CardView::focused.Get();
      // The focus may be unset or on a card that has since left the hand. Enter then only chooses
      // the first card, and the next press plays it.
      if (!card || card->mSource != CardSource::Player) {
        moveFocus(1);
        return true;
      }
      table->onCardTap(card);
      return true;
    }
    case 'd':
      table->onDeckTap(GameScene::YOU);
      return true;
    case 'p':
      // The key counts as taken even while the button is hidden.
      if (isShown(table->mEndTurnBtn)) table->onPass();
      return true;
    case 'u':
      if (isShown(table->mRuvoBtn)) table->onPlayerShoutRuvo();
      return true;
    case '1':
    case '2':
    case '3':
    case '4':
      // Maps the keys to colours 0 to 3 in the order WildColourBadge uses: '3' gives 2, shown
      // there as symbol_b.
      table->onColorSelected(key - '1');
      return true;
    default:
      return false;
  }
}

}  // namespace ruvo::tableview
