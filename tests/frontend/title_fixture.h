// A headless client on virtual time with the real assets, the message layer and the scene registry of
// the app, for the boot scene and the desktop title.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/app_setup.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "frontend/mac_title_scene.h"
#include "frontend/title_keyboard.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/engine/harness.h"
#include "support/layout_sweep.h"
#include "ui/dialog_box.h"
#include "ui/ui_hooks.h"

namespace ruvo::testing {

// Sets the static state that outlives a test back to known values, then registers services and
// scenes on the harness's engine so that a derived test can load the title and drive it. Input
// travels the player's way: Back, Key and Click queue events on the engine's input and then
// advance virtual time, so an assertion right after them sees the result. Title() and Keyboard()
// look their component up afresh on each call and give null while the title's controller can't be
// found.
class TitleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::tweeningUI = false;
    UIGame::activeScreen = {};
    UIGame::activeWindow = {};
    PlayerProfile::resetForTests();
    MacTitleScene::onlinePlayAvailable = false;
    MacTitleScene::networkCheck = nullptr;
    GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::None;
    GameConsts::PVT_ROOM_CODE.clear();
    canvas::Screen::SetSize(1280, 720);
    engine = &harness.GetEngine();
    events = std::make_unique<canvas::EventSystem>(*engine);
    Start(10);
  }
  void TearDown() override {
    // These are statics: a test that turns online play on, as the layout sweep does, would
    // otherwise change what the next test in the same process sees.
    MacTitleScene::onlinePlayAvailable = false;
    MacTitleScene::networkCheck = nullptr;
    Game::tweeningUI = false;
  }

  void Start(int skin) {
    app::AppOptions options;
    options.skin = skin;
    options.language = "en";
    app::LoadAssets(options);
    app::CreateServices(*engine, nullptr);
    app::RegisterScenes(*engine);
  }

  // Loads the title directly and lets its entry transition end.
  MacTitleScene& LoadTitle() {
    engine->Scenes().LoadScene(Game::MACTITLESCENE);
    harness.Advance(1.0);
    // Title() may be null, so this dereference relies on the scene being up by now.
    return *Title();
  }
  MacTitleScene* Title() {
    auto* o = FindObject(*engine, "TitleCanvas/TitleController");
    return o ? o->GetComponent<MacTitleScene>() : nullptr;
  }
  TitleKeyboard* Keyboard() {
    auto* o = FindObject(*engine, "TitleCanvas/TitleController");
    return o ? o->GetComponent<TitleKeyboard>() : nullptr;
  }
  bool TableLoaded() { return engine->Scenes().GetScene(Game::GAMESCENENAME) != nullptr; }
  void Back() {
    engine->GetInput().PressBack();
    harness.Advance(0.8);
  }
  void Key(int key) {
    // Press and release are both queued before time moves, so no frame passes between them.
    engine->GetInput().PushKey({key, true});
    engine->GetInput().PushKey({key, false});
    harness.Advance(0.8);
  }
  // Clicks the centre of an object through the pointer router, as a mouse would.
  void Click(const std::string& path) {
    auto* o = FindObject(*engine, path);
    // A failed ASSERT returns from Click alone; the calling test carries on without the click.
    ASSERT_NE(o, nullptr) << path;
    const engine::Rect r = o->GetTransform().WorldRect();
    // The centre in screen points: a rect at x 100 with width 40 is clicked at x 120.
    const engine::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
    engine->GetInput().PushPointer({engine::PointerEvent::Type::Move, p, 0, {}});
    engine->GetInput().PushPointer({engine::PointerEvent::Type::Down, p, 0, {}});
    // Two frames pass with the button held, so that the press is handled before the release
    // arrives at the same point.
    harness.Frames(2);
    engine->GetInput().PushPointer({engine::PointerEvent::Type::Up, p, 0, {}});
    harness.Advance(0.8);
  }

  engine::Harness harness;
  engine::Engine* engine = nullptr;
  // Declared after the harness and so destroyed before it, while the engine it was built on still
  // exists.
  std::unique_ptr<canvas::EventSystem> events;
};

inline constexpr const char* kPlayerCountWindow = "TitleCanvas/SafeArea/PlayerCountWindow";
inline constexpr const char* kPrivateRoomWindow = "TitleCanvas/SafeArea/PrivateRoomWindow";
inline constexpr const char* kRoomCodeWindow = "TitleCanvas/SafeArea/RoomCodeWindow";
inline constexpr const char* kNoInternetPanel = "TitleCanvas/SafeArea/NoInternetPanel";
inline constexpr const char* kTitleScreen = "TitleCanvas/SafeArea/TitleScreen";
inline constexpr const char* kSettingsWindow = "TitleCanvas/SafeArea/SettingsWindow";

}  // namespace ruvo::testing
