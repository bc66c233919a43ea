// A computer turn's exact timing, the result screen, the countdown and the next deal with the coins.
#include "cards/game_manager.h"
#include "table/profile.h"
#include "table/ui_game_over_panel.h"
#include "table_fixture.h"

namespace ruvo {
namespace {

using TimingTest = testing::TableFixture;

// One step of the virtual clock. Timed steps end on a frame, so each can run slightly late: upper
// limits allow a few frames, while lower limits allow only for rounding.
constexpr double kFrame = 1.0 / 60;

// 0.5 s + 1 s to choose, 0.1 s + 0.3 s of flight, then 0.5 s + 0.5 s to close the turn.
TEST_F(TimingTest, ComputerTurnThatPlays) {
  openTable(2);
  waitForFirstTurn();
  // Only r7 matches a red 3, so the computer has no choice of card. With three cards in hand no
  // shout is involved either.
  setHand(1, {"r7", "g1", "g2"});
  setPile({"r3"}, CardColor::Red);
  const double start = now();
  startTurn(1);
  double playedAt = -1;
  ASSERT_TRUE(harness_.RunUntil(
      [&] {
        // Runs after each step of the clock and keeps only the first moment at which r7 is on top.
        if (playedAt < 0 && table_->getTopCardInCenterPile()->mCardStr == "r7") playedAt = now();
        return turnSeats_.size() > 1;
      },
      10));
  EXPECT_GE(playedAt - start, 1.5 - 1e-6);
  EXPECT_LE(playedAt - start, 1.5 + 3 * kFrame);
  // 1.5 s to choose + 0.4 s of flight + 1 s to close = 2.9 s.
  const double nextTurn = turnTimes_.back() - start;
  EXPECT_GE(nextTurn, 2.9 - 1e-6);
  EXPECT_LE(nextTurn, 2.9 + 6 * kFrame);
  EXPECT_EQ(turnSeats_.back(), 0);
}

// 1.5 s to find nothing, 1.5 s more to draw, the card lands 0.3 s later, 1.5 s to find it unplayable too
// (pass marker), then 1 s to close the turn.
TEST_F(TimingTest, ComputerTurnThatDrawsAndPasses) {
  openTable(2);
  waitForFirstTurn();
  setHand(1, {"g1", "g2", "b4"});
  setPile({"r3"}, CardColor::Red);
  // Neither y8 nor y9 matches a red 3, so the drawn card cannot turn the pass into a play.
  setDeck({"y8", "y9"});
  const double start = now();
  startTurn(1);
  double drewAt = -1, passShownAt = -1;
  auto* profile = componentOf<Profile>(table_->mPlayerProfiles[1]);
  ASSERT_TRUE(harness_.RunUntil(
      [&] {
        if (drewAt < 0 && table_->seat(1)->cardCount() == 4) drewAt = now();
        // The marker hides itself again after a while, so its first appearance is caught while the
        // table runs.
        if (passShownAt < 0 && isShown(profile->mPassUI)) passShownAt = now();
        return turnSeats_.size() > 1;
      },
      10));
  // 1.5 + 1.5 = 3.0 s until the draw. The allowance grows from 5 to 8 to 10 frames through this
  // test, as more timed steps add up.
  EXPECT_GE(drewAt - start, 3.0 - 1e-6);
  EXPECT_LE(drewAt - start, 3.0 + 5 * kFrame);
  // 3.0 s + 0.3 s for the card to land + 1.5 s to look at it = 4.8 s.
  EXPECT_GE(passShownAt - start, 4.8 - 1e-6);
  EXPECT_LE(passShownAt - start, 4.8 + 8 * kFrame);
  // 4.8 s + 1 s to close the turn = 5.8 s.
  EXPECT_GE(turnTimes_.back() - start, 5.8 - 1e-6);
  EXPECT_LE(turnTimes_.back() - start, 5.8 + 10 * kFrame);
  EXPECT_EQ(table_->stats.cardsDrawn, 1);
}

TEST_F(TimingTest, ComputerTurnWaitsWhileThePauseFlagIsSet) {
  openTable(2);
  waitForFirstTurn();
  setHand(1, {"r7", "g1", "g2"});
  setPile({"r3"}, CardColor::Red);
  table_->mIsPaused = true;
  startTurn(1);
  // Far more than the 1.5 s a card normally takes, so an unchanged hand shows that the turn is
  // held.
  harness_.Advance(5);
  EXPECT_EQ(table_->seat(1)->cardCount(), 3);
  table_->mIsPaused = false;
  // The full choosing time plus 0.2 s to spare, enough even if none of it passed during the pause.
  harness_.Advance(0.5 + 1.0 + 0.2);
  EXPECT_EQ(table_->seat(1)->cardCount(), 2);
}

TEST_F(TimingTest, NoTimedStepOfAnOldGameActsOnTheNext) {
  openTable(2);
  waitForFirstTurn();
  setHand(1, {"r7", "g1", "g2"});
  setPile({"r3"}, CardColor::Red);
  startTurn(1);
  harness_.Advance(1.0);  // seat 1 is half-way through choosing its card
  table_->mIsReset = false;
  table_->resetForNewGame();
  ASSERT_TRUE(harness_.RunUntil([&] { return table_->mCurPlayerIndex == 0 && table_->mCanPlay; }, 5));
  // Seat 1 had about 0.5 s of its old choice left. Were that step still alive, it would act within
  // these 3 s and show as a missing card in the hand or a second one on the pile.
  harness_.Advance(3);
  EXPECT_EQ(table_->seat(1)->cardCount(), 7);
  EXPECT_EQ(table_->mDiscardPileCards.size(), 1u);
}

using ResultsTest = testing::TableFixture;

TEST_F(ResultsTest, LocalWinPaysTheTableAndTheNextGameFollowsElevenSecondsLater) {
  openTable(4, 1000, 100);
  waitForFirstTurn();
  EXPECT_EQ(PlayerProfile::totalCoins(), 900);  // the stake went when the table was seated
  EXPECT_EQ(PlayerProfile::gamesPlayed(), 1);
  // -2 is no seat number, so it marks that no result has been reported yet.
  int winner = -2;
  std::vector<int> ticks;
  auto over = GameScene::onGameOver.Subscribe([&](int w) { winner = w; });
  auto tick = GameScene::onNewGameTimerUpdated.Subscribe([&](int s) { ticks.push_back(s); });
  auto* panel = table_->mGameOverPanel.Get();

  // A single playable card: playing it empties the hand and wins the game.
  setHand(0, {"r5"});
  setPile({"r3"}, CardColor::Red);
  startTurn(0);
  runUntilLocalCanPlay();
  table_->onCardTap(table_->seat(0)->mCards[0].Get());
  ASSERT_TRUE(harness_.RunUntil([&] { return winner != -2; }, 3));
  const double shownAt = now();
  EXPECT_EQ(winner, 0);
  // The winner takes the stakes of all four seats: 900 + 4 * 100 = 1300.
  EXPECT_EQ(PlayerProfile::totalCoins(), 1300);
  EXPECT_EQ(PlayerProfile::gamesWon(), 1);
  EXPECT_TRUE(panel->GetGameObject().ActiveInHierarchy());
  EXPECT_EQ(panel->rowPlace(0), "1st " + Game::GetLocTxt(LKeys::PLACE));
  EXPECT_EQ(panel->rowName(0), table_->seat(0)->mName);
  EXPECT_TRUE(isShown(panel->winAnimation));
  EXPECT_FALSE(isShown(panel->loseAnimation));
  EXPECT_EQ(playedCount("FX/LevelWin"), 1);

  // The first tick comes one second after the result; the extra 0.05 s is three frames of slack.
  harness_.Advance(1.0 + 0.05);
  ASSERT_EQ(ticks, std::vector<int>{10});
  EXPECT_EQ(panel->noticeText(), Game::GetLocTxt(LKeys::NEWGAMEIN) + " <size=35><#FFFF00>10");
  // The win left seat 0 with no cards, so the first card back in its hand marks the new deal.
  ASSERT_TRUE(harness_.RunUntil([&] { return table_->seat(0)->cardCount() > 0; }, 12));
  // Ten ticks, from 10 down to 1, come a second apart, and the deal follows one second after the
  // last.
  EXPECT_NEAR(now() - shownAt, 11.0, 0.05);
  EXPECT_EQ(ticks, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  // The next game takes its stake as it is dealt: 1300 - 100 = 1200.
  EXPECT_EQ(PlayerProfile::totalCoins(), 1200);
  EXPECT_EQ(PlayerProfile::gamesPlayed(), 2);
  EXPECT_FALSE(panel->GetGameObject().ActiveInHierarchy());
  // The next game is dealt by seat 0 on the same table and starts with the local player's turn.
  waitForFirstTurn();
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(table_->seat(s)->cardCount(), 7);
  EXPECT_EQ(table_->mDiscardPileCards.size(), 1u);
}

TEST_F(ResultsTest, ComputerWinPaysNothingAndShowsTheLoss) {
  openTable(3, 1000, 100);
  waitForFirstTurn();
  int winner = -2;
  auto over = GameScene::onGameOver.Subscribe([&](int w) { winner = w; });
  setHand(1, {"r5"});
  // Hand sizes decide the places. Seat 1 ends with 0 cards, seat 2 has 2 and seat 0 has 4, so they
  // come 1st, 2nd and 3rd.
  setHand(0, {"g1", "g2", "g3", "g4"});
  setHand(2, {"b1", "b2"});
  setPile({"r3"}, CardColor::Red);
  startTurn(1);
  ASSERT_TRUE(harness_.RunUntil([&] { return winner != -2; }, 6));
  EXPECT_EQ(winner, 1);
  EXPECT_EQ(PlayerProfile::totalCoins(), 900);
  EXPECT_EQ(PlayerProfile::gamesWon(), 0);
  auto* panel = table_->mGameOverPanel.Get();
  EXPECT_TRUE(isShown(panel->loseAnimation));
  EXPECT_FALSE(isShown(panel->winAnimation));
  EXPECT_EQ(playedCount("FX/LevelLose"), 1);
  // Rows follow the seats, not the ranking: row 0 is the local player, whatever the place.
  EXPECT_EQ(panel->rowPlace(0), "3rd " + Game::GetLocTxt(LKeys::PLACE));  // 4 cards: last of three
  EXPECT_EQ(panel->rowPlace(1), "1st " + Game::GetLocTxt(LKeys::PLACE));
  EXPECT_EQ(panel->rowName(1), table_->seat(1)->mName);
  EXPECT_EQ(panel->rowPlace(2), "2nd " + Game::GetLocTxt(LKeys::PLACE));
}

TEST_F(ResultsTest, NoCoinsToContinueStopsTheCountdown) {
  // Seating takes 100 of the 150 coins, and the 50 left do not cover another stake.
  openTable(2, 150, 100);
  waitForFirstTurn();
  int winner = -2;
  auto over = GameScene::onGameOver.Subscribe([&](int w) { winner = w; });
  setHand(1, {"r5"});
  setPile({"r3"}, CardColor::Red);
  startTurn(1);
  ASSERT_TRUE(harness_.RunUntil([&] { return winner != -2; }, 6));
  EXPECT_EQ(PlayerProfile::totalCoins(), 50);
  EXPECT_EQ(table_->mGameOverPanel->noticeText(), Game::GetLocTxt(LKeys::NOCOINSTOCONTINUE));
  int ticks = 0;
  auto tick = GameScene::onNewGameTimerUpdated.Subscribe([&](int) { ++ticks; });
  // Longer than the 11 s after which a next deal would normally come, so a countdown that was
  // still running would have ticked.
  harness_.Advance(15);
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(table_->mRoundEnd);  // still on the result screen: no next deal
  // The timer still holds its starting value, from which the first tick would have made 10.
  EXPECT_EQ(table_->mNewGameTimer, 11);
}

TEST(ResultPanelTest, PositionStrings) {
  EXPECT_EQ(UIGameOverPanel::getPositionString(1), "1st");
  EXPECT_EQ(UIGameOverPanel::getPositionString(2), "2nd");
  EXPECT_EQ(UIGameOverPanel::getPositionString(3), "3rd");
  EXPECT_EQ(UIGameOverPanel::getPositionString(4), "4th");
  // Only places 1 to 4 have a text; a number on either side of that range gives an empty string.
  EXPECT_EQ(UIGameOverPanel::getPositionString(5), "");
  EXPECT_EQ(UIGameOverPanel::getPositionString(0), "");
}

}  // namespace
}  // namespace ruvo
