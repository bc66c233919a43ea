/*
 * Redraws the pile's cues and the felt from LateUpdate, writing to the canvas only where the
 * wanted state differs from the drawn one. The pile view turns the cards' child pictures, so the
 * tilt the logic gave the card itself is left alone. The direction mark and the wild badge reach
 * the GameScene through TableOf and remember in shown_ what they drew, with -1 for hidden; the
 * felt remembers its pixel size.
 */
#include "table/view/table_cues.h"

#include <algorithm>
#include <cmath>

#include "cards/card.h"
#include "cards/game_consts.h"
#include "platform/canvas/image.h"
#include "platform/canvas/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "table/game_scene.h"
#include "table/table_widgets.h"
#include "table/view/table_parts.h"
#include "ui/sprite_library.h"

namespace ruvo::tableview {

using engine::GameObject;

namespace {

constexpr const char* kCardPictures[] = {"shadow", "card_front", "card_back", "state", "veil", "focus"};

// The front speaks for all the pictures, since SetPictureTurn gives them the same angle.
float PictureTurn(const GameObject& card) {
  const GameObject* front = card.FindChild("card_front");
  return front ? front->GetTransform().LocalEulerAngles().z : 0;
}

void SetPictureTurn(GameObject& card, float degrees) {
  for (const char* part : kCardPictures)
    if (auto* o = card.FindChild(part)) o->GetTransform().SetLocalEulerAngles({0, 0, degrees});
}

// Measured from the parent's origin on each axis: (0.4, -0.3) has landed, (0.6, 0) is still
// flying.
bool Landed(const GameObject& card) {
  const auto p = card.GetTransform().LocalPosition();
  return std::abs(p.x) < 0.5f && std::abs(p.y) < 0.5f;
}

}  // namespace

// The sine keeps the result within kMaxTilt for any angle: 90 degrees gives 12 on an even place
// and -12 on an odd one, 30 gives 6 or -6.
float PileView::ReadableTilt(float degrees, int index) {
  const float lean = std::sin(degrees * 3.14159265f / 180);
  return kMaxTilt * lean * (index % 2 == 0 ? 1.0f : -1.0f);
}

void PileView::LateUpdate() {
  std::vector<GameObject*> cards;
  for (const auto& child : GetGameObject().Children())
    if (child->ActiveSelf() && child->GetComponent<Card>()) cards.push_back(child.get());
  // The top card that has arrived, and every card flying in over it, are drawn readable.
  int readableFrom = int(cards.size()) - 1;
  // Stopping at 0 keeps the lowest card readable even in flight; with no cards the index is -1 and
  // neither loop runs. With three cards and the top one flying it ends at 1, so cards 1 and 2 are
  // readable.
  while (readableFrom > 0 && !Landed(*cards[size_t(readableFrom)]))
    --readableFrom;
  const float step = 360 * GetEngine().Time().deltaTime;  // a covered card turns back in a quarter second
  bool easing = false;
  for (int i = 0; i < int(cards.size()); ++i) {
    GameObject& card = *cards[size_t(i)];
    const float own = card.GetTransform().LocalEulerAngles().z;
    const float now = PictureTurn(card);
    float want = 0;
    if (i >= readableFrom) {
      // The pictures turn on top of the card's own tilt, so that is subtracted: 90 on place 0
      // needs 12 - 90 = -78.
      want = ReadableTilt(own, i) - own;
    } else if (now != 0) {
      // Within one step of 0 it lands exactly on 0 instead of swinging past: with a step of 6, 15
      // goes to 9, 3, 0.
      want = std::abs(now) <= step ? 0 : now - std::copysign(step, now);
      easing = want != 0;
    }
    if (want != now) SetPictureTurn(card, want);
  }
  if (easing) canvas::Screen::MarkAnimating();
}

void FeltView::LateUpdate() {
  const auto& screen = canvas::Screen::Get();
  // The limits apply before the comparison, so a window going from 4000 to 5000 pixels wide keeps
  // its 3840 picture.
  const float w = std::clamp(screen.width * screen.pixelsPerPoint, 320.0f, 3840.0f);
  const float h = std::clamp(screen.height * screen.pixelsPerPoint, 240.0f, 3840.0f);
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  Picture(GetGameObject(), sprite, {w, h});
}

void PlayDirectionView::LateUpdate() {
  GameScene* table = TableOf(*this);
  if (!table) return;
  // Skins that show the logic's own arrows at rest need no second pair.
  const bool logicShows = isShown(table->mTurnClockwise) || isShown(table->mTurnAntiClockwise);
  const bool started = !table->mDiscardPileCards.empty();
  const int want = logicShows || !started ? -1 : int(table->mGameDirection);
  if (want == shown_) return;
  shown_ = want;
  auto* img = GetGameObject().GetComponent<canvas::Image>();
  if (!img) return;
  img->SetEnabled(want >= 0);
  if (want < 0) return;
  const bool clockwise = table->mGameDirection == GameScene::GameDirection::Clockwise;
  img->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(
      clockwise ? "direction_clockwise" : "direction_anticlockwise", 400, 400);
}

void WildColourBadge::LateUpdate() {
  GameScene* table = TableOf(*this);
  if (!table) return;
  const Card* top = table->mDiscardPileCards.empty() ? nullptr : table->getTopCardInCenterPile();
  const int colour = int(table->mRunningColor);
  // A colour outside 0 to 3 hides the badge, which also keeps want a valid index into both tables
  // below.
  const int want = top && top->isAnyWild() && colour >= 0 && colour < 4 ? colour : -1;
  if (want == shown_) return;
  shown_ = want;
  const bool show = want >= 0;
  if (GetGameObject().FindChild("Symbol") == nullptr) return;
  for (const auto& child : GetGameObject().Children())
    child->SetActive(show);
  if (auto* img = GetGameObject().GetComponent<canvas::Image>()) img->SetEnabled(show);
  if (!show) return;
  static const char* kSymbols[] = {"symbol_r", "symbol_g", "symbol_b", "symbol_y"};
  static const engine::Color kRing[] = {
      {0.9f, 0.22f, 0.2f, 1}, {0.2f, 0.68f, 0.3f, 1}, {0.18f, 0.42f, 0.85f, 1}, {0.98f, 0.78f, 0.15f, 1}};
  if (auto* ring = GetGameObject().FindChild("Ring"))
    if (auto* img = ring->GetComponent<canvas::Image>()) img->color = kRing[want];
  if (auto* symbol = GetGameObject().FindChild("Symbol")) Picture(*symbol, kSymbols[want], {64, 64});
}

}  // namespace ruvo::tableview
