// Whole turns on the virtual clock: card effects, the order of play, draws, passes and the stuck hand.
#include "cards/kelo.h"
#include "table_fixture.h"

namespace ruvo {
namespace {

using TurnFlowTest = testing::TableFixture;

TEST_F(TurnFlowTest, SkipAtFourSeatsPassesOverTheNextSeat) {
  openTable(4);
  waitForFirstTurn();
  setHand(1, {"r-", "g5", "b6"});
  setPile({"r3"}, CardColor::Red);
  startTurn(1);
  EXPECT_EQ(runToNextTurn(), 3);
  EXPECT_EQ(table_->getTopCardInCenterPile()->mCardStr, "r-");
  EXPECT_EQ(table_->seat(2)->cardCount(), 7);
}

TEST_F(TurnFlowTest, ReverseAtTwoSeatsGivesTheSamePlayerTheNextTurn) {
  openTable(2);
  waitForFirstTurn();
  setHand(1, {"r@", "g5", "b6"});
  setPile({"r3"}, CardColor::Red);
  setDeck({"b1", "b2"});
  startTurn(1);
  EXPECT_EQ(runToNextTurn(), 1);
  EXPECT_EQ(table_->mGameDirection, GameConsts::GameDirection::AntiClockwise);
  // The reverse does not act twice: seat 1 draws, cannot play, passes, and seat 0 follows.
  EXPECT_EQ(runToNextTurn(), 0);
}

TEST_F(TurnFlowTest, ReverseAtFourSeatsTurnsThePlayBack) {
  openTable(4);
  waitForFirstTurn();
  setHand(2, {"r@", "g5", "b6"});
  setPile({"r3"}, CardColor::Red);
  startTurn(2);
  EXPECT_EQ(runToNextTurn(), 1);
  EXPECT_EQ(table_->mGameDirection, GameConsts::GameDirection::AntiClockwise);
  EXPECT_TRUE(isShown(table_->mTurnAntiClockwise));
  EXPECT_FALSE(isShown(table_->mTurnClockwise));
}

TEST_F(TurnFlowTest, PlusTwoDealsTwoToTheNextSeatWhichLosesItsTurn) {
  openTable(4);
  waitForFirstTurn();
  setHand(2, {"r+", "g5", "b6"});
  setPile({"r3"}, CardColor::Red);
  const int before = table_->seat(3)->cardCount();
  startTurn(2);
  EXPECT_EQ(runToNextTurn(), 0);
  EXPECT_EQ(table_->seat(3)->cardCount(), before + 2);
  EXPECT_EQ(table_->stats.cardsDrawn, 2);
}

TEST_F(TurnFlowTest, WildPlusFourDealsFourAndNamesTheMostHeldColour) {
  openTable(4);
  waitForFirstTurn();
  setHand(1, {"**", "g5", "g6", "b1"});
  setPile({"r3"}, CardColor::Red);
  const int before = table_->seat(2)->cardCount();
  startTurn(1);
  EXPECT_EQ(runToNextTurn(), 3);
  EXPECT_EQ(table_->seat(2)->cardCount(), before + 4);
  EXPECT_EQ(table_->mRunningColor, CardColor::Green);
  EXPECT_EQ(table_->getTopCardInCenterPile()->mCardStr, "**");
}

TEST_F(TurnFlowTest, DrawThenPassWithASkipOnTopSkipsNobody) {
  openTable(4);
  waitForFirstTurn();
  setHand(0, {"g1", "b2", "y3"});
  setPile({"r-"}, CardColor::Red);
  setDeck({"g4", "b8", "y7", "g9"});
  startTurn(0);
  runUntilLocalCanPlay();
  EXPECT_TRUE(isShown(table_->mDeckGlow));
  table_->onDeckTap(0);
  EXPECT_FALSE(isShown(table_->mDeckGlow));
  table_->onDeckTap(0);  // a second draw in the same turn is ignored
  runUntilLocalCanPlay();
  EXPECT_EQ(table_->seat(0)->cardCount(), 4);
  EXPECT_TRUE(isShown(table_->mEndTurnBtn));
  table_->onPass();
  EXPECT_EQ(runToNextTurn(), 1);
}

TEST_F(TurnFlowTest, DrawThenPlayASkipSkipsTheNextSeat) {
  openTable(4);
  waitForFirstTurn();
  setHand(0, {"g1", "b2", "y3"});
  setPile({"r3"}, CardColor::Red);
  setDeck({"r-", "b8", "y7", "g9"});
  startTurn(0);
  runUntilLocalCanPlay();
  table_->onDeckTap(0);
  runUntilLocalCanPlay();
  Card* skip = table_->seat(0)->getCards({"r-"}).at(0).Get();
  table_->onCardTap(skip);
  EXPECT_EQ(runToNextTurn(), 2);
}

TEST_F(TurnFlowTest, MismatchIsRefusedWithAToast) {
  openTable(2);
  waitForFirstTurn();
  setHand(0, {"g1", "b2", "y3"});
  setPile({"r3"}, CardColor::Red);
  startTurn(0);
  runUntilLocalCanPlay();
  table_->onCardTap(table_->seat(0)->mCards[0].Get());
  EXPECT_TRUE(toastSeen(Game::GetLocTxt(LKeys::MISMATCH)));
  EXPECT_EQ(table_->seat(0)->cardCount(), 3);
  EXPECT_TRUE(table_->mCanPlay);
}

TEST_F(TurnFlowTest, LocalWildOpensThePickerAndTakesTheChosenColour) {
  openTable(2);
  waitForFirstTurn();
  setHand(0, {"r1", "##", "b2"});  // a wild is accepted even with a card of the running colour in hand
  setPile({"r3"}, CardColor::Red);
  startTurn(0);
  runUntilLocalCanPlay();
  table_->onColorSelected(2);  // no wild chosen yet: nothing happens
  EXPECT_EQ(table_->seat(0)->cardCount(), 3);
  table_->onCardTap(table_->seat(0)->getCards({"##"}).at(0).Get());
  EXPECT_TRUE(isShown(table_->mColorSelector));
  EXPECT_FALSE(table_->mCanPlay);
  table_->onColorSelected(3);
  EXPECT_EQ(table_->mRunningColor, CardColor::Yellow);
  EXPECT_FALSE(isShown(table_->mColorSelector));
  EXPECT_EQ(runToNextTurn(), 1);
  EXPECT_EQ(table_->getTopCardInCenterPile()->mCardStr, "##");
}

// More than 20 cards and nothing playable: the rules forbid drawing, and without a draw there is no pass
// button, so the table would wait forever. The pass is offered at once and does not re-apply the Skip.
TEST_F(TurnFlowTest, StuckHandMayPassWithoutDrawing) {
  openTable(4);
  waitForFirstTurn();
  std::vector<std::string> hand;
  for (int i = 0; i < 21; ++i)
    hand.push_back(std::string(1, "gby"[i % 3]) + std::to_string(i % 9 + 1));
  setHand(0, hand);
  setPile({"r-"}, CardColor::Red);
  startTurn(0);
  runUntilLocalCanPlay();
  EXPECT_TRUE(table_->isLocalPlayerStuck());
  EXPECT_TRUE(isShown(table_->mEndTurnBtn));
  table_->onDeckTap(0);
  EXPECT_TRUE(toastSeen(Game::GetLocTxt(LKeys::TIMETOMATCH)));
  EXPECT_EQ(table_->seat(0)->cardCount(), 21);
  table_->onPass();
  EXPECT_EQ(runToNextTurn(), 1);
}

TEST_F(TurnFlowTest, LocalTapsOutsideTheTurnAreIgnored) {
  openTable(2);
  waitForFirstTurn();
  setHand(0, {"r1", "r2", "r4"});
  setHand(1, {"g1", "g2", "g4"});
  setPile({"g3"}, CardColor::Green);
  startTurn(1);
  table_->onCardTap(table_->seat(0)->mCards[0].Get());
  table_->onDeckTap(0);
  table_->onPass();
  EXPECT_EQ(table_->seat(0)->cardCount(), 3);
  EXPECT_EQ(runToNextTurn(), 0);
}

}  // namespace
}  // namespace ruvo

namespace ruvo {
namespace {

// An action card on top skips the next seat only in the turn it was played (the seat owes nothing);
// a Reverse skips only at two seats.
TEST_F(TurnFlowTest, SkipRuleByTopCardSeatsAndDraw) {
  struct Case {
    const char* top;
    int seats;
    int mustDiscard;
    bool skips;
  } cases[] = {
      {"r-", 4, 0, true},  {"r-", 4, 1, false}, {"g+", 3, 0, true},  {"g+", 3, 1, false},
      {"**", 4, 0, true},  {"##", 4, 0, false}, {"b@", 2, 0, true},  {"b@", 2, 1, false},
      {"b@", 3, 0, false}, {"b@", 4, 0, false}, {"y5", 2, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.top) + " seats " + std::to_string(c.seats));
    GameConsts::NUM_OF_PLAYERS = c.seats;
    if (!table_) {
      openTable(c.seats);
      waitForFirstTurn();
    }
    setPile({c.top}, CardColor::Red);
    table_->seat(0)->mustDiscardCount = c.mustDiscard;
    EXPECT_EQ(table_->isSkiNextPlayerTurn(), c.skips);
  }
  GameConsts::NUM_OF_PLAYERS = 4;
}

}  // namespace
}  // namespace ruvo
