// Opens the dressed offline table on an engine the caller drives (shared by the table benchmarks).
#pragma once

#include "platform/engine/engine.h"
#include "table/game_scene.h"

namespace ruvo::bench {

// Loads assets, the services and "GameScene" with `seats` seats; null when the table did not load.
GameScene* OpenTable(engine::Engine& engine, int seats);

}  // namespace ruvo::bench
