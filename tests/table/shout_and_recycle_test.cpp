// Shouts, penalties and the deck refilled from the pile.
#include "table_fixture.h"

namespace ruvo {
namespace {

using ShoutTest = testing::TableFixture;

TEST_F(ShoutTest, MissedShoutCostsTwoCardsAndSaysSo) {
  openTable(2);
  waitForFirstTurn();
  // Two cards, one of them playable on red: playing it would leave a single card, which is when a
  // shout is due.
  setHand(0, {"r5", "g7"});
  setPile({"r3"}, CardColor::Red);
  setDeck({"b1", "b2", "b3", "b4"});
  startTurn(0);
  EXPECT_TRUE(isShown(table_->mRuvoBtn));
  EXPECT_TRUE(toastSeen(Game::GetLocTxt(LKeys::TAPKELO)));
  // The penalty is already pending when the turn starts. A shout clears it; playing without one
  // lets it fall due.
  EXPECT_EQ(table_->seat(0)->mRuvoPenalty, 1);
  runUntilLocalCanPlay();
  table_->onCardTap(table_->seat(0)->mCards[0].Get());
  EXPECT_FALSE(isShown(table_->mRuvoBtn));
  EXPECT_EQ(runToNextTurn(), 1);
  harness_.Advance(1.0);
  // 2 cards - 1 played + 2 penalty cards = 3.
  EXPECT_EQ(table_->seat(0)->cardCount(), 3);
  const std::string expected =
      "2 " + Game::GetLocTxt(LKeys::RUVOPENALTY) + " " + Game::GetLocTxt(LKeys::YOU2) + ".";
  EXPECT_TRUE(toastSeen(expected)) << expected;
  EXPECT_EQ(table_->stats.penalties, 1);
}

TEST_F(ShoutTest, ShoutInTimeIsNotPenalised) {
  openTable(2);
  waitForFirstTurn();
  setHand(0, {"r5", "g7"});
  setPile({"r3"}, CardColor::Red);
  startTurn(0);
  runUntilLocalCanPlay();
  auto* clip = componentOf<AnimationClip>(table_->mRuvoAnimations[0]);
  // The clip may have run before, so the shout is measured as one restart more than this count.
  const int restarts = clip->restarts;
  table_->onPlayerShoutRuvo();
  EXPECT_FALSE(table_->seat(0)->mRuvoActivated);
  EXPECT_EQ(table_->seat(0)->mRuvoPenalty, 0);
  EXPECT_EQ(clip->restarts, restarts + 1);
  EXPECT_TRUE(table_->mIsRuvoShouted);
  table_->onCardTap(table_->seat(0)->mCards[0].Get());
  EXPECT_EQ(runToNextTurn(), 1);
  harness_.Advance(1.0);
  // Only the played card has left the hand: 2 - 1 = 1, with no penalty cards added.
  EXPECT_EQ(table_->seat(0)->cardCount(), 1);
  EXPECT_EQ(table_->stats.penalties, 0);
}

TEST_F(ShoutTest, DrawingLeavesTheShoutState) {
  openTable(2);
  waitForFirstTurn();
  setHand(0, {"r5", "g7"});
  setPile({"r3"}, CardColor::Red);
  setDeck({"b1", "b2"});
  startTurn(0);
  runUntilLocalCanPlay();
  // A third card means that the next play no longer leaves just one, so the pending penalty and
  // the button both have to go.
  table_->onDeckTap(0);
  runUntilLocalCanPlay();
  EXPECT_EQ(table_->seat(0)->mRuvoPenalty, 0);
  EXPECT_FALSE(isShown(table_->mRuvoBtn));
}

TEST_F(ShoutTest, ComputerSeatShoutsAtOnceAndIsNeverPenalised) {
  openTable(2);
  waitForFirstTurn();
  setHand(1, {"r5", "g7"});
  setPile({"r3"}, CardColor::Red);
  auto* clip = componentOf<AnimationClip>(table_->mRuvoAnimations[1]);
  // Taken before startTurn, because the computer seat shouts inside that call, with no clock time
  // passing.
  const int restarts = clip->restarts;
  startTurn(1);
  EXPECT_EQ(clip->restarts, restarts + 1);
  EXPECT_EQ(table_->seat(1)->mRuvoPenalty, 0);
  EXPECT_GE(playedCount("FX/Spread"), 1);
  EXPECT_EQ(runToNextTurn(), 0);
  EXPECT_EQ(table_->seat(1)->cardCount(), 1);
}

using RecycleTest = testing::TableFixture;

TEST_F(RecycleTest, LastCardOfTheDeckTakesThePileBackInPlayOrder) {
  openTable(2);
  waitForFirstTurn();
  std::vector<std::string> pile;
  // Builds r0, g1, b2, y3, r4 and so on up to g9, which ends up as the top card.
  for (int i = 0; i < 30; ++i)
    pile.push_back(std::string(1, "rgby"[i % 4]) + std::to_string(i % 10));
  setPile(pile, CardColor::Yellow);
  setDeck({"y9"});
  setHand(0, {"y1", "g2", "b3"});
  startTurn(0);
  // The undrawn y9 stays in front, followed by the 29 covered cards from the bottom up. Only the
  // top card, g9, remains on the pile.
  std::vector<std::string> expected = {"y9"};
  expected.insert(expected.end(), pile.begin(), pile.end() - 1);
  EXPECT_EQ(table_->deck()->mDeck, expected);
  EXPECT_EQ(table_->deck()->mDeckTopPtr, 0);
  EXPECT_EQ(codes(table_->mDiscardPileCards), std::vector<std::string>{pile.back()});
  EXPECT_TRUE(toastSeen(Game::GetLocTxt(LKeys::DECKRESHUFFLE)));
  // The lists are checked at once, but the card objects are given two frames to disappear before
  // the slot's children are counted.
  harness_.Frames(2);
  EXPECT_EQ(table_->mCenterPileSlots[0]->ChildCount(), 1u);  // the recycled card objects are gone
}

TEST_F(RecycleTest, PlusTwoWithAShortDeckRecyclesFirst) {
  openTable(4);
  waitForFirstTurn();
  // Once r+ lies on top, these five cards are covered and can be recycled, more than the two that
  // have to be dealt.
  setPile({"g1", "g2", "g3", "g4", "r3"}, CardColor::Red);
  setDeck({"y9"});
  table_->deck()->mDeckTopPtr = 1;  // no undrawn card (so no refill at the turn start), the deal needs two
  setHand(2, {"r+", "g5", "b6"});
  const int before = table_->seat(3)->cardCount();
  startTurn(2);
  // Seat 3 takes the two cards and loses its turn, so play goes from seat 2 to seat 0.
  EXPECT_EQ(runToNextTurn(), 0);
  EXPECT_EQ(table_->seat(3)->cardCount(), before + 2);
  EXPECT_EQ(table_->stats.recycles, 1);
  EXPECT_EQ(codes(table_->mDiscardPileCards), std::vector<std::string>{"r+"});
}

TEST_F(RecycleTest, NothingLeftToDealStillEndsTheTurn) {
  openTable(4);
  waitForFirstTurn();
  // The running colour is still red, so r+ can be played although there is no card to match.
  setPile({}, CardColor::Red);
  setDeck({});
  setHand(2, {"r+", "g5", "b6"});
  const int before = table_->seat(3)->cardCount();
  // Seat 3 is skipped even though it receives no cards; a deal that cannot be met must not hold up
  // the turn.
  startTurn(2);
  EXPECT_EQ(runToNextTurn(), 0);  // the pile is only the played card: nothing to recycle, nothing dealt
  EXPECT_EQ(table_->seat(3)->cardCount(), before);
}

}  // namespace
}  // namespace ruvo
