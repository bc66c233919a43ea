// The table scene "GameScene" built in code: the table object with its GameScene, Deck and CardManager,
// the seat widgets, hands, pile, buttons, indicators, the result panel, the toast layer and a headless
// HUD; plus the process-wide GameManager and SoundManager when none exists yet.
#pragma once

#include "platform/engine/scene.h"

namespace ruvo {

class GameScene;

void buildGameScene(engine::Scene& scene);
void registerGameScene(engine::SceneManager& scenes);
// The table of the loaded "GameScene", or null.
GameScene* findGameScene(engine::SceneManager& scenes);

}  // namespace ruvo
