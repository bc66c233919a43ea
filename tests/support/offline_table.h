// Opens the dressed offline table on an engine the caller drives: assets, a fresh profile, the
// services and "GameScene". Shared by the table's view tests, its screenshot tests and its benchmarks.
#pragma once

#include <optional>
#include <string>

#include "cards/game.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"

namespace ruvo::testing {

struct OfflineTableOptions {
  int seats = 4;
  int skin = 0;
  std::string language = "en";
  int coins = 100000;
  int bet = 100;
  std::optional<std::string> playerName;
  std::optional<int> avatarIndex;
  // An online mode opens the table against the room manager in TableNetwork::current (a test's fake).
  Game::PlayModes mode = Game::PlayModes::Offline;
};

// The loaded table, or null when "GameScene" did not load.
GameScene* OpenOfflineTable(engine::Engine& engine, const OfflineTableOptions& options);

}  // namespace ruvo::testing
