// The main menu scene drawn by the software renderer under SDL's dummy video driver, wide (1280×720) and
// upright (720×1280), in every language: the splash, the language choice, the guest login window, the
// main menu, the bet window (and its skin 2 look), the private-room windows, the leaderboard, friends,
// add-friend and achievements windows, the friend-request and invitation panels, the profile window and its
// editor, the news window, the feedback form, the settings screen with its rules and how-to-play windows,
// the cross-promotion window, the rating and redirect dialogs, the not-enough-coins prompt, the logout and
// the quit dialogs. Checked by structure: with each layer on
// top no text overflows its box with the real fonts, nothing interactive leaves the screen or overlaps,
// and the layer on top can be reached. The PNGs stay in the build tree (screenshots/intro_*.png) for
// people to look at.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "app/app_setup.h"
#include "backend/achievements_handler.h"
#include "backend/backend_manager.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "frontend/game_redirect_system.h"
#include "frontend/intro_screen_ui_controller.h"
#include "frontend/menu_backend.h"
#include "frontend/ui_social_panels.h"
#include "net/presence_messages.h"
#include "platform/art/raster.h"
#include "screenshot_fixture.h"
#include "services/backend/house_ads.h"
#include "support/layout_sweep.h"
#include "tests/frontend/intro_logged_in_backend.h"
#include "ui/dialog_box.h"
#include "ui/ui_hooks.h"
#include "ui/ui_localization.h"

namespace ruvo {
namespace {

using testing::CheckLayout;
using testing::Describe;
using testing::FindObject;
using ZelkUiFramework::LanguageCode;

const std::string kSafe = "IntroCanvas/SafeArea";
// The dialogs share this one panel. The sweep below also compares a layer's path with it to tell
// dialogs, which must be shown again for each language, from windows.
const std::string kDialog = "DialogBox/DialogLayer/DialogScreen/DialogPanel";

// The name ends up in the test's name and in the picture's file name, so it has to differ for each
// size.
struct WindowSize {
  int width, height;
  const char* name;
};

// Each test runs once per window size. The scene is not loaded in SetUp but by Load, because the
// tests choose different skins.
class IntroScreenshot : public testing::ScreenshotTest, public ::testing::WithParamInterface<WindowSize> {
 protected:
  void SetUp() override {
    // These values are static and outlive a test, so what an earlier test left behind is cleared
    // before the screen starts.
    Game::tweeningUI = false;
    UIGame::activeScreen = {};
    UIGame::activeWindow = {};
    PlayerProfile::resetForTests();
    MenuBackend::Install(nullptr);
    // A fixed answer keeps the menu from depending on the network of the machine that runs the
    // test.
    Game::connectivityProbe = [] { return true; };
    StartScreen(GetParam().width, GetParam().height);
    // A fatal failure inside StartScreen only leaves that function, so anything added below has to
    // stay behind this check.
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    // Some tests install a backend that is a local variable of the test body, so it is taken out
    // before the screen is stopped. The language is reset as well, because the sweeps end in
    // whichever language comes last.
    MenuBackend::Install(nullptr);
    Game::connectivityProbe = nullptr;
    ZelkUiFramework::UILocalization::SetLanguage(LanguageCode::en);
    StopScreen();
  }
  // Brings up the menu scene with a chosen skin and a known player. The preferences and the
  // profile are set before the scene loads, so the menu finds them from its first frame. The
  // returned controller belongs to the scene and is valid only while that scene is loaded.
  IntroScreenUIController& Load(int skin) {
    engine::Engine& e = harness->GetEngine();
    app::AppOptions options;
    options.skin = skin;
    options.language = "en";
    app::LoadAssets(options);
    // The wipe has to come before the setup and the profile calls, or it would delete what they
    // store.
    PlayerPreference::store().DeleteAll();
    PlayerPreference::firstLaunchSetup();
    PlayerProfile::setPlayerName("Valentina");
    PlayerProfile::setGuestAvatarIndex(4);
    app::CreateServices(e, nullptr);
    app::RegisterScenes(e);
    e.Scenes().LoadScene(Game::INTROSCENENAME);
    // One second is short enough for the splash still to be up, which the first layer of the sweep
    // relies on.
    harness->Advance(1.0);
    return *FindObject(e, "IntroCanvas/IntroController")->GetComponent<IntroScreenUIController>();
  }
  // Checks the layout with the given object as the top layer. The problems are described in the
  // failure message, and the test goes on, so one run can report several layers.
  void ExpectLayoutClean(const std::string& top) {
    testing::LayoutOptions options;
    options.topLayers = {top};
    const auto problems = CheckLayout(harness->GetEngine(), options);
    EXPECT_THAT(problems, ::testing::IsEmpty()) << Describe(problems);
  }
  void ExpectShown(const std::string& path) {
    auto* o = FindObject(harness->GetEngine(), path);
    // This assertion leaves only the helper: a missing object fails the test, but the caller
    // carries on with its next check.
    ASSERT_NE(o, nullptr) << path;
    EXPECT_TRUE(o->ActiveInHierarchy()) << path;
  }
  // The list is the backend manager's: one without services, with a few steps done and one achievement
  // complete, so every state of a row shows.
  void OpenAchievements(IntroScreenUIController& menu) {
    engine::Engine& e = harness->GetEngine();
    // The manager goes into the persistent scene and is created only if there is none yet, so a
    // second call reuses it.
    if (!BackendManager::instance())
      e.Scenes().PersistentScene().CreateObject("BackendManager")->AddComponent<BackendManager>();
    harness->Advance(0.1);
    auto* handler = BackendManager::instance()->achievements();
    ASSERT_NE(handler, nullptr);
    // The fresh list has to exist before the progress is applied to its entries. Of the three
    // named below, one is complete and two are part of the way, while the rest stay untouched.
    handler->CreateNewAchievementsData();
    handler->ApplyBackendProgress(nlohmann::json::parse(
        R"([{"achievementId":"add1friend","completedSteps":1,"completed":true},
            {"achievementId":"add10friends","completedSteps":3,"completed":false},
            {"achievementId":"completelevel5","completedSteps":2,"completed":false}])"));
    menu.ShowWindow(UIWindows::AchievementsWindow);
  }
  ZelkUiFramework::GameRedirectSystem& Redirect() {
    return *FindObject(harness->GetEngine(), "IntroCanvas/IntroController")
                ->GetComponent<ZelkUiFramework::GameRedirectSystem>();
  }
  // Hides the dialog on top, a kept one (the forced redirect) too.
  void CloseAnyDialog() {
    // With no dialog box, or none on show, nothing is hidden and only the wait remains. The 0.8
    // seconds let a closing dialog leave before the next one opens.
    if (auto* box = DialogBox::mInst ? DialogBox::mInst->mBox.Get() : nullptr)
      if (box->showingDialogScreen()) box->ForceHideDialog();
    harness->Advance(0.8);
  }
  // The promotion window with the server's default banner, as the cross-promotion would show it.
  void ShowPromotion(IntroScreenUIController& menu) {
    // The drawing is rasterized at the size of the window's picture. Picture and colour are set on
    // the image before the window opens.
    auto raster =
        art::RasterizeSvg(backend::PromotionBannerSvg(), IntroScreenUIController::kPromotionPictureWidth,
                          IntroScreenUIController::kPromotionPictureHeight);
    ASSERT_TRUE(raster.has_value());
    auto sprite = std::make_shared<canvas::Sprite>();
    sprite->name = "PeboAdBanner";
    sprite->width = raster->width;
    sprite->height = raster->height;
    sprite->rgba = std::move(raster->rgba);
    menu._adBannerImage->sprite = sprite;
    menu._adBannerImage->color = {1, 1, 1, 1};
    menu.ShowPeboWindow();
  }
  // Window, language and size are all part of the name, so pictures do not overwrite each other:
  // "bet" in the wide window gives intro_bet_, the language's text and _wide.
  std::string Name(const std::string& what, LanguageCode language) {
    return std::string("intro_") + what + "_" + std::string(ZelkUiFramework::ToString(language)) + "_" +
           GetParam().name;
  }
};

TEST_P(IntroScreenshot, EveryScreenAndWindowInEveryLanguage) {
  auto& menu = Load(0);
  testing::LoggedInLayoutBackend backend;  // installed for the windows that need a login
  // One stop of the sweep: open brings the layer up from the state the previous one left, and top
  // is the path that must be visible and reachable afterwards.
  struct Layer {
    const char* name;
    std::function<void()> open;
    std::string top;
  };
  // The order matters, since layers build on each other: the invitation first rejects the friend
  // request, the profile first rejects the invitation, and the backend installed for the profile
  // stays in place for the layers after it.
  const std::vector<Layer> layers = {
      {"splash", [] {}, kSafe + "/SplashScreen"},
      {"languages", [&] { harness->Advance(2.5); }, kSafe + "/LoginScreen/LanguageButtons"},
      {"guest", [&] { menu.ShowGuestLoginWindow(); }, kSafe + "/GuestLoginWindow"},
      {"menu",
       [&] {
         menu.HideAllWindows(true);
         menu.ContinueToMainMenu();
       },
       kSafe + "/MainMenuScreen"},
      {"bet",
       [&] {
         Game::SetGameMode(Game::PlayModes::Offline);
         menu.onShowRoomTypeScreen();
       },
       kSafe + "/BetSelectionWindow"},
      {"private", [&] { menu.ShowWindow(UIWindows::PvtRoomTypeWindow); }, kSafe + "/PvtRoomTypeWindow"},
      {"roomcode", [&] { menu.ShowWindow(UIWindows::PvtRoomJoinWindow); }, kSafe + "/PvtRoomJoinWindow"},
      {"leaderboard",
       [&] {
         menu.ShowWindow(UIWindows::LeaderboardWindow);
         // The rows are set once the window has opened and run for a moment, so that the long
         // names below are what is on show.
         harness->Advance(0.2);
         auto* panel = FindObject(harness->GetEngine(), kSafe + "/LeaderboardWindow")
                           ->GetComponent<UILeaderboardPanel>();
         std::vector<LeaderboardItem> rows;
         // Twelve rows with ranks 1 to 12. The scores fall by 1000 a row, from 123456 down to
         // 112456, and i % 6 runs through 0 to 5 twice.
         for (int i = 0; i < 12; ++i)
           rows.push_back({i == 1 ? "" : "Maximiliane Oberhauser " + std::to_string(i),
                           "id" + std::to_string(i), std::to_string(i % 6), "", std::nullopt, i + 1,
                           123456 - i * 1000});
         // The third row gets the player's own ID, so the list holds the player's entry among the
         // others.
         rows[2].backendID = PlayerProfile::backendID();
         panel->globalLeaderboard = rows;
         panel->ShowGlobalLeaderboard();
       },
       kSafe + "/LeaderboardWindow"},
      {"friends",
       [&] {
         menu.ShowWindow(UIWindows::FriendsWindow);
         harness->Advance(0.3);
         auto* panel =
             FindObject(harness->GetEngine(), kSafe + "/FriendsWindow")->GetComponent<UIFriendsPanel>();
         std::vector<FriendItem> rows(6);
         for (int i = 0; i < 6; ++i) {
           rows[size_t(i)].name = "Bartholomew Wanderer " + std::to_string(i);
           rows[size_t(i)].backendID = "F" + std::to_string(i);
           rows[size_t(i)].pictureURL = std::to_string(i);
           // Friends 0, 2 and 4 are online and 1, 3 and 5 are not, so both looks of a row are in
           // the picture.
           rows[size_t(i)].isOnline = i % 2 == 0;
         }
         panel->ProcessFriends(rows);
       },
       kSafe + "/FriendsWindow"},
      {"addfriend", [&] { menu.ShowWindow(UIWindows::AddFriendWindow); }, kSafe + "/AddFriendWindow"},
      {"achievements", [&] { OpenAchievements(menu); }, kSafe + "/AchievementsWindow"},
      {"friendrequest",
       [&] {
         menu.HideAllWindows(true);
         Game::onFriendRequestEvent.Raise(
             presence::FriendRequestRecord({"A1B2C3D4E5F60708", "Maximiliane Oberhauser"}));
       },
       kSafe + "/FriendRequestNotification/Panel"},
      {"invitation",
       [&] {
         // The friend request is turned down and given time to leave before the next panel is
         // raised, or both would be up together.
         FindObject(harness->GetEngine(), kSafe + "/FriendRequestNotification")
             ->GetComponent<UIRequestNotification>()
             ->Reject();
         harness->Advance(0.8);
         Game::onGameRequestEvent.Raise(presence::InvitationRecord(
             {"OnlinePrivate", "1234", "Maximiliane Oberhauser", "A1B2C3D4E5F60708"}));
       },
       kSafe + "/GameRequestNotification/Panel"},
      {"profile",
       [&] {
         FindObject(harness->GetEngine(), kSafe + "/GameRequestNotification")
             ->GetComponent<UIRequestNotification>()
             ->Reject();
         harness->Advance(0.8);
         MenuBackend::Install(&backend);
         PlayerProfile::setPlayerXP(70);
         menu.ShowPlayerProfileWindow();
       },
       kSafe + "/ProfileWindow"},
      {"editor", [&] { menu.ShowUpdateProfileWindow(); }, kSafe + "/UpdateProfileWindow"},
      {"news", [&] { menu.ShowTitleNewsWindow(); }, kSafe + "/TitleNewsWindow"},
      {"feedback", [&] { menu.ShowUserReportingWindow(); }, kSafe + "/FeebackWindow"},
      {"settings",
       [&] {
         menu.HideAllWindows(true);
         menu.ShowSettingsScreen();
       },
       kSafe + "/SettingsScreen"},
      {"rules", [&] { menu.ShowGameRulesWindow(); }, kSafe + "/GameRulesWindow"},
      {"how_to_play",
       [&] {
         menu.HideAllWindows(true);
         menu.ShowHowToPlayWindow();
       },
       kSafe + "/HowToPlayWindow"},
      {"promotion",
       [&] {
         menu.HideAllWindows(true);
         ShowPromotion(menu);
       },
       kSafe + "/PeboAdsWindow"},
      {"enjoying",
       [&] {
         menu.HideAllWindows(true);
         CloseAnyDialog();
         // This step runs again for each language, so the flag is cleared each time; otherwise it
         // could keep Rate from asking again.
         Game::didShowRateUsDialog = false;
         PlayerPreference::setLaunchCount(5);
         menu.Rate();
       },
       kDialog},
      {"rate_request",
       [&] {
         CloseAnyDialog();
         menu.ShowRateUsRequestDialog();
       },
       kDialog},
      {"redirect",
       [&] {
         CloseAnyDialog();
         Redirect().ProcessJson(R"({"android": {"suspended": true, "targetapp": "org.ruvo.next"}})");
       },
       kDialog},
      {"forced_redirect",
       [&] {
         CloseAnyDialog();
         // The same redirect with forceupdate added. Its dialog is a kept one, which is why these
         // steps begin by closing whatever is up.
         Redirect().ProcessJson(
             R"({"android": {"suspended": true, "forceupdate": true, "targetapp": "org.ruvo.next"}})");
       },
       kDialog},
      {"logout",
       [&] {
         CloseAnyDialog();
         menu.LogOutFromBackend();
       },
       kDialog},
      {"coins",
       [&] {
         menu.HideAllWindows(true);
         // Answers the dialog left by the previous step, or by the previous language, with cancel,
         // then waits for it to go before the prompt is shown.
         DialogBox::ForceCloseDialogWithCancelCallback();
         harness->Advance(0.8);
         menu.onNotEnoughCoins(100);
       },
       kDialog},
      {"quit",
       [&] {
         DialogBox::ForceCloseDialogWithCancelCallback();
         harness->Advance(0.8);
         menu.ShowQuitDialog();
       },
       kDialog},
  };
  // Each layer is opened once and then taken through the languages while it stays up. The traces
  // put layer and language into each failure, which the shared checks could not tell by
  // themselves.
  for (const Layer& layer : layers) {
    SCOPED_TRACE(layer.name);
    layer.open();
    // Transitions, pop-ins and the avatar row's scroll (the splash is looked at while it is up).
    harness->Advance(layer.top == kSafe + "/SplashScreen" ? 0.5 : 1.6);
    for (int l = 0; l < ZelkUiFramework::kLanguageCount; ++l) {
      const auto language = LanguageCode(l);
      SCOPED_TRACE(std::string(ZelkUiFramework::ToString(language)));
      ZelkUiFramework::UILocalization::SetLanguage(language);
      // A dialog keeps the texts it was shown with: it is shown again in each language.
      if (layer.top == kDialog && l > 0) {
        layer.open();
        harness->Advance(1.0);
      }
      // The texts change with the language, so the engine runs a moment before the layout is
      // measured.
      harness->Advance(0.1);
      ExpectShown(layer.top);
      ExpectLayoutClean(layer.top);
      // The layout is checked in all languages, but pictures are kept for English and German only.
      if (language == LanguageCode::en || language == LanguageCode::de) Shoot(Name(layer.name, language));
    }
    ZelkUiFramework::UILocalization::SetLanguage(LanguageCode::en);
  }
}

// The reward wheel's paid button in both its looks: the price with the coin, and VIDEO with the video
// icon while a reward video is ready.
TEST_P(IntroScreenshot, TheWheelOffersThePriceOrTheVideo) {
  auto& menu = Load(0);
  testing::LoggedInLayoutBackend backend;
  MenuBackend::Install(&backend);
  harness->Advance(2.5);
  menu.HideAllWindows(true);
  menu.ContinueToMainMenu();
  harness->Advance(1.6);
  menu.ShowFreeRewardWindow();
  harness->Advance(1.6);
  const std::string window = kSafe + "/DailyRewardWindow";
  // The window stays open between the two passes, so the button has to change its look while it is
  // on screen. The price comes first because the hook, once set, stays set.
  for (const bool video : {false, true}) {
    SCOPED_TRACE(video ? "video" : "price");
    if (video) ZelkUiFramework::UIHooks::rewardVideoReady = [] { return true; };
    for (const auto language : {LanguageCode::en, LanguageCode::de}) {
      ZelkUiFramework::UILocalization::SetLanguage(language);
      harness->Advance(0.1);
      ExpectShown(window + (video ? "/PaidTurnButton/Video" : "/PaidTurnButton/Coin"));
      ExpectLayoutClean(window);
      Shoot(Name(video ? "wheel_video" : "wheel_price", language));
    }
  }
  // TearDown does not reset this hook, so it is cleared here to keep a ready video out of later
  // tests.
  ZelkUiFramework::UIHooks::rewardVideoReady = nullptr;
}

TEST_P(IntroScreenshot, SkinTwoHasItsOwnBetWindow) {
  auto& menu = Load(2);
  menu.ContinueToMainMenu();
  harness->Advance(1.0);
  Game::SetGameMode(Game::PlayModes::Offline);
  // The same call opens BetSelectionWindow in the sweep with skin 0. Here the skin leads it to a
  // window of its own.
  menu.onShowRoomTypeScreen();
  harness->Advance(1.2);
  const std::string window = kSafe + "/BetSelectionWindowIOS";
  ExpectShown(window);
  // The window is opened once and kept while the languages change, so its texts have to follow the
  // switch in place.
  for (int l = 0; l < ZelkUiFramework::kLanguageCount; ++l) {
    const auto language = LanguageCode(l);
    SCOPED_TRACE(std::string(ZelkUiFramework::ToString(language)));
    ZelkUiFramework::UILocalization::SetLanguage(language);
    harness->Advance(0.1);
    ExpectLayoutClean(window);
    if (language == LanguageCode::en) Shoot(Name("bet_skin2", language));
  }
}

TEST_P(IntroScreenshot, SkinTwoAchievementsWindow) {
  auto& menu = Load(2);
  harness->Advance(2.5);  // past the splash, whose end would cover the menu again
  menu.HideAllWindows(true);
  menu.ContinueToMainMenu();
  harness->Advance(1.0);
  // Fills the list with the same progress as the sweep does, so both skins are measured with the
  // same row states.
  OpenAchievements(menu);
  harness->Advance(1.2);
  const std::string window = kSafe + "/AchievementsWindow";
  ExpectShown(window);
  for (int l = 0; l < ZelkUiFramework::kLanguageCount; ++l) {
    const auto language = LanguageCode(l);
    SCOPED_TRACE(std::string(ZelkUiFramework::ToString(language)));
    ZelkUiFramework::UILocalization::SetLanguage(language);
    harness->Advance(0.1);
    ExpectLayoutClean(window);
    if (language == LanguageCode::en) Shoot(Name("achievements_skin2", language));
  }
}

// Four tests at two sizes make eight runs. GoogleTest accepts only letters, digits and underscores
// in the names returned here.
INSTANTIATE_TEST_SUITE_P(Sizes, IntroScreenshot,
                         ::testing::Values(WindowSize{1280, 720, "wide"}, WindowSize{720, 1280, "upright"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ruvo
