// What the table shows at a glance while a whole game plays: the pile's top card stays readable
// whatever tilt the logic threw it at, the way of play is drawn on the desktop skin, the seat to move
// has a gold name plate, and a wild card's colour shows as a badge.
#include <cmath>

#include "cards/card.h"
#include "platform/canvas/image.h"
#include "table/local_seat_bot.h"
#include "table/view/table_cues.h"
#include "tests/table/view/view_fixture.h"

namespace ruvo::testing {
namespace {

float Folded(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

class ViewCues : public ViewFixture {
 protected:
  std::vector<engine::GameObject*> PileCards() {
    std::vector<engine::GameObject*> cards;
    for (const auto& c : table->GetGameObject().Find("CenterPile/slot1")->Children())
      if (c->ActiveSelf() && c->GetComponent<Card>()) cards.push_back(c.get());
    return cards;
  }
  // The angle the card's face is drawn at on screen.
  static float Drawn(const engine::GameObject& card) {
    return Folded(card.FindChild("card_front")->GetTransform().WorldRotationZ());
  }
};

TEST_F(ViewCues, PileTopCardIsDrawnReadableAtEveryTiltTheLogicThrows) {
  Open(2, 10);
  ASSERT_TRUE(harness.RunUntil([&] { return !PileCards().empty(); }, 10));
  harness.Advance(1.0);
  engine::GameObject& top = *PileCards().back();
  for (float tilt : {90.0f, 10.0f, 80.0f, 100.0f, 50.0f, -90.0f, 0.0f}) {
    SCOPED_TRACE(tilt);
    top.GetTransform().SetLocalEulerAngles({0, 0, tilt});  // as a landed flight leaves it
    harness.Frames(1);
    EXPECT_LE(std::abs(Drawn(top)), tableview::PileView::kMaxTilt + 0.01f);
    EXPECT_FLOAT_EQ(Folded(top.GetTransform().LocalEulerAngles().z), Folded(tilt))
        << "the logic's own tilt is kept on the card";
  }
}

TEST_F(ViewCues, AWholeGameKeepsTheTopCardReadableAndCoveredCardsThrown) {
  Open(4, 10);
  table->GetGameObject().AddComponent<LocalSeatBot>(7, 0.0);
  int covered = 0, samples = 0;
  for (int step = 0; step < 600 && gamesOver == 0; ++step) {
    harness.Advance(0.1);
    const auto cards = PileCards();
    if (cards.empty()) continue;
    ++samples;
    // Every card still flying in, and the one it lands on, are readable.
    for (size_t i = cards.size(); i-- > 0;) {
      ASSERT_LE(std::abs(Drawn(*cards[i])), tableview::PileView::kMaxTilt + 0.01f) << "card " << i;
      const auto p = cards[i]->GetTransform().LocalPosition();
      if (std::abs(p.x) < 0.5f && std::abs(p.y) < 0.5f) break;
    }
    // A card covered for a while is drawn at the logic's tilt again.
    if (cards.size() >= 3) {
      const engine::GameObject& old = *cards[cards.size() - 3];
      EXPECT_NEAR(Drawn(old), Folded(old.GetTransform().WorldRotationZ()), 0.01f);
      ++covered;
    }
  }
  EXPECT_GT(samples, 100);
  EXPECT_GT(covered, 20) << "the game laid too few cards to show covered ones";
}

TEST_F(ViewCues, DesktopSkinShowsWayOfPlayTurnAndWildColour) {
  Open(4, 10);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  harness.Frames(2);
  auto& root = table->GetGameObject();
  // The logic keeps its own arrows hidden at rest on this skin; the view draws the way instead.
  ASSERT_FALSE(isShown(table->mTurnClockwise) || isShown(table->mTurnAntiClockwise));
  auto* direction = root.FindChild("PlayDirection")->GetComponent<canvas::Image>();
  ASSERT_TRUE(direction->Enabled());
  const auto clockwise = direction->sprite;
  table->mGameDirection = GameScene::GameDirection::AntiClockwise;
  harness.Frames(1);
  EXPECT_TRUE(direction->Enabled());
  EXPECT_NE(direction->sprite, clockwise);

  // Only the seat to move has the gold plate.
  auto plateColour = [&](int seat) {
    return root.Find("Profile" + std::to_string(seat) + "/name_plate")->GetComponent<canvas::Image>()->color;
  };
  EXPECT_GT(plateColour(0).r, 0.9f);
  for (int seat = 1; seat < 4; ++seat)
    EXPECT_LT(plateColour(seat).r, 0.2f) << seat;

  // A wild on top: the badge shows the colour asked for, and follows a new choice.
  auto* badge = root.FindChild("WildColour");
  EXPECT_FALSE(badge->FindChild("Symbol")->ActiveSelf()) << "no badge under a coloured card";
  Card* top = table->getTopCardInCenterPile();
  ASSERT_NE(top, nullptr);
  top->mType = CardType::Wild;
  table->mRunningColor = CardColor::Blue;
  harness.Frames(1);
  ASSERT_TRUE(badge->FindChild("Symbol")->ActiveSelf());
  const auto blue = badge->FindChild("Symbol")->GetComponent<canvas::Image>()->sprite;
  table->mRunningColor = CardColor::Yellow;
  harness.Frames(1);
  EXPECT_NE(badge->FindChild("Symbol")->GetComponent<canvas::Image>()->sprite, blue);
}

TEST_F(ViewCues, ATurnedWindowRedrawsTheFeltAndStacksTheTable) {
  Open(4, 10);
  harness.Frames(2);
  auto& root = table->GetGameObject();
  auto* felt = root.FindChild("Bg")->GetComponent<canvas::Image>();
  ASSERT_TRUE(felt->sprite);
  EXPECT_EQ(felt->sprite->width, 1280);
  auto* pile = root.FindChild("CenterPile");
  auto* left = root.FindChild("Profile1");
  EXPECT_LT(left->GetTransform().WorldRect().x + 200, pile->GetTransform().Position().x);
  canvas::Screen::SetSize(720, 1280);
  harness.Frames(2);
  EXPECT_EQ(felt->sprite->width, 720);
  EXPECT_EQ(felt->sprite->height, 1280) << "drawn for the new size, not stretched";
  // Upright: the side seats sit above the pile instead of beside it.
  EXPECT_GT(left->GetTransform().WorldRect().y, pile->GetTransform().Position().y + 100);
}

TEST_F(ViewCues, SkinsWithTheirOwnArrowsDrawNoSecondPair) {
  Open(4, 0);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  harness.Frames(2);
  ASSERT_TRUE(isShown(table->mTurnClockwise) || isShown(table->mTurnAntiClockwise));
  EXPECT_FALSE(table->GetGameObject().FindChild("PlayDirection")->GetComponent<canvas::Image>()->Enabled());
}

}  // namespace
}  // namespace ruvo::testing
