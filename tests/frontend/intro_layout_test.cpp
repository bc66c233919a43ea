// Every screen and window of the main menu at wide, 4:3 and upright window sizes in every language: no
// text overflows its box, nothing interactive leaves the screen or overlaps another, and everything on
// the layer on top can be reached (the avatar tiles scrolled out of their row are not on screen).
#include <gmock/gmock.h>

#include "frontend/game_redirect_system.h"
#include "tests/frontend/intro_fixture.h"
#include "tests/frontend/intro_logged_in_backend.h"

namespace ruvo::testing {
namespace {

struct MenuSize {
  float width, height;
};

class IntroLayout : public IntroFixture, public ::testing::WithParamInterface<MenuSize> {
 protected:
  ZelkUiFramework::GameRedirectSystem& Redirect() {
    return *FindObject(*engine, "IntroCanvas/IntroController")
                ->GetComponent<ZelkUiFramework::GameRedirectSystem>();
  }
  // Hides the dialog on top, a kept one (the forced redirect) too.
  void CloseAnyDialog() {
    if (auto* box = DialogBox::mInst ? DialogBox::mInst->mBox.Get() : nullptr)
      if (box->showingDialogScreen()) box->ForceHideDialog();
    harness.Advance(0.8);
  }
};

TEST_P(IntroLayout, EveryScreenAndWindowFitsWithoutOverlapsInEveryLanguage) {
  canvas::Screen::SetSize(GetParam().width, GetParam().height);
  PlayerProfile::setPlayerName("Valentina");
  PlayerProfile::setGuestAvatarIndex(4);
  LoggedInLayoutBackend backend;  // installed for the windows that need a login
  engine->Scenes().LoadScene(Game::INTROSCENENAME);
  harness.Advance(0.6);
  auto& menu = *Menu();
  struct Layer {
    const char* name;
    std::function<void()> open;
    std::string top;
  };
  const std::string safe = kIntroSafeArea;
  const std::vector<Layer> layers = {
      {"splash", [] {}, safe + "/SplashScreen"},
      {"languages", [&] { harness.Advance(2.5); }, kLanguageButtons},
      {"guest", [&] { menu.ShowGuestLoginWindow(); }, kGuestWindow},
      {"menu",
       [&] {
         menu.HideAllWindows(true);
         menu.ContinueToMainMenu();
       },
       kMainMenu},
      {"bet", [&] { menu.onShowRoomTypeScreen(); }, kBetWindow},
      {"private", [&] { menu.ShowWindow(UIWindows::PvtRoomTypeWindow); }, kPvtTypeWindow},
      {"room code", [&] { menu.ShowWindow(UIWindows::PvtRoomJoinWindow); }, kPvtJoinWindow},
      {"profile",
       [&] {
         MenuBackend::Install(&backend);
         menu.ShowPlayerProfileWindow();
       },
       safe + "/ProfileWindow"},
      {"editor", [&] { menu.ShowUpdateProfileWindow(); }, safe + "/UpdateProfileWindow"},
      {"news", [&] { menu.ShowTitleNewsWindow(); }, safe + "/TitleNewsWindow"},
      {"feedback", [&] { menu.ShowUserReportingWindow(); }, safe + "/FeebackWindow"},
      {"wheel", [&] { menu.ShowFreeRewardWindow(); }, safe + "/DailyRewardWindow"},
      // The paid button's other look: VIDEO and the video icon while a reward video is ready.
      {"wheel video", [&] { ZelkUiFramework::UIHooks::rewardVideoReady = [] { return true; }; },
       safe + "/DailyRewardWindow"},
      {"settings",
       [&] {
         ZelkUiFramework::UIHooks::rewardVideoReady = nullptr;
         menu.HideAllWindows(true);
         menu.ShowSettingsScreen();
       },
       safe + "/SettingsScreen"},
      {"rules", [&] { menu.ShowGameRulesWindow(); }, safe + "/GameRulesWindow"},
      {"how to play",
       [&] {
         menu.HideAllWindows(true);
         menu.ShowHowToPlayWindow();
       },
       safe + "/HowToPlayWindow"},
      {"promotion",
       [&] {
         menu.HideAllWindows(true);
         menu.ShowPeboWindow();
       },
       safe + "/PeboAdsWindow"},
      {"enjoying",
       [&] {
         menu.HideAllWindows(true);
         CloseAnyDialog();
         Game::didShowRateUsDialog = false;
         PlayerPreference::setLaunchCount(5);
         menu.Rate();
       },
       kDialogPanel},
      {"rate request",
       [&] {
         CloseAnyDialog();
         menu.ShowRateUsRequestDialog();
       },
       kDialogPanel},
      {"redirect",
       [&] {
         CloseAnyDialog();
         Redirect().ProcessJson(R"({"android": {"suspended": true, "targetapp": "org.ruvo.next"}})");
       },
       kDialogPanel},
      {"forced redirect",
       [&] {
         CloseAnyDialog();
         Redirect().ProcessJson(
             R"({"android": {"suspended": true, "forceupdate": true, "targetapp": "org.ruvo.next"}})");
       },
       kDialogPanel},
      {"logout",
       [&] {
         menu.HideAllWindows(true);
         CloseAnyDialog();
         menu.LogOutFromBackend();
       },
       kDialogPanel},
      {"quit",
       [&] {
         menu.HideAllWindows(true);
         DialogBox::ForceCloseDialogWithCancelCallback();
         harness.Advance(0.8);
         menu.ShowQuitDialog();
       },
       kDialogPanel},
  };
  for (const Layer& layer : layers) {
    SCOPED_TRACE(layer.name);
    layer.open();
    harness.Advance(layer.top == safe + "/SplashScreen" ? 0.3 : 1.6);
    for (int l = 0; l < ZelkUiFramework::kLanguageCount; ++l) {
      SCOPED_TRACE(l);
      ZelkUiFramework::UILocalization::SetLanguage(ZelkUiFramework::LanguageCode(l));
      // A dialog keeps the texts it was shown with: it is shown again in each language.
      if (layer.top == kDialogPanel && l > 0) {
        CloseAnyDialog();
        layer.open();
        harness.Advance(1.0);
      }
      harness.Advance(0.05);
      LayoutOptions options;
      options.topLayers = {layer.top};
      const auto problems = CheckLayout(*engine, options);
      EXPECT_THAT(problems, ::testing::IsEmpty()) << Describe(problems);
    }
  }
  ZelkUiFramework::UIHooks::rewardVideoReady = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Sizes, IntroLayout,
                         ::testing::Values(MenuSize{1280, 720}, MenuSize{1920, 1080}, MenuSize{1024, 768},
                                           MenuSize{800, 600}, MenuSize{720, 1280}));

}  // namespace
}  // namespace ruvo::testing
