// The local hand's grouped sort and layout, deals and flights onto the pile.
#include "table/card_manager.h"

#include "table_fixture.h"

namespace ruvo {
namespace {

using CardManagerTest = testing::TableFixture;

// Cards group by colour, numbers ascend within a group and the wild codes go last, "##" before
// "**" whatever their order in the hand. Groups of equal size keep the order in which their colour
// first appears, so y3 stays ahead of b3 in the second row.
TEST_F(CardManagerTest, GroupedSort) {
  openTable(2);
  waitForFirstTurn();
  struct Case {
    std::vector<std::string> hand, sorted;
  } cases[] = {
      {{"g7", "r2", "##", "g1", "b9", "r-"}, {"g1", "g7", "r2", "r-", "b9", "##"}},
      {{"y3", "b3"}, {"y3", "b3"}},
      {{"**", "r5", "##", "r1"}, {"r1", "r5", "##", "**"}},
      {{"b4", "g4", "b1"}, {"b1", "b4", "g4"}},
  };
  for (const auto& c : cases) {
    setHand(0, c.hand);
    EXPECT_EQ(codes(groupedSort(table_->seat(0)->mCards)), c.sorted);
  }
}

TEST(HandLayoutTest, SpacingAndStartByHandSize) {
  // Entry n - 8 belongs to a hand of n cards, so the step from 14 to 15 cards is the drop from 47
  // to 41.
  const int expected[] = {58, 56, 54, 52, 51, 49, 47, 41, 40, 38, 36, 35, 33, 31, 30, 28, 26};
  for (int n = 8; n <= 24; ++n)
    EXPECT_EQ(hand_layout::spacing(n), expected[n - 8]) << n;
  for (int n = 1; n <= 7; ++n)
    EXPECT_EQ(hand_layout::spacing(n), 60);
  EXPECT_EQ(hand_layout::spacing(25), 18);
  EXPECT_EQ(hand_layout::spacing(30), 12);
  EXPECT_EQ(hand_layout::spacing(39), 1);
  // The step is already down to 1 at 39 cards, so larger hands rely on the minimum to keep later
  // cards to the right of earlier ones.
  for (int n : {40, 41, 60, 108})
    EXPECT_EQ(hand_layout::spacing(n), hand_layout::kMinSpacing) << n;
  auto xs = [](int n) {
    std::vector<float> v;
    for (int k = 0; k < n; ++k)
      v.push_back(hand_layout::cardX(n, k));
    return v;
  };
  EXPECT_EQ(xs(7).front(), 60);
  EXPECT_EQ(xs(7).back(), 420);
  // Positions are the start plus k steps: 8 cards run from 25 to 25 + 7 * 58 = 431, and 15 cards
  // from 18 to 18 + 14 * 41 = 592.
  EXPECT_EQ(xs(8).front(), 25);
  EXPECT_EQ(xs(8)[1], 83);
  EXPECT_EQ(xs(8).back(), 431);
  EXPECT_EQ(xs(15).front(), 18);
  EXPECT_EQ(xs(15)[1], 59);
  EXPECT_EQ(xs(15).back(), 592);
  const auto big = xs(45);
  for (size_t k = 1; k < big.size(); ++k)
    EXPECT_GT(big[k], big[k - 1]);  // never folds back
}

// The expected order puts the yellow pair ahead of the lone b9, although b9 comes earlier in the
// hand: a larger colour group goes before a smaller one. Positions are read without advancing the
// clock, so passing false must place the cards at once.
TEST_F(CardManagerTest, LayoutPutsTheHandInOrderOnTheBaseLine) {
  openTable(2);
  waitForFirstTurn();
  setHand(0, {"g7", "r2", "##", "g1", "b9", "r-", "y3", "y4"});
  table_->mCardManager->sortAndSwapCardPositions(false);
  auto* target = holder(0);
  const auto hand = table_->seat(0)->mCards;
  EXPECT_EQ(codes(hand), (std::vector<std::string>{"g1", "g7", "r2", "r-", "y3", "y4", "b9", "##"}));
  // Child order under the holder must match hand order, not only the x positions.
  for (size_t k = 0; k < hand.size(); ++k) {
    EXPECT_EQ(target->Child(k), &hand[k]->GetGameObject());
    EXPECT_EQ(hand[k]->GetTransform().LocalPosition().x, hand_layout::cardX(8, static_cast<int>(k)));
    EXPECT_EQ(hand[k]->GetTransform().LocalPosition().y, 0);
  }
}

TEST_F(CardManagerTest, DealCallsBackOnceAfterTheLastCardThenSorts) {
  openTable(4);
  waitForFirstTurn();
  setDeck({"b1", "r1", "g9", "y2", "r7", "g1", "b2", "y3"});
  std::vector<std::string> atCallback;
  table_->mCardManager->deal(0, 1, 3, true, [&] { atCallback = table_->seat(0)->cardCodes(); });
  EXPECT_EQ(table_->seat(0)->cardCount(), 10);  // the hand takes the cards at once, they land later
  // Three cards leave 0.04 s apart and fly for 0.3 s, so the last lands at 0.38 s. The checks at
  // 0.33 s and 0.43 s bracket that moment.
  harness_.Advance(0.3 + 2 * 0.04 - 0.05);
  EXPECT_TRUE(atCallback.empty());
  harness_.Advance(0.1);
  ASSERT_EQ(atCallback.size(), 10u);
  // The callback sees the hand before the sort; the sort follows.
  EXPECT_EQ(std::vector<std::string>(atCallback.end() - 3, atCallback.end()),
            (std::vector<std::string>{"b1", "r1", "g9"}));
  harness_.Advance(0.6);
  EXPECT_EQ(table_->seat(0)->mCards, groupedSort(table_->seat(0)->mCards));

  int calls = 0;
  const int before = table_->seat(2)->cardCount();
  table_->mCardManager->deal(2, 1, 1, false, [&] { ++calls; });
  harness_.Advance(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(table_->seat(2)->cardCount(), before + 1);
  EXPECT_EQ(table_->seat(2)->mCards.back()->mSource, CardSource::Oppnt);
}

TEST_F(CardManagerTest, FourSeatDealLaunchesStaggeredFlightsInTurnOrder) {
  openTable(4);
  // Stops on the first frame where seat 0 holds cards. All four hands must be full by then, while
  // the flights are still running, and the times below count from this frame.
  harness_.RunUntil([&] { return table_->seat(0) && table_->seat(0)->cardCount() > 0; }, 3);
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(table_->seat(s)->cardCount(), 7);
  // The last of 28 flights starts after 1.08 s and lands at 1.38 s; the first card follows 0.8 s later.
  const double dealt = now();
  ASSERT_TRUE(harness_.RunUntil([&] { return !table_->mDiscardPileCards.empty(); }, 3));
  EXPECT_NEAR(now() - dealt, 1.38, 0.05);
  // The first turn starts 0.8 s after the pile gets its card, about 2.18 s after the deal began.
  ASSERT_TRUE(harness_.RunUntil([&] { return !turnSeats_.empty(); }, 3));
  EXPECT_EQ(turnSeats_.front(), 0);
  EXPECT_NEAR(now() - dealt, 1.38 + 0.8, 0.05);
}

TEST_F(CardManagerTest, MoveToPileReportsOnceWithTheSeat) {
  openTable(2);
  waitForFirstTurn();
  std::vector<int> seats;
  auto sub = CardManager::onCardAddedToCenterPile.Subscribe([&](int s) { seats.push_back(s); });
  auto* spare = holder(1);
  Card* a = makeCard("g4", *spare);
  Card* b = makeCard("g5", *spare);
  auto* slot = table_->mCenterPileSlots[0].Get();
  // An empty move must not report: a report from it would add a second entry to the seats checked
  // below.
  table_->mCardManager->moveCardsToPile(1, {}, *slot, GameConsts::CallbackType::AddToCenterPile, 0, 0);
  table_->mCardManager->moveCardsToPile(1, {a->HandleAs<Card>(), b->HandleAs<Card>()}, *slot,
                                        GameConsts::CallbackType::AddToCenterPile, 0, 0);
  harness_.Advance(0.35);
  EXPECT_TRUE(seats.empty());
  harness_.Advance(0.1);
  // Two cards moved together give one report, carrying the seat that played them.
  EXPECT_EQ(seats, std::vector<int>{1});
  EXPECT_EQ(a->GetGameObject().Parent(), slot);
  EXPECT_TRUE(a->isFaceUp());
  EXPECT_EQ(a->GetTransform().LocalScale().x, 0.7f);
}

}  // namespace
}  // namespace ruvo
