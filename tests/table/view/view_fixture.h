// The dressed table without a window: the engine on virtual time, the canvas router, taps at the
// centre of an object on screen and key presses as the SDL layer delivers them.
#pragma once

#include <gtest/gtest.h>

#include "app/app_setup.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "common/audio_device.h"
#include "common/sound_manager.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/engine/harness.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"
#include "table/view/game_scene_ui_controller.h"
#include "table/view/table_view.h"
#include "support/offline_table.h"
#include "ui/dialog_box.h"

namespace ruvo::testing {

class ViewFixture : public ::testing::Test {
 protected:
  void Open(int seats, int skin = 0) {
    canvas::Screen::SetSize(1280, 720);
    engine::Engine& e = harness.GetEngine();
    e.MakeCurrent();
    events = std::make_unique<canvas::EventSystem>(e);
    OfflineTableOptions table_options;
    table_options.seats = seats;
    table_options.skin = skin;
    table = OpenOfflineTable(e, table_options);
    ASSERT_NE(table, nullptr);
    hud = dynamic_cast<tableview::GameSceneUIController*>(table->mHud);
    ASSERT_NE(hud, nullptr);
    overSub = GameScene::onGameOver.Subscribe([this](int winner) {
      ++gamesOver;
      lastWinner = winner;
    });
  }
  void TearDown() override { PlayerPreference::bind(nullptr); }

  void Key(int key) {
    harness.GetEngine().GetInput().PushKey({key, true});
    harness.GetEngine().GetInput().PushKey({key, false});
    harness.Frames(1);
  }
  void Back() {
    harness.GetEngine().GetInput().PressBack();
    harness.Frames(1);
  }
  // A press and release at a point of the object as it is on screen (fractions of its width and height).
  void Tap(const engine::GameObject& o, float fx = 0.5f, float fy = 0.5f) {
    const engine::Rect r = o.GetTransform().WorldRect();
    const engine::Vec2 at{r.x + r.width * fx, r.y + r.height * fy};
    auto& input = harness.GetEngine().GetInput();
    input.PushPointer({engine::PointerEvent::Type::Down, at, 0, {}});
    harness.Frames(1);
    input.PushPointer({engine::PointerEvent::Type::Up, at, 0, {}});
    harness.Frames(2);
  }
  bool MyMove() const { return table->mCurPlayerIndex == 0 && table->mCanPlay; }

  engine::Harness harness;
  std::unique_ptr<canvas::EventSystem> events;
  GameScene* table = nullptr;
  tableview::GameSceneUIController* hud = nullptr;
  engine::Subscription overSub;
  int gamesOver = 0, lastWinner = -2;
};

}  // namespace ruvo::testing
