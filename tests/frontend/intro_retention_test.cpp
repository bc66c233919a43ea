// The main menu's rating prompt, sharing, more games and the redirect dialog, headless on virtual time
// with the offline backend answers (the remote configuration from the server and the cross-promotion:
// intro_retention_e2e_test.cpp).
#include <gmock/gmock.h>

#include "frontend/game_redirect_system.h"
#include "platform/engine/device.h"
#include "tests/frontend/intro_fixture.h"
#include "ui/share_sheet.h"

namespace ruvo::testing {
namespace {

using ZelkUiFramework::GameRedirectSystem;
using ZelkUiFramework::LKeys;

const std::string kFeedback = std::string(kIntroSafeArea) + "/FeebackWindow";

class IntroRetention : public IntroFixture {
 protected:
  void SetUp() override {
    IntroFixture::SetUp();
    Game::didShowRateUsDialog = false;
    Game::showedPeboAds = false;
    engine::Device::Current().OpenUrl("none");
    engine::Device::Current().SetClipboardText("");
  }
  void TearDown() override {
    Game::didShowRateUsDialog = false;
    Game::roomName.clear();
    IntroFixture::TearDown();
  }
  // Registered with a launch count that asks nothing, then the menu as a start of the application
  // with `launch` launches would bring it: a new run (the run's flags cleared), the stored login.
  IntroScreenUIController& Launch(int launch) {
    PlayerPreference::setLaunchCount(1);
    if (!PlayerPreference::isLoggedIn()) RegisterAs("Mira");
    Game::didShowRateUsDialog = false;
    PlayerPreference::setLaunchCount(launch);
    return Reload();
  }
  // The menu scene loaded again, on to its main menu (its splash first, 2 s).
  IntroScreenUIController& Reload() {
    engine->Scenes().LoadScene(Game::INTROSCENENAME);
    harness.Advance(1.0);  // the splash stays 2 s
    WaitForMainMenu();
    return *Menu();
  }
  bool DialogShowing() { return DialogBox::showingDialog(); }
  void PressDialogNo() {
    if (auto* box = DialogBox::mInst ? DialogBox::mInst->mBox.Get() : nullptr) box->OnNoButton();
    harness.Advance(0.8);
  }
  void HideAllWindowsOf(IntroScreenUIController& menu) {
    menu.HideAllWindows(false);
    harness.Advance(0.8);
  }
  std::string Enjoying() { return Game::GetLocTxt(LKeys::AREYOUENJOYING); }
  std::string RateRequest() { return Game::GetLocTxt(LKeys::RATEUSREQUEST); }
};

// Launch 5 of a player never asked: 3 s after the main menu the question, yes → the rating request 1 s
// later; LATER, then once per run; the next 5th launch asks for the rating at once, and RATENOW stores
// that the player rated and opens the game's store page.
TEST_F(IntroRetention, LaunchFiveAsksWhetherThePlayerEnjoysItAndYesLeadsToTheRatingRequest) {
  Launch(5);
  const int before = dialogs;
  harness.Advance(2.0);
  EXPECT_EQ(dialogs, before) << "nothing before three seconds";
  harness.Advance(2.0);
  ASSERT_EQ(dialogs, before + 1);
  EXPECT_EQ(lastTitle, ZelkUiFramework::GameSkinData::gameSkin().currentGameData().gameTitle);
  EXPECT_EQ(lastBody, Enjoying());

  PressDialogOk();  // YES (0.8 s)
  EXPECT_TRUE(PlayerPreference::askedOnceIfEnjoyingTheGame());
  EXPECT_TRUE(PlayerPreference::enjoyingTheGame());
  EXPECT_EQ(dialogs, before + 1) << "the request waits a second";
  harness.Advance(1.0);
  ASSERT_EQ(dialogs, before + 2);
  EXPECT_EQ(lastBody, RateRequest());
  EXPECT_FALSE(PlayerPreference::didRate());

  PressDialogNo();  // LATER
  EXPECT_FALSE(PlayerPreference::didRate());
  Reload();  // the menu again in the same run, back from a table
  harness.Advance(4.0);
  EXPECT_EQ(dialogs, before + 2) << "once per run";

  // The next 5th launch goes straight to the request.
  Launch(10);
  harness.Advance(4.0);
  ASSERT_EQ(dialogs, before + 3);
  EXPECT_EQ(lastBody, RateRequest());
  PressDialogOk();  // RATE NOW
  EXPECT_TRUE(PlayerPreference::didRate());
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(),
            "https://store.example.org/store/apps/details?id=org.ruvo.game");
  // A player who rated is never asked again, not even on a 20th launch.
  Launch(20);
  harness.Advance(4);
  EXPECT_FALSE(DialogShowing());
}

// No opens the feedback window; the next 5th launch says nothing, the next 20th asks again.
TEST_F(IntroRetention, NoOpensTheFeedbackFormAndIsAskedAgainOnlyOnATwentiethLaunch) {
  Launch(5);
  harness.Advance(4.0);
  ASSERT_EQ(lastBody, Enjoying());
  PressDialogNo();
  EXPECT_TRUE(PlayerPreference::askedOnceIfEnjoyingTheGame());
  EXPECT_FALSE(PlayerPreference::enjoyingTheGame());
  EXPECT_TRUE(Shown(kFeedback));
  harness.Advance(1.0);
  Back();
  ASSERT_FALSE(Shown(kFeedback));

  Launch(10);
  const int before = dialogs;
  harness.Advance(4);
  EXPECT_EQ(dialogs, before) << "launch 10 after a no: nothing";

  Launch(20);
  harness.Advance(4.0);
  EXPECT_TRUE(DialogShowing());
  EXPECT_EQ(lastBody, Enjoying()) << "launch 20: the question again";
}

// The launch and answer table: which dialog (if any) the check opens.
TEST_F(IntroRetention, TheRatingCheckFollowsTheLaunchCountTheAnswersAndTheNetwork) {
  struct Case {
    int launch;
    bool asked, enjoying, rated, online;
    const char* expected;  // "question", "request" or ""
  };
  const Case cases[] = {
      {0, false, false, false, true, ""},       {1, false, false, false, true, ""},
      {4, false, false, false, true, ""},       {5, false, false, false, true, "question"},
      {7, false, false, false, true, ""},       {15, true, true, false, true, "request"},
      {10, true, false, false, true, ""},       {40, true, false, false, true, "question"},
      {20, true, true, false, true, "request"}, {25, false, false, true, true, ""},
      {5, false, false, false, false, ""},      {20, true, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "launch " << c.launch << (c.asked ? ", asked" : "") << (c.enjoying ? ", enjoying" : "")
                 << (c.rated ? ", rated" : "") << (c.online ? "" : ", offline"));
    auto& menu = Launch(c.launch);
    PlayerPreference::setAskedOnceIfEnjoyingTheGame(c.asked);
    PlayerPreference::setEnjoyingTheGame(c.enjoying);
    PlayerPreference::setDidRate(c.rated);
    network = c.online;
    const int before = dialogs;
    menu.Rate();
    harness.Advance(0.5);
    const std::string expected = c.expected;
    if (expected.empty()) {
      EXPECT_EQ(dialogs, before) << "silent: " << lastBody;
      // Only a check that got as far as the prompt uses up the run's one (a player who said no on a
      // launch that is not a 20th does).
      const bool reachedPrompt = c.launch >= 2 && c.launch % 5 == 0 && !c.rated && c.online;
      EXPECT_EQ(Game::didShowRateUsDialog, reachedPrompt);
    } else {
      ASSERT_EQ(dialogs, before + 1);
      EXPECT_EQ(lastBody, expected == "question" ? Enjoying() : RateRequest());
      PressDialogNo();
      if (expected == "request") {
        EXPECT_FALSE(PlayerPreference::didRate()) << "LATER rates nothing";
      }
      HideAllWindowsOf(menu);
    }
    network = true;
    harness.Advance(4);  // the launch's own check is over
    if (DialogShowing()) PressDialogNo();
    HideAllWindowsOf(menu);
  }
}

// A window over the menu holds the check back without using up the run's prompt.
TEST_F(IntroRetention, AnOpenWindowHoldsTheRatingCheckBack) {
  auto& menu = Launch(1);
  harness.Advance(1.0);
  PlayerPreference::setLaunchCount(5);
  menu.ShowUserReportingWindow();
  harness.Advance(0.8);
  const int before = dialogs;
  menu.Rate();
  EXPECT_EQ(dialogs, before);
  EXPECT_FALSE(Game::didShowRateUsDialog);
  Back();
  menu.Rate();
  harness.Advance(0.5);
  EXPECT_EQ(lastBody, Enjoying());
}

// The share texts are the fixed English ones; the desktop's sheet puts the text on the clipboard and
// opens a mail whose subject and body are percent-encoded.
TEST_F(IntroRetention, SharingTheGameCopiesTheInvitationAndOpensAMail) {
  PlayerPreference::setShareUrlAvailablePlatformsMessage("Get it & play: https://ruvo.example.org/?a=1");
  auto& menu = Launch(1);
  ASSERT_TRUE(Shown(kMainMenu + "/ShareButton")) << "a backend skin shows it";
  harness.Advance(1.0);
  Click(kMainMenu + "/ShareButton");
  const std::string text =
      "Hey!\nI want to play Ruvo with you! \n Please download and install the game.\nGet it & play: "
      "https://ruvo.example.org/?a=1\n\nThanks.";
  EXPECT_EQ(engine::Device::Current().ClipboardText(), text);
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(),
            ZelkUiFramework::ShareSheet::MailUrl("Mira wants to play Ruvo with you", text));
  const std::string url = engine::Device::Current().LastOpenedUrl();
  EXPECT_EQ(url.rfind("mailto:?subject=Mira%20wants%20to%20play%20Ruvo%20with%20you&body=Hey%21%0AI%20", 0),
            0u)
      << url;
  EXPECT_EQ(url.find('&', url.find("&body=") + 1), std::string::npos) << "the text adds no fields: " << url;

  // The room code: its own fixed text, the code from the room.
  Game::roomName = "4821";
  menu.SharePrivateRoomCode();
  EXPECT_EQ(
      engine::Device::Current().ClipboardText(),
      "Hey!\nI want to play Ruvo with you!\n Please download and install the game.\nGet it & play: "
      "https://ruvo.example.org/?a=1\nAfter installing the game, tap on Play with Friends button and tap "
      "Join button and enter this Room code: 4821\n\nThanks.");

  // Offline: the no-network dialog, nothing copied or opened.
  engine::Device::Current().SetClipboardText("");
  engine::Device::Current().OpenUrl("none");
  network = false;
  for (auto share :
       {&IntroScreenUIController::ShareTheGame, &IntroScreenUIController::SharePrivateRoomCode}) {
    const int before = dialogs;
    (menu.*share)();
    harness.Advance(0.5);
    EXPECT_EQ(dialogs, before + 1);
    EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::NONET));
    PressDialogOk();
  }
  EXPECT_EQ(engine::Device::Current().ClipboardText(), "");
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), "none");
}

// More games opens the maker's page in the store named by the skin; rating offline asks for the network.
TEST_F(IntroRetention, MoreGamesOpensTheMakersPageAndTheStoreLinksNeedTheNetwork) {
  auto& menu = Launch(1);
  harness.Advance(1.0);
  Click(kMainMenu + "/MoreGamesButton");
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), "https://store.example.org/store/apps/dev?id=ruvo");
  auto& skin =
      const_cast<ZelkUiFramework::GameData&>(ZelkUiFramework::GameSkinData::gameSkin().currentGameData());
  const auto saved = skin;
  skin.baseGoogleLink = int(ZelkUiFramework::BaseGoogleLink::developer);
  skin.androidDeveloperID = "Ruvo Games&x=1";
  EXPECT_EQ(IntroScreenUIController::MoreGamesUrl(),
            "https://store.example.org/store/apps/developer?id=Ruvo%20Games%26x%3D1");
  skin = saved;
  EXPECT_EQ(menu._iosDeveloperUrl, skin.iosDeveloperURL) << "from the skin: no lookup leaves the device";

  network = false;
  engine::Device::Current().OpenUrl("none");
  for (auto open : {&IntroScreenUIController::ShowMoreGamesWindow, &IntroScreenUIController::RateNow}) {
    const int before = dialogs;
    (menu.*open)();
    harness.Advance(0.5);
    EXPECT_EQ(dialogs, before + 1);
    EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::NONET));
    PressDialogOk();
  }
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), "none");
  EXPECT_FALSE(PlayerPreference::didRate()) << "rating offline stores nothing";
}

class IntroRedirect : public IntroRetention {
 protected:
  GameRedirectSystem& Redirect() {
    auto* o = FindObject(*engine, "IntroCanvas/IntroController");
    return *o->GetComponent<GameRedirectSystem>();
  }
};

// A forced redirect stays up after DOWNLOAD (which opens the target's page each time) and after the
// back key.
TEST_F(IntroRedirect, AForcedRedirectStaysAfterDownloadAndTheBackKey) {
  Launch(1);
  Redirect().ProcessJson(
      R"({"android": {"suspended": true, "forceupdate": true, "targetapp": "org.ruvo.next"}})");
  harness.Advance(0.8);
  ASSERT_TRUE(DialogShowing());
  EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::UPDATEGAMETITLE));
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::DOWNLOADMESSAGE));
  for (int i = 0; i < 2; ++i) {
    engine::Device::Current().OpenUrl("none");
    PressDialogOk();
    EXPECT_EQ(engine::Device::Current().LastOpenedUrl(),
              "https://store.example.org/store/apps/details?id=org.ruvo.next");
    EXPECT_TRUE(DialogShowing()) << "DOWNLOAD keeps it";
  }
  Back();
  harness.Advance(1.0);
  EXPECT_TRUE(DialogShowing()) << "the back key cannot close it";
  EXPECT_TRUE(Shown(kDialogPanel));
  EXPECT_EQ(Game::uiScreen, int(UIScreens::MainMenuScreen)) << "no quit dialog either";
}

// The dismissable one: LATER closes it and opens nothing; DOWNLOAD opens the page and closes it.
TEST_F(IntroRedirect, ADismissableRedirectClosesWithLaterOrDownload) {
  Launch(1);
  const std::string config =
      R"({"android": {"suspended": "True", "forceupdate": false, "targetapp": "org.ruvo.next"}})";
  Redirect().ProcessJson(config);
  harness.Advance(0.8);
  ASSERT_TRUE(DialogShowing());
  PressDialogNo();
  EXPECT_FALSE(DialogShowing());
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), "none");

  Redirect().ProcessJson(config);
  harness.Advance(0.8);
  PressDialogOk();
  EXPECT_FALSE(DialogShowing());
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(),
            "https://store.example.org/store/apps/details?id=org.ruvo.next");

  Redirect().ProcessJson(config);
  harness.Advance(0.8);
  engine::Device::Current().OpenUrl("none");
  Back();
  EXPECT_FALSE(DialogShowing()) << "the back key cancels it";
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), "none");
}

// Texts that ask for nothing, or that cannot be read, show nothing.
TEST_F(IntroRedirect, EmptyUnparsableOrIncompleteConfigurationsShowNothing) {
  Launch(1);
  const char* texts[] = {
      "",
      "not json {",
      "[1, 2]",
      R"({"ios": {"suspended": true, "targetapp": "org.ruvo.next"}})",
      R"({"android": "suspended"})",
      R"({"android": {"suspended": false, "forceupdate": true, "targetapp": "org.ruvo.next"}})",
      R"({"android": {"suspended": true, "forceupdate": true, "targetapp": ""}})",
      R"({"android": {"suspended": true, "forceupdate": true}})",
      R"({"android": {"suspended": true, "forceupdate": true, "targetapp": 7}})",
      // An identifier that would steer the address: refused.
      R"({"android": {"suspended": true, "forceupdate": true, "targetapp": "x&id=evil"}})",
      R"({"android": {"suspended": true, "forceupdate": true, "targetapp": "../../evil"}})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const int before = dialogs;
    Redirect().ProcessJson(text);
    harness.Advance(0.8);
    EXPECT_EQ(dialogs, before);
    EXPECT_FALSE(DialogShowing());
  }
}

}  // namespace
}  // namespace ruvo::testing
