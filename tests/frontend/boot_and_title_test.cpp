// The boot scene and the desktop title, headless: which scene the boot loads and when, the profile of a
// first and a second start, the player count and the table it starts, the back key's order of panels,
// the quit dialog, the music and sound switches, and the room-code rules of the private path.
#include <regex>

#include "backend/player_preference.h"
#include "frontend/ui_boot_scene.h"
#include "platform/engine/preferences.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"
#include "table/view/game_scene_ui_controller.h"
#include "tests/frontend/title_fixture.h"

namespace ruvo::testing {
namespace {

// Drives the boot and title scenes through the fixture's engine and harness. A test first stores
// preferences or sets MacTitleScene's static hooks, then loads a scene, sends clicks, keys or
// direct handler calls, and advances the clock so that panels and scene changes settle. It then
// reads the widgets and the static state behind them, such as Game::uiScreen, GameConsts and
// PlayerPreference. Because that state outlives a scene, tests that load the title more than once
// also check what carries over from one load to the next.
class BootAndTitle : public TitleFixture {};

// Brackets the wait from both sides: at 0.95 s the boot scene is still up and the target absent,
// at 1.05 s the two have swapped. A delay much shorter or longer than one second fails one of the
// two checks.
TEST_F(BootAndTitle, BootWaitsOneSecondThenLoadsTheTitleForTheDesktopSkinAndTheMenuSceneOtherwise) {
  struct Case {
    int skin;
    const char* scene;
  };
  for (const Case c :
       {Case{10, Game::MACTITLESCENE}, Case{0, Game::INTROSCENENAME}, Case{2, Game::INTROSCENENAME}}) {
    SCOPED_TRACE(c.skin);
    Start(c.skin);
    engine->Scenes().LoadScene(kBootSceneName);
    harness.Advance(0.95);
    EXPECT_NE(engine->Scenes().GetScene(kBootSceneName), nullptr);
    EXPECT_EQ(engine->Scenes().GetScene(c.scene), nullptr);
    harness.Advance(0.1);
    // The boot scene must be gone as well as the target present, so a load that merely adds the
    // new scene beside it fails.
    EXPECT_EQ(engine->Scenes().GetScene(kBootSceneName), nullptr);
    ASSERT_NE(engine->Scenes().GetScene(c.scene), nullptr);
    if (c.skin == 10)
      EXPECT_NE(Title(), nullptr);
    else
      EXPECT_NE(FindObject(*engine, "IntroCanvas/IntroController"), nullptr) << "the main menu";
  }
}

// The avatar must lie in 0 to 8 and the number in 100 to 998, so the name has exactly three digits
// and no leading zero.
TEST_F(BootAndTitle, FirstStartGivesARandomAvatarAndANumberedNameAndASecondStartKeepsThem) {
  auto& title = LoadTitle();
  const int avatar = PlayerProfile::guestAvatarIndex();
  const std::string name = PlayerProfile::playerName();
  EXPECT_GE(avatar, 0);
  EXPECT_LE(avatar, 8);
  std::smatch m;
  // The whole name has to match, and the test stops here if it does not, because the std::stoi
  // calls below need the captured digits.
  ASSERT_TRUE(std::regex_match(name, m, std::regex("Player([0-9]{3})"))) << name;
  EXPECT_GE(std::stoi(m[1]), 100);
  EXPECT_LE(std::stoi(m[1]), 998);
  EXPECT_EQ(PlayerProfile::backendID(), "1234");
  EXPECT_EQ(title.mName->GetText(), name);
  EXPECT_TRUE(title.mAvatar->sprite) << "the avatar picture is drawn";
  EXPECT_EQ(title.mVersion->GetText(), "V 0.1.0");

  // Loading the title again stands in for a second start: the stored preferences are already
  // there, so the random choice must not be made again.
  engine->Scenes().LoadScene(Game::MACTITLESCENE);
  harness.Advance(1.0);
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), avatar);
  EXPECT_EQ(PlayerProfile::playerName(), name);
  // Read through Title() because the reference taken above belongs to the title scene that was
  // just replaced.
  EXPECT_EQ(Title()->mName->GetText(), name);
}

// Both values lie outside what a first start hands out, Player100 to Player998 and avatars 0 to 8,
// so replacing either one would show.
TEST_F(BootAndTitle, ANameTheFirstStartDidNotGiveStaysAsItIs) {
  PlayerPreference::setPlayerName("Mira");
  PlayerPreference::setAvatarIndex(14);
  LoadTitle();
  EXPECT_EQ(PlayerProfile::playerName(), "Mira");
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), 14);
}

TEST_F(BootAndTitle, OfflineWithAPlayerCountLoadsTheTableWithThatManySeats) {
  // Each pass goes from a table back to a fresh title, so a count left over from the previous pass
  // would fail the checks for the next one.
  for (int count : {2, 3, 4}) {
    SCOPED_TRACE(count);
    auto& title = LoadTitle();
    Click(std::string(kTitleScreen) + "/Menu/PlayOfflineButton");
    ASSERT_TRUE(title.isShowingPlayerSelDlg);
    EXPECT_TRUE(FindObject(*engine, kPlayerCountWindow)->ActiveInHierarchy());
    EXPECT_EQ(Game::playMode, Game::PlayModes::Offline);
    Click(std::string(kPlayerCountWindow) + "/Choices/Players" + std::to_string(count));
    EXPECT_EQ(title.selectedPlayerCount(), count);
    Click(std::string(kPlayerCountWindow) + "/StartButton");
    ASSERT_TRUE(TableLoaded());
    EXPECT_EQ(engine->Scenes().GetScene(Game::MACTITLESCENE), nullptr) << "the table replaces the title";
    EXPECT_EQ(GameConsts::NUM_OF_PLAYERS, count);
    EXPECT_EQ(PlayerPreference::playerCount(), count) << "the next start offers the same count";
    ASSERT_NE(findGameScene(engine->Scenes()), nullptr);
    // Gives the loaded table time to create its players before they are counted.
    harness.Advance(3.0);
    EXPECT_EQ(int(findGameScene(engine->Scenes())->mPlayers.size()), count);
  }
}

// Every way off the table ends on a title that answers: its main screen is up (not only its scene
// loaded) and Offline opens the player count again.
TEST_F(BootAndTitle, LeavingTheTableReturnsToAWorkingTitleWithTheSameProfile) {
  // The starting points differ, but all three must lead to the same quit dialog, which the code
  // after the switch confirms.
  enum class From { Gameplay, PauseScreen, ResultByBackKey };
  for (const From from : {From::Gameplay, From::PauseScreen, From::ResultByBackKey}) {
    SCOPED_TRACE(int(from));
    auto& title = LoadTitle();
    const std::string name = PlayerProfile::playerName();
    title.onPlayOfflineGame();
    harness.Advance(0.8);
    Key(engine::kKeyEnter);  // starts with the stored count
    ASSERT_TRUE(TableLoaded());
    harness.Advance(3.0);
    // The HUD is looked up by component type under the roots of all loaded scenes, so the test
    // does not depend on its object path.
    tableview::GameSceneUIController* hud = nullptr;
    for (auto* scene : engine->Scenes().LoadedScenes())
      for (const auto& root : scene->Roots())
        for (auto* c : root->GetComponentsInChildren<tableview::GameSceneUIController>())
          hud = c;
    ASSERT_NE(hud, nullptr) << "the drawn table's HUD";
    switch (from) {
      case From::Gameplay:
        hud->QuitGame();
        break;
      // Back during play must bring up the pause screen first; quitting is then requested from
      // there.
      case From::PauseScreen:
        Back();
        ASSERT_EQ(Game::uiScreen, int(UIScreens::PauseScreen));
        hud->QuitGame();
        break;
      // The result screen is shown directly instead of playing a game to its end, and Back alone
      // must then raise the quit dialog.
      case From::ResultByBackKey:
        findGameScene(engine->Scenes())->showResultScreen();
        harness.Advance(2.0);
        ASSERT_EQ(Game::uiScreen, int(UIScreens::GameOverScreen));
        Back();
        break;
    }
    harness.Advance(0.8);
    // The dialog has to be up before the keys are sent, since Right and Enter are meant for its
    // buttons.
    ASSERT_TRUE(DialogBox::showingDialog());
    Key(engine::kKeyRight);  // the dialog's keyboard starts on Cancel: Right chooses Quit
    Key(engine::kKeyEnter);
    // Waits for the three conditions together, for at most 5 seconds, since the table's removal,
    // the title's creation and its main screen need not fall in the same frame.
    ASSERT_TRUE(harness.RunUntil(
        [&] { return !TableLoaded() && Title() && Game::uiScreen == int(UIScreens::MainMenuScreen); }, 5))
        << "the title's main screen is up";
    EXPECT_EQ(Title()->mName->GetText(), name);
    EXPECT_FALSE(DialogBox::showingLoadingScreen());
    harness.Advance(1.0);  // the loading layer fades out
    Click(std::string(kTitleScreen) + "/Menu/PlayOfflineButton");
    EXPECT_TRUE(Title()->isShowingPlayerSelDlg) << "the title answers";
  }
}

// A plain toggle would switch off on the second click and leave none chosen. Counting the toggles
// that are on catches that as well as two being on at once.
TEST_F(BootAndTitle, ThePlayerCountGroupKeepsExactlyOneChoiceOn) {
  auto& title = LoadTitle();
  title.onPlayOfflineGame();
  harness.Advance(0.8);
  Click(std::string(kPlayerCountWindow) + "/Choices/Players3");
  Click(std::string(kPlayerCountWindow) + "/Choices/Players3");  // clicking the chosen one keeps it
  int on = 0;
  for (auto& t : title.mSelectPlayerToggles)
    on += t->IsOn() ? 1 : 0;
  EXPECT_EQ(on, 1);
  EXPECT_EQ(title.selectedPlayerCount(), 3);
}

TEST_F(BootAndTitle, BackClosesThePanelOnTopThenAsksWhetherToQuit) {
  // Set before the title loads; without it onPlayWithFriends opens no panel, as the test of the
  // disabled online buttons shows.
  MacTitleScene::onlinePlayAvailable = true;
  auto& title = LoadTitle();
  title.onPlayOfflineGame();
  harness.Advance(0.8);
  Back();
  EXPECT_FALSE(title.isShowingPlayerSelDlg);
  EXPECT_FALSE(FindObject(*engine, kPlayerCountWindow)->ActiveInHierarchy());
  // The press that closes a panel must not also open the quit dialog.
  EXPECT_FALSE(DialogBox::showingDialog());

  title.onPlayWithFriends();
  harness.Advance(0.8);
  ASSERT_TRUE(title.isShowingPvtRoomlDlg);
  title.onJoinPrivateRoom();
  harness.Advance(0.8);
  ASSERT_TRUE(title.isShowingPvtRoomJoinlDlg);
  EXPECT_EQ(GameConsts::PVT_TABLE_MODE, GameConsts::PvtTableMode::Join);
  Back();  // the code panel goes back to the private-room panel
  EXPECT_FALSE(title.isShowingPvtRoomJoinlDlg);
  EXPECT_TRUE(title.isShowingPvtRoomlDlg);
  EXPECT_TRUE(FindObject(*engine, kPrivateRoomWindow)->ActiveInHierarchy());
  EXPECT_FALSE(FindObject(*engine, kRoomCodeWindow)->ActiveInHierarchy());
  Back();
  EXPECT_FALSE(title.isShowingPvtRoomlDlg);

  // Opened directly, so no failing network check is needed to reach this panel.
  title.showNoInternetDialog();
  Back();
  EXPECT_FALSE(title.isShowingNoNetDlg);
  EXPECT_FALSE(FindObject(*engine, kNoInternetPanel)->ActiveInHierarchy());

  Back();  // nothing open: the quit dialog
  ASSERT_TRUE(DialogBox::showingDialog());
  EXPECT_TRUE(title.isShowingQuitDlg);
  Back();  // a dialog showing: closed as cancelled, the title stays
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_FALSE(engine->QuitRequested());
  EXPECT_FALSE(title.isShowingQuitDlg);
}

TEST_F(BootAndTitle, TheQuitDialogCancelsOrQuitsWithLocalisedTexts) {
  auto& title = LoadTitle();
  Back();
  auto* box = DialogBox::mInst->mBox.Get();
  // The test stops here if the box is missing, because the text checks below dereference it.
  ASSERT_TRUE(box && DialogBox::showingDialog());
  EXPECT_EQ(box->title->GetText(), "QUIT");
  EXPECT_EQ(box->body->GetText(), Game::GetLocTxt(LKeys::QUITCONFIRMATION));
  EXPECT_EQ(box->yesButtonText->GetText(), "Quit");
  EXPECT_EQ(box->noButtonText->GetText(), "Cancel");
  Click("DialogBox/DialogLayer/DialogScreen/DialogPanel/NoButton");
  harness.Advance(0.6);
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_FALSE(engine->QuitRequested());

  // The second round opens the dialog by a direct call instead of the back key, and confirms it.
  title.showQuitDialog();
  harness.Advance(0.6);
  Click("DialogBox/DialogLayer/DialogScreen/DialogPanel/YesButton");
  harness.Advance(0.6);
  // Quitting sets a request on the engine that the test can read; the process itself goes on.
  EXPECT_TRUE(engine->QuitRequested());
}

// A toggle that is on means muted: with music stored as false, mSoundToggle is on and IconOff
// shows. One click turns the preference to true, the toggle off and the icons over.
TEST_F(BootAndTitle, SoundSwitchesShowTheStoredFlagsInvertedAndFlipThem) {
  PlayerPreference::setIsMusicEnabled(false);
  PlayerPreference::setIsSFXEnabled(true);
  auto& title = LoadTitle();
  EXPECT_TRUE(title.mSoundToggle->IsOn()) << "music is off";
  EXPECT_FALSE(title.mSfxToggle->IsOn()) << "effects are on";
  EXPECT_FALSE(FindObject(*engine, std::string(kTitleScreen) + "/MusicToggle/IconOn")->ActiveSelf());
  EXPECT_TRUE(FindObject(*engine, std::string(kTitleScreen) + "/MusicToggle/IconOff")->ActiveSelf());

  Click(std::string(kTitleScreen) + "/MusicToggle");
  EXPECT_TRUE(PlayerPreference::isMusicEnabled());
  EXPECT_FALSE(title.mSoundToggle->IsOn());
  EXPECT_TRUE(FindObject(*engine, std::string(kTitleScreen) + "/MusicToggle/IconOn")->ActiveSelf());
  Click(std::string(kTitleScreen) + "/SfxToggle");
  EXPECT_FALSE(PlayerPreference::isSFXEnabled());
  EXPECT_TRUE(title.mSfxToggle->IsOn());
  // Called without a click, the handler must still move the toggle along with the stored flag.
  title.ToggleSFX();
  EXPECT_TRUE(PlayerPreference::isSFXEnabled());
  EXPECT_FALSE(title.mSfxToggle->IsOn());
}

TEST_F(BootAndTitle, OnlineButtonsStayDisabledUntilTheBuildHasOnlinePlay) {
  auto& title = LoadTitle();
  EXPECT_EQ(title.mOnlineBtn->state(), ZelkUiFramework::ButtonState::Disabled);
  EXPECT_EQ(title.mFriendsBtn->state(), ZelkUiFramework::ButtonState::Disabled);
  Click(std::string(kTitleScreen) + "/Menu/PlayOnlineButton");
  EXPECT_FALSE(title.isShowingPlayerSelDlg);
  // Calling the handler directly goes around the disabled button, so the handler itself has to
  // refuse too.
  title.onPlayWithFriends();
  EXPECT_FALSE(title.isShowingPvtRoomlDlg);
}

TEST_F(BootAndTitle, AJoinCodeMustBeFourCharactersAfterTrimmingBeforeTheNetworkIsChecked) {
  MacTitleScene::onlinePlayAvailable = true;
  int checks = 0;
  MacTitleScene::networkCheck = [&checks](std::function<void(bool)> done) {
    ++checks;
    done(false);
  };
  auto& title = LoadTitle();
  title.onPlayWithFriends();
  harness.Advance(0.8);
  title.onJoinPrivateRoom();
  harness.Advance(0.8);
  // Five characters: the code must be dropped before the check runs, so the count stays 0 and no
  // room code is stored.
  title.mRoomCodeInputField->SetText("12345");
  title.onLoadGameScene();
  harness.Advance(0.8);
  EXPECT_EQ(checks, 0);
  EXPECT_FALSE(DialogBox::showingDialog() || DialogBox::showingLoadingScreen())
      << "ignored without a message";
  EXPECT_TRUE(GameConsts::PVT_ROOM_CODE.empty());

  // Six characters as typed but four once trimmed, so this passes only if trimming comes before
  // the length test.
  title.mRoomCodeInputField->SetText(" 4821 ");
  title.onLoadGameScene();
  harness.Advance(0.8);
  EXPECT_EQ(checks, 1);
  // The trimmed code is stored even though the network check then fails.
  EXPECT_EQ(GameConsts::PVT_ROOM_CODE, "4821");
  ASSERT_TRUE(DialogBox::showingDialog()) << "no network: the one-button dialog";
  EXPECT_EQ(DialogBox::mInst->mBox->body->GetText(), Game::GetLocTxt(LKeys::CHECKCONNECTION));
  EXPECT_FALSE(TableLoaded());
}

TEST_F(BootAndTitle, OnlineRandomShowsTheLoadingScreenThenTheTableWhenTheNetworkIsThere) {
  MacTitleScene::onlinePlayAvailable = true;
  // Keeps the callback instead of answering, so the test can look at the loading screen while the
  // check is still open.
  std::function<void(bool)> pending;
  MacTitleScene::networkCheck = [&pending](std::function<void(bool)> done) { pending = std::move(done); };
  auto& title = LoadTitle();
  title.onPlayOnlineGame();
  harness.Advance(0.8);
  EXPECT_EQ(Game::playMode, Game::PlayModes::OnlineRandom);
  title.onLoadGameScene();
  harness.Advance(0.6);
  EXPECT_TRUE(DialogBox::showingLoadingScreen());
  // Calling an empty std::function throws, so the test stops here if the check was never started.
  ASSERT_TRUE(pending);
  Game::SetGameMode(Game::PlayModes::Offline);  // the headless table of this build plays offline only
  pending(true);
  harness.Advance(0.6);
  EXPECT_FALSE(DialogBox::showingLoadingScreen());
  EXPECT_TRUE(TableLoaded());
}

}  // namespace
}  // namespace ruvo::testing
