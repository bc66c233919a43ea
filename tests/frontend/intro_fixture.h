// A headless client on virtual time with the real assets, the message layer and the scene registry of
// the app, for the main menu scene of the phone skins: a fresh profile, the network present unless a
// test takes it away, and the dialogs it shows recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_setup.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "frontend/intro_screen_ui_controller.h"
#include "frontend/menu_backend.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/engine/harness.h"
#include "platform/engine/preferences.h"
#include "support/layout_sweep.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/ui_hooks.h"
#include "ui/ui_localization.h"

namespace ruvo::testing {

inline constexpr const char* kIntroSafeArea = "IntroCanvas/SafeArea";
inline const std::string kLanguageButtons = std::string(kIntroSafeArea) + "/LoginScreen/LanguageButtons";
inline const std::string kGuestWindow = std::string(kIntroSafeArea) + "/GuestLoginWindow";
inline const std::string kMainMenu = std::string(kIntroSafeArea) + "/MainMenuScreen";
inline const std::string kBetWindow = std::string(kIntroSafeArea) + "/BetSelectionWindow";
inline const std::string kBetWindowIOS = std::string(kIntroSafeArea) + "/BetSelectionWindowIOS";
inline const std::string kPvtTypeWindow = std::string(kIntroSafeArea) + "/PvtRoomTypeWindow";
inline const std::string kPvtJoinWindow = std::string(kIntroSafeArea) + "/PvtRoomJoinWindow";
inline constexpr const char* kDialogPanel = "DialogBox/DialogLayer/DialogScreen/DialogPanel";

class IntroFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::tweeningUI = false;
    UIGame::activeScreen = {};
    UIGame::activeWindow = {};
    PlayerProfile::resetForTests();
    MenuBackend::Install(nullptr);
    IntroScreenUIController::checkForNewVersion = nullptr;
    IntroScreenUIController::offerDailyRewards = false;  // the daily rewards tests turn it on
    GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::None;
    GameConsts::PVT_ROOM_CODE.clear();
    Game::SetGameMode(Game::PlayModes::Offline);
    network = true;
    Game::connectivityProbe = [this] { return network; };
    canvas::Screen::SetSize(1280, 720);
    engine = &harness.GetEngine();
    events = std::make_unique<canvas::EventSystem>(*engine);
    shown = DialogBox::onShown.Subscribe([this](const std::string& title, const std::string& body) {
      lastTitle = title;
      lastBody = body;
      ++dialogs;
    });
    Start(0);
  }
  void TearDown() override {
    Game::connectivityProbe = nullptr;
    MenuBackend::Install(nullptr);
    IntroScreenUIController::checkForNewVersion = nullptr;
    IntroScreenUIController::offerDailyRewards = true;
    Game::tweeningUI = false;
    ZelkUiFramework::UILocalization::SetLanguage(ZelkUiFramework::LanguageCode::en);
    if (skinModeChanged) SetSkinGameMode(ZelkUiFramework::GameMode::Online);
  }

  void Start(int skin) {
    app::AppOptions options;
    options.skin = skin;
    options.language = "en";
    app::LoadAssets(options);
    app::CreateServices(*engine, nullptr);
    app::RegisterScenes(*engine);
  }
  // A fresh profile: the store emptied and the first-launch values put back.
  void FreshProfile() {
    PlayerProfile::resetForTests();
    PlayerPreference::store().DeleteAll();
    PlayerPreference::firstLaunchSetup();
  }
  // Makes the skin in force an offline-only one (or back).
  void SetSkinGameMode(ZelkUiFramework::GameMode mode) {
    auto& skins = ZelkUiFramework::GameSkinData::gameSkin();
    const_cast<ZelkUiFramework::GameData&>(skins.currentGameData()).gameMode = int(mode);
    skinModeChanged = true;
  }

  // Loads the menu scene and lets the splash end (2 s) and the next screen come in.
  IntroScreenUIController& LoadMenu() {
    engine->Scenes().LoadScene(Game::INTROSCENENAME);
    harness.Advance(3.0);
    return *Menu();
  }
  IntroScreenUIController* Menu() {
    auto* o = FindObject(*engine, "IntroCanvas/IntroController");
    return o ? o->GetComponent<IntroScreenUIController>() : nullptr;
  }
  bool Shown(const std::string& path) {
    auto* o = FindObject(*engine, path);
    return o && o->ActiveInHierarchy();
  }
  bool TableLoaded() { return engine->Scenes().GetScene(Game::GAMESCENENAME) != nullptr; }
  void Back() {
    engine->GetInput().PressBack();
    harness.Advance(0.8);
  }
  void Type(const std::string& path, const std::string& text) {
    auto* o = FindObject(*engine, path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<canvas::InputField>()->SetText(text);
  }
  // Clicks the centre of an object through the pointer router, as a finger would.
  void Click(const std::string& path) {
    auto* o = FindObject(*engine, path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->ActiveInHierarchy()) << path;
    const engine::Rect r = o->GetTransform().WorldRect();
    const engine::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
    engine->GetInput().PushPointer({engine::PointerEvent::Type::Move, p, 0, {}});
    engine->GetInput().PushPointer({engine::PointerEvent::Type::Down, p, 0, {}});
    harness.Frames(2);
    engine->GetInput().PushPointer({engine::PointerEvent::Type::Up, p, 0, {}});
    harness.Advance(0.8);
  }
  // Closes the dialog on top with its first (or only) button.
  void PressDialogOk() {
    if (auto* box = DialogBox::mInst ? DialogBox::mInst->mBox.Get() : nullptr) box->OnYesButton();
    harness.Advance(0.8);
  }
  // From a fresh profile: the language, an avatar and a name, on to the main menu.
  IntroScreenUIController& RegisterAs(const std::string& name) {
    auto& menu = LoadMenu();
    Click(kLanguageButtons + "/English");
    harness.Advance(1.2);  // the avatar row's scroll
    Click(kGuestWindow + "/AvatarScrollView/Content/Avatar0");
    Type(kGuestWindow + "/NameField", name);
    Click(kGuestWindow + "/SubmitButton");
    WaitForMainMenu();
    return menu;
  }
  // Until the main menu is up and its entry has ended.
  void WaitForMainMenu() {
    EXPECT_TRUE(harness.RunUntil(
        [] {
          auto* top = UIGame::activeScreen.Get();
          return !Game::tweeningUI && top && top->screenName == UIScreens::MainMenuScreen;
        },
        6));
    harness.Advance(0.3);
  }

  engine::Harness harness;
  engine::Engine* engine = nullptr;
  std::unique_ptr<canvas::EventSystem> events;
  engine::Subscription shown;
  std::string lastTitle, lastBody;
  int dialogs = 0;
  bool network = true;
  bool skinModeChanged = false;
};

}  // namespace ruvo::testing
