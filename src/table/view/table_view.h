// The playable table in a window: "GameScene" is the headless table dressed for the screen (cards,
// seats, pile, deck, buttons, animations) with its HUD ("GameSceneHUD": the screen controller, the
// pause and result screens, the rules and how-to-play windows) on top. The title registers it and loads
// "GameScene"; leaving the table loads the skin's title scene.
#pragma once

#include "platform/engine/scene.h"

namespace ruvo {

class GameScene;

// Registers "GameScene" with the dressed builder (replacing the headless one).
void registerTableScenes(engine::SceneManager& scenes);

namespace tableview {
// Builds the headless table into `scene` and dresses it.
void BuildTableScene(engine::Scene& scene);
// Dresses an already built headless table; the table's HUD becomes the screen controller.
void DressTable(engine::Scene& scene, GameScene& table);
}  // namespace tableview

}  // namespace ruvo
