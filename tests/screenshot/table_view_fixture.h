// A dressed offline table drawn by the software renderer under SDL's dummy video driver, on the
// virtual clock, with helpers to reach each of its screens and windows and to check what is on screen
// by structure: elements present and not blank, texts inside their boxes, taps not shared.
#pragma once

#include "app/app_setup.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "common/audio_device.h"
#include "common/sound_manager.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/canvas/text.h"
#include "platform/engine/harness.h"
#include "platform/sdl/offscreen.h"
#include "screenshot_fixture.h"
#include "support/offline_table.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"
#include "table/view/game_scene_ui_controller.h"
#include "table/view/table_view.h"
#include "ui/dialog_box.h"
#include "ui/ui_button.h"
#include "ui/ui_localization.h"

namespace ruvo::testing {

class TableView : public ScreenshotTest {
 protected:
  void Open(int width, int height, int seats, const std::string& language = "en",
            Game::PlayModes mode = Game::PlayModes::Offline, int skin = 0) {
    StartScreen(width, height);
    if (HasFatalFailure()) return;
    engine::Engine& e = harness->GetEngine();
    OfflineTableOptions table_options;
    table_options.seats = seats;
    table_options.language = language;
    table_options.skin = skin;
    table_options.coins = 5000;
    table_options.playerName = "Player 417";
    table_options.avatarIndex = 4;
    table_options.mode = mode;
    table = OpenOfflineTable(e, table_options);
    ASSERT_NE(table, nullptr);
    hud = dynamic_cast<tableview::GameSceneUIController*>(table->mHud);
    ASSERT_NE(hud, nullptr);
  }

  void TearDown() override {
    // Back to English while the preferences it writes to are still there.
    ZelkUiFramework::UILocalization::SetLanguage(ZelkUiFramework::LanguageCode::en);
    StopScreen();
    PlayerPreference::bind(nullptr);
  }

  // The table's pictures are never flat: at least three colours.
  void ExpectVisible(const std::string& path, size_t minColours = 3) {
    ScreenshotTest::ExpectVisible(path, minColours);
  }

  void WaitForMyTurn() {
    ASSERT_TRUE(harness->RunUntil([&] { return table->mCurPlayerIndex == 0 && table->mCanPlay; }, 60));
    harness->Advance(0.6);  // the hand's layout tween is over
  }

  // No two shown tap targets under `root` share screen space, and each lies inside the window.
  int ExpectNoOverlap(const engine::GameObject& root, const std::string& where) {
    std::vector<const engine::GameObject*> taps;
    for (auto* b : root.GetComponentsInChildren<canvas::Selectable>())
      if (b->GetGameObject().ActiveInHierarchy()) taps.push_back(&b->GetGameObject());
    for (auto* b : root.GetComponentsInChildren<ZelkUiFramework::UIButton>())
      if (b->GetGameObject().ActiveInHierarchy()) taps.push_back(&b->GetGameObject());
    const auto& s = canvas::Screen::Get();
    for (size_t i = 0; i < taps.size(); ++i) {
      const engine::Rect a = taps[i]->GetTransform().WorldRect();
      EXPECT_TRUE(a.x >= -1 && a.y >= -1 && a.x + a.width <= s.width + 1 && a.y + a.height <= s.height + 1)
          << where << ": " << taps[i]->Name() << " leaves the window";
      for (size_t j = i + 1; j < taps.size(); ++j) {
        if (taps[i] == taps[j]) continue;
        const engine::Rect b = taps[j]->GetTransform().WorldRect();
        const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        EXPECT_FALSE(w > 1 && h > 1) << where << ": " << taps[i]->Name() << " and " << taps[j]->Name()
                                     << " overlap";
      }
    }
    return int(taps.size());
  }

  void ShowPause() {
    hud->TogglePauseScreen();
    harness->Advance(1.0);
  }

  GameScene* table = nullptr;
  tableview::GameSceneUIController* hud = nullptr;
};

}  // namespace ruvo::testing
