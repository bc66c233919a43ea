// The table's screen controller: back and pause, the stake count-up, the switches and leaving for the
// title scene of the skin.
#include "backend/player_preference.h"
#include "table/ui_game_over_panel.h"
#include "tests/table/view/view_fixture.h"
#include "ui/ui_hooks.h"

namespace ruvo::testing {
namespace {

class ViewController : public ViewFixture {
 protected:
  void RegisterTitles() {
    for (const char* name : {Game::MACTITLESCENE, Game::INTROSCENENAME})
      harness.GetEngine().Scenes().Register(name, [](engine::Scene& s) { s.CreateObject("TitleMarker"); });
  }
  bool TitleLoaded(const char* name) {
    for (auto* s : harness.GetEngine().Scenes().LoadedScenes())
      if (s->Name() == name && s->FindRoot("TitleMarker")) return true;
    return false;
  }
};

TEST_F(ViewController, BackTogglesPauseAndAsksToQuitOnTheResult) {
  Open(4);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  Back();
  harness.Advance(1.0);
  EXPECT_EQ(Game::uiScreen, int(UIScreens::PauseScreen));
  EXPECT_TRUE(hud->gamePaused);
  Back();
  harness.Advance(1.0);
  EXPECT_EQ(Game::uiScreen, int(UIScreens::GameplayScreen));
  EXPECT_FALSE(hud->gamePaused);

  hud->ShowHowToPlayWindow();
  harness.Advance(1.0);
  EXPECT_TRUE(hud->IsAnyWindowOpen());
  Back();
  harness.Advance(1.0);
  EXPECT_FALSE(hud->IsAnyWindowOpen());
  EXPECT_EQ(Game::uiScreen, int(UIScreens::GameplayScreen));

  table->showResultScreen();
  harness.Advance(2.0);
  ASSERT_EQ(Game::uiScreen, int(UIScreens::GameOverScreen));
  Back();
  harness.Advance(0.8);
  EXPECT_TRUE(DialogBox::showingDialog());
  Back();  // the dialog's cancel
  harness.Advance(0.8);
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_EQ(Game::uiScreen, int(UIScreens::GameOverScreen));
}

// Offline nobody else is waiting: the pause screen stops the computer seats, even one whose turn began
// as the screen came up, and they go on once it is closed.
TEST_F(ViewController, ThePauseScreenHoldsTheComputerSeatsOffline) {
  Open(4);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  table->onPass();  // the turn goes to the computer seat on the left
  Back();           // at once
  ASSERT_TRUE(hud->gamePaused);
  const int left = table->mCurPlayerIndex;
  std::vector<int> held;
  for (int s = 1; s < 4; ++s)
    held.push_back(table->seat(s)->cardCount());
  const size_t pile = table->mDiscardPileCards.size();
  harness.Advance(6.0);
  EXPECT_EQ(table->mCurPlayerIndex, left);
  EXPECT_EQ(table->mDiscardPileCards.size(), pile);
  for (int s = 1; s < 4; ++s)
    EXPECT_EQ(table->seat(s)->cardCount(), held[size_t(s - 1)]) << "seat " << s;
  Back();
  EXPECT_FALSE(hud->gamePaused);
  EXPECT_TRUE(harness.RunUntil([&] { return MyMove(); }, 30)) << "the computer seats play on";
}

// The result screen has a way off the table for the mouse alone: its Quit asks as Esc does.
TEST_F(ViewController, TheResultScreensQuitButtonAsksToLeave) {
  Open(2);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  table->showResultScreen();
  harness.Advance(2.0);
  ASSERT_EQ(Game::uiScreen, int(UIScreens::GameOverScreen));
  auto* quit = table->mGameOverPanel->GetGameObject().FindChild("QuitButton");
  ASSERT_NE(quit, nullptr);
  Tap(*quit);
  harness.Advance(0.8);
  ASSERT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(DialogBox::mInst->mBox->body->GetText(),
            Game::GetLocTxt(ZelkUiFramework::LKeys::QUITCONFIRMATION));
  EXPECT_TRUE(DialogBox::mInst->mBox->yesDestructive()) << "quitting is drawn as a warning";
}

TEST_F(ViewController, ResultRequestedDuringAPauseTransitionStillArrives) {
  Open(2);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  hud->TogglePauseScreen();
  harness.Frames(2);  // the pause screen is still sliding in
  bool shown = false;
  hud->ShowScreen(
      int(UIScreens::GameOverScreen), [&] { shown = true; }, true);
  harness.Advance(2.0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(Game::uiScreen, int(UIScreens::GameOverScreen));
}

TEST_F(ViewController, StakeCountsUpToTheCollectiveBetInAboutASecond) {
  Open(4);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));  // the deal's own count-up is over
  hud->updateCollectiveBet(400);
  harness.Advance(0.55);
  EXPECT_GT(hud->displayedBet, 0);
  EXPECT_LT(hud->displayedBet, 400);
  harness.Advance(0.6);
  EXPECT_EQ(hud->displayedBet, 400);
  EXPECT_EQ(hud->gamePlayScreenCoinsLabel->GetText(), "400");
}

TEST_F(ViewController, SwitchesFlipTheSettingsAndTheirMarks) {
  Open(2);
  harness.Advance(1.0);
  const bool music = PlayerPreference::isMusicEnabled(), sfx = PlayerPreference::isSFXEnabled();
  hud->ToggleMusic();
  hud->ToggleSFX();
  EXPECT_EQ(PlayerPreference::isMusicEnabled(), !music);
  EXPECT_EQ(PlayerPreference::isSFXEnabled(), !sfx);
  EXPECT_EQ(hud->toggleMusicTickMark->ActiveSelf(), !music);
  EXPECT_EQ(hud->toggleSFXTickMark->ActiveSelf(), !sfx);
  hud->ToggleMusic();
  hud->ToggleSFX();
  EXPECT_EQ(PlayerPreference::isMusicEnabled(), music);
}

struct LeaveCase {
  int skin;
  const char* title;
};
class LeaveTable : public ViewController, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTable, QuitFromThePauseScreenLandsOnTheSkinsTitle) {
  Open(3, GetParam().skin);
  RegisterTitles();
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  EXPECT_EQ(hud->mBetsIcon->ActiveSelf(), GetParam().skin != 10) << "skin 10 plays without stakes";
  hud->TogglePauseScreen();
  harness.Advance(1.0);
  hud->QuitGame();
  harness.Advance(0.8);
  ASSERT_TRUE(DialogBox::showingDialog());
  DialogBox::mInst->messageBox()->OnYesButton();
  ASSERT_TRUE(harness.RunUntil([] { return DialogBox::showingLoadingScreen(); }, 2));
  EXPECT_FALSE(TitleLoaded(GetParam().title));  // the loading screen comes first, the title a second later
  EXPECT_FALSE(hud->GetScreen(UIScreens::PauseScreen)->IsActive());
  ASSERT_TRUE(harness.RunUntil([&] { return TitleLoaded(GetParam().title); }, 2));
  EXPECT_EQ(findGameScene(harness.GetEngine().Scenes()), nullptr);
}

// The next game may be dealt while the quit dialog waits for an answer: the answer still leaves.
TEST_F(ViewController, QuitConfirmedAfterTheCountdownDealtTheNextGameStillLeaves) {
  Open(2, 10);
  RegisterTitles();
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  table->showResultScreen();
  harness.Advance(2.0);
  ASSERT_EQ(Game::uiScreen, int(UIScreens::GameOverScreen));
  Back();
  harness.Advance(0.8);
  ASSERT_TRUE(DialogBox::showingDialog());
  ASSERT_TRUE(harness.RunUntil([] { return Game::uiScreen == int(UIScreens::GameplayScreen); }, 15))
      << "the countdown ended and dealt again";
  ASSERT_TRUE(DialogBox::showingDialog());
  Key(engine::kKeyRight);  // to Quit
  Key(engine::kKeyEnter);
  EXPECT_TRUE(harness.RunUntil([&] { return TitleLoaded(Game::MACTITLESCENE); }, 5));
}

// A quit that lands while a screen transition runs (here the countdown's way back to the table) would
// have its hiding step dropped with the step that leaves: it waits for the transition instead.
TEST_F(ViewController, QuitDuringAScreenTransitionStillLeaves) {
  Open(2, 10);
  RegisterTitles();
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  table->showResultScreen();
  harness.Advance(2.0);
  ASSERT_EQ(Game::uiScreen, int(UIScreens::GameOverScreen));
  ASSERT_TRUE(harness.RunUntil([] { return Game::tweeningUI; }, 15)) << "the countdown leaves the result";
  ASSERT_EQ(Game::uiScreen, int(UIScreens::GameOverScreen));
  hud->DoQuit();
  EXPECT_TRUE(harness.RunUntil([&] { return TitleLoaded(Game::MACTITLESCENE); }, 5));
}

INSTANTIATE_TEST_SUITE_P(Skins, LeaveTable,
                         ::testing::Values(LeaveCase{0, Game::INTROSCENENAME},
                                           LeaveCase{10, Game::MACTITLESCENE}));

}  // namespace
}  // namespace ruvo::testing
