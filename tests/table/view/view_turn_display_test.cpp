// What the local player sees of the own turn at every frame: the seat's card count and the veil over
// the cards that do not fit the pile.
#include "cards/kelo.h"
#include "table/profile.h"
#include "tests/table/view/view_fixture.h"

namespace ruvo::testing {
namespace {

class TurnDisplay : public ViewFixture {
 protected:
  std::string LocalCountLabel() {
    auto* profile = componentOf<Profile>(table->mPlayerProfiles[0]);
    auto* label = profile ? componentOf<TextLabel>(profile->mCardCountText) : nullptr;
    return label ? label->text : "?";
  }
  // Whether every card settled in the local hand is veiled exactly when it does not fit the pile;
  // `unplayable` counts the cards that do not.
  bool VeilsMatchThePile(int* unplayable = nullptr) {
    int misfits = 0;
    bool match = true;
    for (auto& card : table->seat(0)->mCards) {
      if (!card || card->mSource != CardSource::Player) continue;  // still flying in
      const bool fits = KELO::canPlay(*card, table->getTopCardInCenterPile(), table->mRunningColor);
      misfits += fits ? 0 : 1;
      match = match && card->GetGameObject().FindChild("veil")->ActiveSelf() == !fits;
    }
    if (unplayable) *unplayable = misfits;
    return match;
  }
};

TEST_F(TurnDisplay, TheLocalCountFollowsADrawAtOnce) {
  Open(2);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  const int before = table->seat(0)->cardCount();
  ASSERT_EQ(LocalCountLabel(), std::to_string(before));
  Key('d');
  ASSERT_TRUE(harness.RunUntil([&] { return isShown(table->mEndTurnBtn); }, 5)) << "the card has landed";
  EXPECT_EQ(table->seat(0)->cardCount(), before + 1);
  EXPECT_EQ(LocalCountLabel(), std::to_string(before + 1));
}

TEST_F(TurnDisplay, UnfitCardsAreVeiledFromTheFirstFrameOfTheTurnAndThroughADraw) {
  Open(2);
  bool started = false;
  auto sub = GameScene::onTurnStarted.Subscribe([&](int s) { started = started || s == 0; });
  // A local turn that starts with a card that does not fit.
  int unplayable = 0;
  for (int turn = 0; turn < 20 && unplayable == 0; ++turn) {
    started = false;
    ASSERT_TRUE(harness.RunUntil([&] { return started; }, 30));
    harness.Frames(1);
    EXPECT_TRUE(VeilsMatchThePile(&unplayable)) << "at the start of the turn";
    if (unplayable == 0) {
      ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 5));
      table->onPass();
    }
  }
  ASSERT_GT(unplayable, 0);

  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 5));
  Key('d');
  // Until taps open again after the drawn card landed, every frame shows the same veils.
  int frames = 0;
  while (!table->mCanPlay && frames < 600) {
    ASSERT_TRUE(VeilsMatchThePile()) << "frame " << frames << " after the draw";
    harness.Frames(1);
    ++frames;
  }
  EXPECT_TRUE(table->mCanPlay);
  EXPECT_TRUE(VeilsMatchThePile());
}

}  // namespace
}  // namespace ruvo::testing
