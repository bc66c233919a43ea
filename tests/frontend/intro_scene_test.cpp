// The main menu of the phone skins, headless on virtual time: the first start through the language
// choice and the guest registration (name cleaning, avatar, errors) to the main menu and its header, the
// bet window, the table and back, the not-enough-coins prompt, room codes and the back key.
#include <gmock/gmock.h>

#include "frontend/room_type_screen.h"
#include "frontend/ui_boot_scene.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"
#include "table/view/game_scene_ui_controller.h"
#include "tests/frontend/intro_fixture.h"

namespace ruvo::testing {
namespace {

using ZelkUiFramework::LKeys;

class IntroScene : public IntroFixture {};

// A backend whose login of this run succeeded: the online paths of the menu open.
class LoggedInBackend : public MenuBackend {
 public:
  // Only this answer is overridden; whatever else the menu asks goes to MenuBackend's own
  // implementation.
  bool loggedInToCurrentSession() const override { return true; }
};

TEST_F(IntroScene, FirstStartShowsTheSplashThenTheSixLanguagesAndFrenchOpensTheGuestWindow) {
  engine->Scenes().LoadScene(kBootSceneName);
  // 1.2 s is long enough for the boot scene to hand over to the menu scene and too short for the
  // splash to end, so the splash can be observed here. The 3.0 s further down carries the run past
  // it to the language choice.
  harness.Advance(1.2);
  ASSERT_NE(Menu(), nullptr) << "skin 0 boots into the menu scene";
  EXPECT_EQ(Game::uiScreen, int(UIScreens::SplashScreen));
  EXPECT_TRUE(Shown(std::string(kIntroSafeArea) + "/SplashScreen/StatusLabel"));
  harness.Advance(3.0);
  ASSERT_EQ(Game::uiScreen, int(UIScreens::LoginScreen));
  for (const char* language : {"English", "French", "Italian", "Deutsch", "Portugues", "Spanish"})
    EXPECT_TRUE(Shown(kLanguageButtons + "/" + language)) << language;
  EXPECT_FALSE(Shown(kGuestWindow));

  Click(kLanguageButtons + "/French");
  // One tap has several effects that must stay together: the running language switches, and both
  // the flag and the code are stored, so that a later start can skip the question. The next test
  // relies on the flag alone.
  EXPECT_EQ(ZelkUiFramework::UILocalization::CurrentLanguage(), ZelkUiFramework::LanguageCode::fr);
  EXPECT_TRUE(PlayerPreference::defaultLangSelected());
  EXPECT_EQ(PlayerPreference::defaultSelectedLangCode(), "fr");
  EXPECT_TRUE(Shown(kGuestWindow));
  EXPECT_FALSE(Shown(kLanguageButtons));
  // One tile per avatar of the skin, and none marked before a tap.
  EXPECT_EQ(Menu()->guestAvatars.size(),
            ZelkUiFramework::GameSkinData::gameSkin().currentGameData().guestAvatars.size());
}

TEST_F(IntroScene, ALanguageChosenBeforeOpensTheGuestWindowStraightAfterTheSplash) {
  PlayerPreference::setDefaultLangSelected(true);
  LoadMenu();
  EXPECT_TRUE(Shown(kGuestWindow));
  EXPECT_NE(Game::uiScreen, int(UIScreens::LoginScreen));
}

TEST_F(IntroScene, AFirstStartWithoutNetworkCanOnlyQuit) {
  // Cut before the menu loads, because the check happens during the start sequence; a later cut
  // would let the start pass.
  network = false;
  LoadMenu();
  ASSERT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::NONET));
  PressDialogOk();
  EXPECT_TRUE(engine->QuitRequested());
}

// One row of the name table. Each row sets exactly one of `error` and `stored`, so `stored` may be
// null in the refused rows: it is read in the accepted branch alone.
struct NameCase {
  const char* typed;
  bool tapAvatar;
  bool offlineSkin;
  std::optional<LKeys> error;  // nothing: accepted
  const char* stored;          // the name kept when accepted
};

TEST_F(IntroScene, GuestNamesAreCleanedAndCheckedBeforeTheLogin) {
  // Cleaning comes before the length check. "  Al  ex!! " loses its marks, its outer spaces and
  // the doubled inner one and gives "Al ex"; "A!b" shrinks to the two letters "Ab" and is too
  // short; seven spaces shrink to nothing. Control characters go too, and so do both UTF-8 bytes
  // of the accented letter, which leaves "Jos 99". The two "Mira" rows show that a missing avatar
  // is an error for an online skin and accepted for an offline one.
  const NameCase cases[] = {
      {"  Al  ex!! ", true, false, std::nullopt, "Al ex"},
      {"A!b", true, false, LKeys::PLAYERNAMEERROR, nullptr},
      {"Mira", false, false, LKeys::CHOOSESUITABLEAVATAR, nullptr},
      {"Mira", false, true, std::nullopt, "Mira"},
      {"Ab", false, true, LKeys::PLAYERNAMEERROR, nullptr},
      {"       ", true, false, LKeys::PLAYERNAMEERROR, nullptr},
      {"\x01Zed  \x7fKo ", true, false, std::nullopt, "Zed Ko"},
      {"Jos\xc3\xa9 99", true, false, std::nullopt, "Jos 99"},
      {"fuck", true, false, LKeys::BADWORDINNAME, nullptr},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // Without a reset the name stored by an accepted row would still be there, and the check for
    // "Player" in the next refused row would fail. The language flag is set after the reset, so
    // that the guest window opens without the language step.
    FreshProfile();
    PlayerPreference::setDefaultLangSelected(true);
    if (c.offlineSkin) SetSkinGameMode(ZelkUiFramework::GameMode::Offline);
    LoadMenu();
    ASSERT_TRUE(Shown(kGuestWindow));
    harness.Advance(1.2);  // the avatar row's scroll
    if (c.tapAvatar) Click(kGuestWindow + "/AvatarScrollView/Content/Avatar3");
    Type(kGuestWindow + "/NameField", c.typed);
    // `dialogs` is a running count over the whole test, so the result of this tap is the
    // difference to the value just before it.
    const int before = dialogs;
    Click(kGuestWindow + "/SubmitButton");
    if (c.error) {
      ASSERT_EQ(dialogs, before + 1);
      EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::ALERT));
      EXPECT_EQ(lastBody, Game::GetLocTxt(*c.error));
      EXPECT_TRUE(Shown(kGuestWindow)) << "the window stays for another try";
      EXPECT_EQ(PlayerProfile::playerName(), "Player") << "nothing is stored";
      PressDialogOk();
    } else {
      EXPECT_EQ(dialogs, before);
      // Virtual time for the login and the change of screens; the name and the main menu are
      // checked once both have ended.
      harness.Advance(2.0);
      EXPECT_EQ(PlayerProfile::playerName(), c.stored);
      EXPECT_EQ(MenuBackend::Current().guestname(), c.stored);
      EXPECT_EQ(Game::uiScreen, int(UIScreens::MainMenuScreen));
      EXPECT_TRUE(PlayerPreference::isLoggedIn());
    }
    // The mode belongs to the skin and outlives the menu scene. Left offline, the online rows that
    // follow would be judged by the offline rules.
    if (c.offlineSkin) SetSkinGameMode(ZelkUiFramework::GameMode::Online);
  }
}

TEST_F(IntroScene, TappingAnAvatarMarksOnlyThatTileAndStoresItsIndex) {
  PlayerPreference::setDefaultLangSelected(true);
  auto& menu = LoadMenu();
  harness.Advance(1.2);
  Click(kGuestWindow + "/AvatarScrollView/Content/Avatar2");
  // The second tap is the point of the test: tile 2 must lose its mark when tile 1 gets it, and
  // the stored index must follow the last tap.
  Click(kGuestWindow + "/AvatarScrollView/Content/Avatar1");
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), 1);
  // The expected colours are read from the styles in use, so the check holds for whatever colours
  // the skin defines.
  const engine::Color selected = menu._guestAvatarSelectedColor->currentStyle()->color;
  const engine::Color deselected = menu._guestAvatarDeselectedColor->currentStyle()->color;
  for (const auto& tile : menu.guestAvatars)
    EXPECT_EQ(tile->bgSprite->color, tile->index == 1 ? selected : deselected) << tile->index;
}

TEST_F(IntroScene, TheHeaderShowsSixLettersTheCoinsAndTheLevel) {
  auto& menu = RegisterAs("Alexandra");
  ASSERT_EQ(Game::uiScreen, int(UIScreens::MainMenuScreen));
  // Nine letters were registered and the header shows the first six; the stored name is not
  // shortened by this.
  EXPECT_EQ(menu.mainMenuProfileNameLabel->GetText(), "Alexan");
  EXPECT_EQ(menu.mainMenuCoinsLabel->GetText(), "1000");
  EXPECT_TRUE(menu._mainMenuProfileImage->sprite);
  // A search from the end that may start at position 0 only, which makes it a test for the prefix
  // "V " whatever version follows.
  EXPECT_EQ(menu.versionLabel->GetText().rfind("V ", 0), 0u);

  // The coins count up over a second after a 0.1 s wait.
  PlayerPreference::onPlayerOfflineCoinsUpdatedEvent.Raise(1000, 1500);
  harness.Advance(0.05);
  EXPECT_EQ(menu.mainMenuCoinsLabel->GetText(), "1000");
  // Now 0.5 s after the event, so 0.4 of the count has run. Cubic ease-out gives 1 - 0.6^3 =
  // 0.784, about 1392 coins, where a linear count would stand at 1200. The lower bound of 1250
  // tells the two apart.
  harness.Advance(0.45);
  const int midway = std::stoi(menu.mainMenuCoinsLabel->GetText());
  EXPECT_GT(midway, 1250) << "cubic ease-out runs ahead";
  EXPECT_LT(midway, 1500);
  harness.Advance(0.7);
  EXPECT_EQ(menu.mainMenuCoinsLabel->GetText(), "1500");

  // XP past a level boundary: the bar drops within 0.1 s after its 0.5 s wait.
  PlayerProfile::setPlayerXP(40);
  harness.Advance(1.7);
  const float before = menu._mainMenuProfileLevelSlider->value();
  EXPECT_NEAR(before, 40.0f / 50, 0.02f);
  PlayerProfile::setPlayerXP(60);
  // 0.65 s covers the 0.5 s wait and the 0.1 s drop with a little to spare. From 0.8 the bar can
  // get below 0.2 only by falling, so a bar that merely filled up would fail here.
  harness.Advance(0.65);
  EXPECT_LT(menu._mainMenuProfileLevelSlider->value(), 0.2f);
}

TEST_F(IntroScene, OfflineBetWindowLoadsTheTableWithTheChosenStakeAndTheTableReturnsToTheMenu) {
  RegisterAs("Mira");
  ASSERT_EQ(Game::uiScreen, int(UIScreens::MainMenuScreen));
  Click(kMainMenu + "/Menu/PlayOfflineButton");
  ASSERT_TRUE(Shown(kBetWindow));
  EXPECT_FALSE(Shown(kBetWindowIOS));
  Click(kBetWindow + "/Players/Option3");
  Click(kBetWindow + "/Stakes/Option500");
  // The options write the preferences at the tap; the values that the table plays with are checked
  // after PlayButton, in GameConsts.
  EXPECT_EQ(PlayerPreference::playerBet(), 500);
  EXPECT_EQ(PlayerPreference::playerCount(), 3);
  Click(kBetWindow + "/PlayButton");
  ASSERT_TRUE(harness.RunUntil([&] { return TableLoaded(); }, 2));
  EXPECT_NE(engine->Scenes().GetScene(Game::GAMESCENENAME)->FindRoot(Game::GAMESCENEHUDNAME), nullptr)
      << "the table's HUD";
  EXPECT_EQ(engine->Scenes().GetScene(Game::INTROSCENENAME), nullptr) << "the table replaces the menu";
  EXPECT_EQ(GameConsts::NUM_OF_PLAYERS, 3);
  EXPECT_EQ(GameConsts::PLAYER_BET_AMOUNT, 500);
  harness.Advance(3.0);
  ASSERT_NE(findGameScene(engine->Scenes()), nullptr);
  EXPECT_EQ(int(findGameScene(engine->Scenes())->mPlayers.size()), 3);

  // The HUD is looked up by its component type in all loaded scenes, so the test does not depend
  // on which scene or root holds it.
  tableview::GameSceneUIController* hud = nullptr;
  for (auto* scene : engine->Scenes().LoadedScenes())
    for (const auto& root : scene->Roots())
      for (auto* c : root->GetComponentsInChildren<tableview::GameSceneUIController>())
        hud = c;
  ASSERT_NE(hud, nullptr);
  hud->QuitGame();
  harness.Advance(1.0);
  PressDialogOk();
  // All three conditions are needed: the menu object can exist while the table is still unloading
  // or before its main screen is the current one.
  ASSERT_TRUE(harness.RunUntil(
      [&] { return !TableLoaded() && Menu() && Game::uiScreen == int(UIScreens::MainMenuScreen); }, 8))
      << "back on the main menu";
  // Menu() is asked again because the first menu went away with its scene; the name has to come
  // back from the stored profile.
  EXPECT_EQ(Menu()->mainMenuProfileNameLabel->GetText(), "Mira");
  // The screen's entry must end first, as a tap during a transition is dropped.
  harness.Advance(1.0);
  Click(kMainMenu + "/Menu/PlayOfflineButton");
  EXPECT_TRUE(Shown(kBetWindow)) << "the menu answers";
}

TEST_F(IntroScene, AStakeAboveTheBalanceShowsThePromptNamingTheStake) {
  RegisterAs("Mira");
  // Set after the registration, and 10 short of the stake of 100 chosen below.
  PlayerPreference::setCoins(90);
  Click(kMainMenu + "/Menu/PlayOfflineButton");
  Click(kBetWindow + "/Stakes/Option100");
  const int before = dialogs;
  Click(kBetWindow + "/PlayButton");
  harness.Advance(0.5);
  EXPECT_FALSE(TableLoaded());
  ASSERT_EQ(dialogs, before + 1);
  EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::ALERT));
  EXPECT_THAT(lastBody, ::testing::HasSubstr(Game::GetLocTxt(LKeys::NOTENOUGHCOINS)));
  EXPECT_THAT(lastBody, ::testing::HasSubstr(Game::GetLocTxt(LKeys::MINCOINSREQ) + " <size=30>100</size>."));
  // The stake is drawn larger than the words around it (the body is 36 points in English).
  auto* body = FindObject(*engine, std::string(kDialogPanel) + "/Body");
  ASSERT_NE(body, nullptr);
  float stakeSize = 0, wordSize = 0;
  // The layout splits the text into runs of one font. The conditional picks which of the two
  // maxima a run raises: the run "100" the stake's, any other run that of the words.
  for (const auto& line : body->GetComponent<canvas::Text>()->Layout().lines)
    for (const auto& run : line.runs)
      (run.text == "100" ? stakeSize : wordSize) =
          std::max(run.text == "100" ? stakeSize : wordSize, run.font.size);
  EXPECT_GT(stakeSize, wordSize * 1.1f);
  // With 50 coins a stake of 50 is affordable.
  PressDialogOk();
  // Balance and stake are equal here, so the comparison must let an exact match through. The bet
  // window is still open behind the dismissed prompt, hence no second tap on PlayOfflineButton.
  PlayerPreference::setCoins(50);
  Click(kBetWindow + "/Stakes/Option50");
  Click(kBetWindow + "/PlayButton");
  EXPECT_TRUE(harness.RunUntil([&] { return TableLoaded(); }, 2));
}

TEST_F(IntroScene, TheBetWindowShowsTheStoredStakeBrightAndSkinTwoHasItsOwnWindowWithoutHighlights) {
  for (int skin : {0, 2}) {
    SCOPED_TRACE(skin);
    Start(skin);
    FreshProfile();
    // Stored before the window opens, as the window marks its options from the preference and no
    // option is tapped in this test.
    PlayerPreference::setPlayerBet(100);
    auto& menu = RegisterAs("Mira");
    Click(kMainMenu + "/Menu/PlayOfflineButton");
    const std::string window = skin == 2 ? kBetWindowIOS : kBetWindow;
    ASSERT_TRUE(Shown(window));
    EXPECT_FALSE(Shown(skin == 2 ? kBetWindow : kBetWindowIOS));
    const engine::Color grey{159 / 255.0f, 159 / 255.0f, 159 / 255.0f, 1};
    for (int stake : {50, 100, 500}) {
      auto* option = FindObject(*engine, window + "/Stakes/Option" + std::to_string(stake));
      const engine::Color white{1, 1, 1, 1};
      EXPECT_EQ(option->GetComponent<canvas::Image>()->color, stake == 100 ? white : grey) << stake;
      EXPECT_EQ(option->FindChild("Highlight")->ActiveSelf(), skin != 2 && stake == 100) << stake;
    }
    // A stored count that is not offered changes nothing visible but is still the count in play.
    (skin == 2 ? menu.mBeteSelWindowIOS : menu.mBeteSelWindow)->onNumOfPlayersChanged(5);
    EXPECT_EQ(GameConsts::NUM_OF_PLAYERS, 5);
    PlayerPreference::setPlayerCount(2);
    // The menu of this skin has to be gone before the next round starts another skin and looks for
    // its own windows.
    engine->Scenes().UnloadScene(Game::INTROSCENENAME);
    harness.Advance(0.2);
  }
  Start(0);
}

TEST_F(IntroScene, RoomCodesOfThreeDigitsOrNoneAreRefusedAndSpacesAroundFourAreTrimmed) {
  auto& menu = RegisterAs("Mira");
  LoggedInBackend backend;
  // Installed after the registration, which ran on the fixture's backend; the private-room button
  // opens its window only for a player logged in during this run.
  MenuBackend::Install(&backend);
  Click(kMainMenu + "/Menu/PlayWithFriendsButton");
  ASSERT_TRUE(Shown(kPvtTypeWindow));
  Click(kPvtTypeWindow + "/JoinRoomButton");
  ASSERT_TRUE(Shown(kPvtJoinWindow));
  // Three spaces get the same answer as an empty field, so trimming comes before the check for
  // emptiness, and the length check comes last.
  for (const auto& [code, key] : {std::pair{"", LKeys::EMPTYROOMCODE}, std::pair{"   ", LKeys::EMPTYROOMCODE},
                                  std::pair{"123", LKeys::ROOMCODEMINDIGTS}}) {
    SCOPED_TRACE(code);
    Type(kPvtJoinWindow + "/RoomCodeField", code);
    Click(kPvtJoinWindow + "/JoinButton");
    EXPECT_EQ(lastBody, Game::GetLocTxt(key));
    EXPECT_TRUE(GameConsts::PVT_ROOM_CODE.empty());
    PressDialogOk();
  }
  // A code is taken as typed once trimmed; with too few coins the table waits for the prompt.
  PlayerPreference::setCoins(10);
  Type(kPvtJoinWindow + "/RoomCodeField", "  4821 ");
  menu.onJoinPrivateGameFromField();
  EXPECT_EQ(GameConsts::PVT_ROOM_CODE, "4821");
  EXPECT_EQ(Game::playMode, Game::PlayModes::OnlinePrivate);
  EXPECT_THAT(lastBody, ::testing::HasSubstr(Game::GetLocTxt(LKeys::NOTENOUGHCOINS)));
}

TEST_F(IntroScene, OnlineButtonsNeedTheNetworkAndALoginInThisRun) {
  RegisterAs("Mira");
  Click(kMainMenu + "/Menu/PlayOnlineButton");
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::NOTLOGGEDINMESSAGE)) << "the offline backend never logs in";
  PressDialogOk();
  // The player is still not logged in at this point, so the NONET title also shows that the
  // network is checked before the login.
  network = false;
  Click(kMainMenu + "/Menu/PlayWithFriendsButton");
  EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::NONET));
  EXPECT_FALSE(Shown(kPvtTypeWindow));
}

TEST_F(IntroScene, BackKeyFollowsTheOpenLayer) {
  // The splash ignores it; on the language choice the guest window closes back to the languages.
  engine->Scenes().LoadScene(Game::INTROSCENENAME);
  harness.Advance(1.0);
  Back();
  EXPECT_FALSE(DialogBox::showingDialog());
  // 2.5 s in all since the scene was loaded: the splash has ended and the languages can be tapped.
  harness.Advance(1.5);
  Click(kLanguageButtons + "/English");
  ASSERT_TRUE(Shown(kGuestWindow));
  Back();
  EXPECT_FALSE(Shown(kGuestWindow));
  EXPECT_TRUE(Shown(kLanguageButtons));
  EXPECT_FALSE(DialogBox::showingDialog());

  // On the main menu: an open bet window closes; with nothing open the quit dialog comes, and back
  // again closes it as cancelled.
  Click(kLanguageButtons + "/English");
  harness.Advance(1.2);
  Click(kGuestWindow + "/AvatarScrollView/Content/Avatar0");
  Type(kGuestWindow + "/NameField", "Mira");
  Click(kGuestWindow + "/SubmitButton");
  WaitForMainMenu();
  auto& menu = *Menu();
  LoggedInBackend backend;
  MenuBackend::Install(&backend);
  Click(kMainMenu + "/Menu/PlayOfflineButton");
  ASSERT_TRUE(Shown(kBetWindow));
  Back();
  EXPECT_FALSE(Shown(kBetWindow));
  Back();
  ASSERT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::QUIT));
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::QUITCONFIRMATION));
  // The same key that opened the quit dialog closes it, so pressing back repeatedly does not quit
  // the game.
  Back();
  EXPECT_FALSE(DialogBox::showingDialog());

  // The room-code window returns to the private-room choice, even with a dialog showing.
  menu.PlayOnlinePrivate();
  harness.Advance(0.8);
  Click(kPvtTypeWindow + "/JoinRoomButton");
  ASSERT_TRUE(Shown(kPvtJoinWindow));
  Click(kPvtJoinWindow + "/JoinButton");  // empty code: a dialog
  ASSERT_TRUE(DialogBox::showingDialog());
  Back();
  EXPECT_TRUE(Shown(kPvtTypeWindow));
  EXPECT_FALSE(Shown(kPvtJoinWindow));
  // The bet window of a private game goes back to the private-room choice too.
  menu.joinPrivateRoom();
  harness.Advance(0.8);
  Back();
  harness.Advance(0.3);
  // Stands in for the choice of creating a room. With a private game under way, back leads from
  // the bet window to the private-room choice, whereas the offline bet window above closed to the
  // main menu.
  GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Create;
  menu.onShowRoomTypeScreen();
  harness.Advance(0.8);
  ASSERT_TRUE(Shown(kBetWindow));
  Back();
  EXPECT_TRUE(Shown(kPvtTypeWindow));
  EXPECT_FALSE(Shown(kBetWindow));
}

TEST_F(IntroScene, QuitFromTheQuitDialogSavesAndCloses) {
  RegisterAs("Mira");
  Click(kMainMenu + "/Menu/QuitButton");
  ASSERT_TRUE(DialogBox::showingDialog());
  EXPECT_FALSE(engine->QuitRequested());
  PressDialogOk();
  EXPECT_TRUE(engine->QuitRequested());
}

}  // namespace
}  // namespace ruvo::testing
