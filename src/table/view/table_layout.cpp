// Where everything of the table goes for the canvas size and the number of seats. A wide canvas puts
// the side seats at the edges with their hands fanned down beside them and the local hand between its
// seat widget and the buttons. A tall one (a phone held upright, a narrow window) stacks the rows:
// the top seat with its hand beside it, the side seats with their hands fanned inward, the deck and
// pile, the local hand across the whole width, and the local seat with the buttons beneath it.
#include <algorithm>

#include "cards/game_consts.h"
#include "platform/engine/object.h"
#include "table/card_manager.h"
#include "table/game_scene.h"
#include "table/view/table_parts.h"

namespace ruvo::tableview {

using engine::GameObject;
using engine::Vec2;

void TableLayout::LateUpdate() {
  GameScene* table = GetGameObject().GetComponent<GameScene>();
  const Vec2 size = GetGameObject().GetTransform().Size();
  const int seats = GameConsts::NUM_OF_PLAYERS;
  const int hand = table && table->seat(0) ? table->seat(0)->cardCount() : 0;
  if (size == size_ && seats == seats_ && hand == handCount_) return;
  size_ = size;
  seats_ = seats;
  handCount_ = hand;
  Relayout();
}

namespace {

struct Spots {
  Vec2 pile, deck;
  Vec2 left, right, top;  // seat widgets
  Vec2 leftCards, rightCards, topCards;
  Vec2 sideStep, topStep;  // how the opponents' hands fan out
  float sideSpan = 200, topSpan = 260;
  Vec2 pass, shout, you, notice;
  Vec2 noticeSize{600, 70};
  // The local hand: the room it may take and the line its cards stand on.
  float handLeft = 0, handRight = 0, handBottom = 0;
};

Spots Wide(float hw, float hh, int seats) {
  Spots s;
  s.pile = {70, 25};
  s.deck = {-140, 25};
  s.left = {-hw + 85, 45};
  s.right = {hw - 85, 45};
  s.top = seats == 3 ? s.right : Vec2{-175, hh - 100};
  s.leftCards = {s.left.x + 125, s.left.y};
  s.rightCards = {s.right.x - 125, s.right.y};
  s.topCards = seats == 3 ? s.rightCards : Vec2{s.top.x + 200, s.top.y};
  s.sideStep = {0, -16};
  s.topStep = seats == 3 ? s.sideStep : Vec2{18, 0};
  s.topSpan = seats == 3 ? s.sideSpan : 260;
  s.pass = {hw - 130, -hh + 60};
  s.shout = {hw - 130, -hh + 190};
  s.you = {-hw + 90, -hh + 100};
  s.notice = {0, hh - 200};
  s.handLeft = -hw + 190;
  s.handRight = hw - 255;
  s.handBottom = -hh + 20;
  return s;
}

Spots Tall(float hw, float hh, int seats) {
  Spots s;
  // Side seats under the top row; their hands fan downward on the table's side of the widget.
  const float sideY = seats == 3 ? hh - 260 : hh - 400;  // three seats leave the top row free
  s.left = {-hw + 90, sideY};
  s.right = {hw - 90, sideY};
  s.leftCards = {s.left.x + 125, sideY};
  s.rightCards = {s.right.x - 125, sideY};
  s.sideStep = {0, -16};
  s.sideSpan = 200;
  // The top seat with its hand beside it, clear of the pause buttons and the stake on the bar above.
  s.top = seats == 3 ? s.right : Vec2{-110, hh - 175};
  s.topCards = seats == 3 ? s.rightCards : Vec2{s.top.x + 220, s.top.y};
  s.topStep = seats == 3 ? s.sideStep : Vec2{18, 0};
  s.topSpan = seats == 3 ? s.sideSpan : 200;
  // Deck and pile below the side hands (which reach 145 + half a card under the seat's centre).
  const float pileY = std::min(sideY - 340.0f, 0.0f);
  s.pile = {40, pileY};
  s.deck = {-160, pileY};
  s.notice = {0, pileY + 170};
  s.noticeSize = {std::clamp(2 * (s.rightCards.x - 40), 200.0f, 600.0f), 70};
  // Bottom row: the local seat, the shout button and pass; the hand spans the width above them.
  s.you = {-hw + 90, -hh + 100};
  s.pass = {hw - 130, -hh + 60};
  s.shout = {s.pass.x - 205, -hh + 90};
  s.handLeft = -hw + 10;
  s.handRight = hw - 10;
  s.handBottom = -hh + 195;  // above the local seat widget
  return s;
}

}  // namespace

void TableLayout::Relayout() {
  GameObject& root = GetGameObject();
  const float hw = size_.x / 2, hh = size_.y / 2;
  const bool tall = size_.y > size_.x;
  const Spots s = tall ? Tall(hw, hh, seats_) : Wide(hw, hh, seats_);
  auto place = [&](const std::string& path, Vec2 at, Vec2 size = {0, 0}) {
    auto* o = root.Find(path);
    if (!o) return;
    o->GetTransform().SetAnchoredPosition(at);
    if (size.x > 0) o->GetTransform().SetSize(size);
  };
  place("CenterPile", s.pile);
  place("CenterPileCircle", s.pile, {250, 250});
  place("ColorSprite", s.pile, {200, 200});
  place("PlayDirection", s.pile, {300, 300});
  place("TurnClockwise", s.pile, {300, 300});
  place("TurnAntiClockwise", s.pile, {300, 300});
  place("ActionAnim", s.pile, {300, 300});
  place("WildColour", {s.pile.x + 140, s.pile.y + 125}, {84, 84});
  place("WildRevAnim", s.pile, {300, 300});
  place("ColorSelector", s.pile, {270, 270});
  place("Deck", s.deck, {102, 153});
  place("AckWaitNotification", s.notice, s.noticeSize);

  place("Profile0", s.you);
  place("Profile1", s.left);
  place("Profile2", s.top);
  place("Profile3", s.right);
  place("LeftCards", s.leftCards);
  place("TopCards", s.topCards);
  place("RightCards", s.rightCards);
  for (const char* name : {"LeftCards", "TopCards", "RightCards"})
    if (auto* h = root.FindChild(name))
      if (auto* fan = h->GetComponent<HandFan>()) {
        const bool topRow = std::string(name) == "TopCards";
        fan->step = topRow ? s.topStep : s.sideStep;
        fan->maxSpan = topRow ? s.topSpan : s.sideSpan;
      }

  place("EndTurnBtn", s.pass, {220, 76});
  place("RuvoBtn", s.shout, {140, 140});

  // The local hand: centred in its room, shrunk when it would not fit.
  if (auto* holder = root.FindChild("PlayerCards")) {
    const int n = std::max(1, handCount_);
    const float lo = hand_layout::cardX(n, 0) - 60, hi = hand_layout::cardX(n, n - 1) + 60;
    const float k = std::clamp((s.handRight - s.handLeft) / std::max(1.0f, hi - lo), 0.45f, 1.0f);
    holder->GetTransform().SetLocalScale({k, k, 1});
    holder->GetTransform().SetAnchoredPosition(
        {(s.handLeft + s.handRight) / 2 - k * (lo + hi) / 2, s.handBottom + 90 * k});
  }
}

}  // namespace ruvo::tableview
