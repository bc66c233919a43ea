// Seating an offline table: ids, names, stakes, the opponents' layout, and the first card.
#include <set>

#include "cards/deck.h"
#include "table/profile.h"
#include "table_fixture.h"

namespace ruvo {
namespace {

using TableSetupTest = testing::TableFixture;

TEST_F(TableSetupTest, FourSeatsWithDistinctComputerPlayersAndTheCollectiveStake) {
  openTable(4, 1000, 100);
  waitForFirstTurn();
  std::set<std::string> names;
  std::set<int> avatars;
  for (int s = 0; s < 4; ++s) {
    RuvoPlayer* p = table_->seat(s);
    EXPECT_EQ(p->mID, s);
    EXPECT_EQ(p->mSeatID, s);
    EXPECT_EQ(p->mIsAI, s != 0);
    if (s == 0) {
      EXPECT_EQ(p->mBetAmount, 100);
      // The local player is left out of the sets, which compare the computer seats only.
      continue;
    }
    names.insert(p->mName);
    avatars.insert(p->mGuestProfID);
    EXPECT_TRUE(p->mBetAmount == 50 || p->mBetAmount == 100 || p->mBetAmount == 500);
    EXPECT_EQ(componentOf<Profile>(table_->mPlayerProfiles[s])->nameText(), p->mName);
  }
  // Three opponents: a repeated name or avatar would make its set smaller than 3.
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(avatars.size(), 3u);
  // Four seats at the local stake make 4 * 100 = 400, even though an opponent's own bet may be 50
  // or 500.
  EXPECT_EQ(table_->getCollectiveBetAmount(), 400);
  EXPECT_EQ(dynamic_cast<HeadlessTableHud*>(table_->mHud)->collectiveBet, 400);
  // The first card turned up is a number card and sets the running colour.
  ASSERT_EQ(table_->mDiscardPileCards.size(), 1u);
  Card* first = table_->getTopCardInCenterPile();
  EXPECT_TRUE(first->isNormalCard());
  EXPECT_EQ(table_->mRunningColor, first->mColor);
  // 4 hands of 7 cards plus the one turned up: 28 + 1 = 29 cards drawn.
  EXPECT_EQ(table_->deck()->mDeckTopPtr, 29);
  // The local hand is dealt face up and sorted.
  EXPECT_EQ(table_->seat(0)->mCards, groupedSort(table_->seat(0)->mCards));
  for (const auto& c : table_->seat(0)->mCards)
    EXPECT_EQ(c->mSource, CardSource::Player);
}

TEST_F(TableSetupTest, TwoSeatsHideTheUnusedWidgets) {
  openTable(2);
  waitForFirstTurn();
  EXPECT_EQ(table_->mPlayers.size(), 2u);
  EXPECT_TRUE(isShown(table_->mPlayerProfiles[1]));
  EXPECT_FALSE(isShown(table_->mPlayerProfiles[2]));
  EXPECT_FALSE(isShown(table_->mPlayerProfiles[3]));
}

TEST_F(TableSetupTest, ThreeSeatsMoveTheTopWidgetToTheRight) {
  openTable(3);
  // Read before the clock runs, because the widgets are moved on the way to the first turn. The
  // top widget must end up where the right one stood.
  const engine::Vec2 right = table_->mTopRightPlayers[1]->GetTransform().AnchoredPosition();
  waitForFirstTurn();
  EXPECT_EQ(table_->mTopRightPlayers[0]->GetTransform().AnchoredPosition(), right);
}

TEST_F(TableSetupTest, SkinTwoMovesTheOnlyOpponentToTheTop) {
  Game::skinIndex = 2;
  openTable(2);
  // openTable has just set the skin back to 0, so it is chosen here, before the frames in which
  // the players are seated.
  Game::skinIndex = 2;
  const engine::Vec2 top = table_->mOtherPlayers[2]->GetTransform().AnchoredPosition();
  waitForFirstTurn();
  EXPECT_EQ(table_->mOtherPlayers[0]->GetTransform().AnchoredPosition(), top);
  // The skin is static and would otherwise carry over into later tests.
  Game::skinIndex = 0;
}

TEST_F(TableSetupTest, QuietSkinsShowTheReverseTurningAndThenNothing) {
  openTable(4);
  // With this skin neither direction marker shows at rest; a reverse brings one up briefly.
  Game::skinIndex = 10;
  waitForFirstTurn();
  EXPECT_FALSE(isShown(table_->mTurnClockwise));
  EXPECT_FALSE(isShown(table_->mTurnAntiClockwise));
  table_->reverseGameDirection();
  EXPECT_TRUE(isShown(table_->mTurnAntiClockwise));
  // At 0.25 s the marker is part-way through its turn. By 0.25 + 0.3 = 0.55 s it is hidden with
  // its angle back at zero, while the new direction of play stays.
  harness_.Advance(0.25);
  EXPECT_GT(table_->mTurnAntiClockwise->GetTransform().LocalEulerAngles().z, 1.0f);
  harness_.Advance(0.3);
  EXPECT_FALSE(isShown(table_->mTurnAntiClockwise));
  EXPECT_EQ(table_->mTurnAntiClockwise->GetTransform().LocalEulerAngles().z, 0.0f);
  EXPECT_EQ(table_->mGameDirection, GameConsts::GameDirection::AntiClockwise);
  Game::skinIndex = 0;
}

}  // namespace
}  // namespace ruvo

#include "table/table_invariants.h"

namespace ruvo {
namespace {

using InvariantsTest = testing::TableFixture;

TEST_F(InvariantsTest, CatchLostAndDoubledCardsAndABrokenTurn) {
  openTable(3);
  waitForFirstTurn();
  // The untouched table must pass first. After that one rule is broken at a time and put right
  // before the next, so that a message can be traced to the rule under test.
  EXPECT_EQ(checkTableInvariants(*table_), "");
  RuvoPlayer* seat1 = table_->seat(1);
  CardRef lost = seat1->mCards.back();
  // The card only leaves the hand; its object lives on, so the same handle can be added again
  // below.
  seat1->removeCard(lost.Get());
  EXPECT_NE(checkTableInvariants(*table_).find("do not add up"), std::string::npos);
  seat1->addCard(lost.Get());
  // The first add restores the hand and the second doubles the card, so the message has to name
  // its code.
  seat1->addCard(lost.Get());
  EXPECT_NE(checkTableInvariants(*table_).find(lost->mCardStr + ":"), std::string::npos);
  // Takes out one of the two entries, which leaves the table whole again.
  seat1->removeCard(lost.Get());
  EXPECT_EQ(checkTableInvariants(*table_), "");
  table_->mRunningColor = CardColor::None;
  EXPECT_NE(checkTableInvariants(*table_).find("running colour"), std::string::npos);
  table_->mRunningColor = CardColor::Red;
  // It is seat 0's turn, so an indicator on seat 2 contradicts the current player.
  table_->enableTurnIndicator(2);
  EXPECT_NE(checkTableInvariants(*table_).find("indicator"), std::string::npos);
  table_->enableTurnIndicator(0);
  seat1->mRuvoPenalty = -1;
  EXPECT_NE(checkTableInvariants(*table_).find("negative"), std::string::npos);
}

}  // namespace
}  // namespace ruvo
