// A dressed offline table drawn by the software renderer under SDL's dummy video driver, on the
// virtual clock, with helpers to reach each of its screens and windows and to check what is on screen
// by structure: elements present and not blank, texts inside their boxes, taps not shared.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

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
#include "table/game_scene.h"
#include "table/game_scene_builder.h"
#include "table/view/game_scene_ui_controller.h"
#include "table/view/table_view.h"
#include "support/offline_table.h"
#include "ui/dialog_box.h"
#include "ui/ui_button.h"
#include "ui/ui_localization.h"

namespace ruvo::testing {

class TableView : public ::testing::Test {
 protected:
  void Open(int width, int height, int seats, const std::string& language = "en") {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    target = std::make_unique<sdl::OffscreenTarget>(width, height);
    ASSERT_TRUE(target->Ok());
    ASSERT_TRUE(target->Fonts().Ok()) << "DejaVu fonts are needed (fonts-dejavu-core)";
    harness = std::make_unique<engine::Harness>();
    engine::Engine& e = harness->GetEngine();
    e.MakeCurrent();
    target->Attach(e);
    events = std::make_unique<canvas::EventSystem>(e);
    OfflineTableOptions table_options;
    table_options.seats = seats;
    table_options.language = language;
    table_options.coins = 5000;
    table_options.playerName = "Player 417";
    table_options.avatarIndex = 4;
    table = OpenOfflineTable(e, table_options);
    ASSERT_NE(table, nullptr);
    hud = dynamic_cast<tableview::GameSceneUIController*>(table->mHud);
    ASSERT_NE(hud, nullptr);
  }

  void TearDown() override {
    if (harness) target->Detach(harness->GetEngine());
    ZelkUiFramework::UILocalization::SetLanguage(ZelkUiFramework::LanguageCode::en);
    events.reset();
    harness.reset();
    target.reset();
    PlayerPreference::bind(nullptr);
    SDL_Quit();
  }

  void WaitForMyTurn() {
    ASSERT_TRUE(harness->RunUntil([&] { return table->mCurPlayerIndex == 0 && table->mCanPlay; }, 60));
    harness->Advance(0.6);  // the hand's layout tween is over
  }

  std::string Shoot(const std::string& name) {
    target->Draw(harness->GetEngine());
    const auto dir = std::filesystem::path(RUVO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const auto path = (dir / (name + ".png")).string();
    EXPECT_TRUE(target->SavePng(path)) << SDL_GetError();
    return path;
  }

  engine::GameObject* Find(const std::string& path) {
    for (auto* scene : harness->GetEngine().Scenes().LoadedScenes())
      if (auto* o = scene->Find(path)) return o;
    return harness->GetEngine().Scenes().PersistentScene().Find(path);
  }

  size_t ColoursIn(const engine::GameObject& o) {
    const engine::Rect r = o.GetTransform().WorldRect();
    const float h = canvas::Screen::Get().height;
    std::set<uint32_t> colours;
    for (int gy = 1; gy < 16; ++gy)
      for (int gx = 1; gx < 16; ++gx) {
        const int x = int(r.x + r.width * gx / 16), y = int(h - (r.y + r.height * gy / 16));
        const SDL_Color c = target->Pixel(x, y);
        colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
      }
    return colours.size();
  }

  // On screen, inside the window and not a flat patch.
  void ExpectVisible(const std::string& path, size_t minColours = 3) {
    auto* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    EXPECT_TRUE(o->ActiveInHierarchy()) << path;
    target->Draw(harness->GetEngine());
    const engine::Rect r = o->GetTransform().WorldRect();
    const auto& s = canvas::Screen::Get();
    EXPECT_GE(r.x, -1) << path;
    EXPECT_GE(r.y, -1) << path;
    EXPECT_LE(r.x + r.width, s.width + 1) << path;
    EXPECT_LE(r.y + r.height, s.height + 1) << path;
    EXPECT_GE(ColoursIn(*o), minColours) << path << " looks blank";
  }

  // Every shown, non-empty text under `root` fits its box.
  int ExpectTextsFit(const engine::GameObject& root, const std::string& where) {
    int checked = 0;
    for (auto* t : root.GetComponentsInChildren<canvas::Text>()) {
      if (!t->GetGameObject().ActiveInHierarchy() || canvas::PlainText(t->GetText()).empty()) continue;
      ++checked;
      EXPECT_TRUE(t->Fits()) << where << ": \"" << t->GetText() << "\" overflows "
                             << t->GetGameObject().Name() << " (" << t->ContentRect().width << " x "
                             << t->ContentRect().height << ", needs " << t->Layout().width << " x "
                             << t->Layout().height << ")";
    }
    return checked;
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

  std::unique_ptr<sdl::OffscreenTarget> target;
  std::unique_ptr<engine::Harness> harness;
  std::unique_ptr<canvas::EventSystem> events;
  GameScene* table = nullptr;
  tableview::GameSceneUIController* hud = nullptr;
};

}  // namespace ruvo::testing
