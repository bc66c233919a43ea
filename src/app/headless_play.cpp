/*
 * Plays one offline game from boot to result and back by calling the handlers of the title and the
 * table directly. Each stage waits on virtual time for a visible sign, a screen number or a
 * component in a loaded scene, and a stage that misses its limit ends the run with exit code 1.
 * The stages depend on each other: the title must exist before a table can be asked for, and the
 * table before the bot can be attached.
 */
#include "app/headless_play.h"

#include <cstdio>

#include "cards/game.h"
#include "frontend/mac_title_scene.h"
#include "frontend/ui_boot_scene.h"
#include "platform/canvas/event_system.h"
#include "platform/engine/harness.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"
#include "table/local_seat_bot.h"
#include "table/view/game_scene_ui_controller.h"
#include "ui/dialog_box.h"
#include "ui/ui_enums.h"

namespace ruvo::app {

namespace {

// Returns the first match, going scene by scene and root by root, or null when no loaded scene
// holds one.
template <class T>
T* FindComponent(engine::Engine& engine) {
  for (auto* scene : engine.Scenes().LoadedScenes())
    for (const auto& root : scene->Roots())
      for (auto* c : root->GetComponentsInChildren<T>())
        return c;
  return nullptr;
}

int Fail(const char* what) {
  std::fprintf(stderr, "ruvo (headless): %s\n", what);
  return 1;
}

}  // namespace

int RunHeadlessPlay(const AppOptions& options, const HeadlessPlayOptions& play) {
  engine::EngineOptions engineOptions;
  engineOptions.gameSeed = play.seed;
  engineOptions.looksSeed = play.seed + 1;
  engine::Harness harness(engineOptions);
  engine::Engine& engine = harness.GetEngine();
  canvas::EventSystem events(engine);
  LoadAssets(options);
  CreateServices(engine, nullptr);
  RegisterScenes(engine);
  engine.Scenes().LoadScene(kBootScene);
  if (!harness.RunUntil([] { return Game::uiScreen == int(UIScreens::MainMenuScreen); }, 5))
    return Fail("the boot did not reach the title");
  auto* title = FindComponent<MacTitleScene>(engine);
  if (!title) return Fail("no title after the boot");
  // Copied now because the report at the end names both this scene and the one active after the
  // table is left.
  const std::string titleScene = engine.Scenes().ActiveScene()->Name();

  title->onPlayOfflineGame();
  harness.Advance(1.0);
  title->selectPlayerCount(play.players);
  title->onLoadGameScene();
  if (!harness.RunUntil([&engine] { return findGameScene(engine.Scenes()) != nullptr; }, 2))
    return Fail("the title did not start the table");
  GameScene* table = findGameScene(engine.Scenes());
  // The bot's seed follows from the run's, so seed 1 gives 38 and the same run seed gives the bot
  // the same one.
  table->GetGameObject().AddComponent<LocalSeatBot>(play.seed * 31 + 7, 0.2);
  const double started = engine.Time().time;
  if (!harness.RunUntil([] { return Game::uiScreen == int(UIScreens::GameOverScreen); }, play.maxSeconds))
    return Fail("the game did not end in time");
  const double took = engine.Time().time - started;
  // Builds a list such as "A 0, B 3"; an index without a seat is skipped.
  std::string hands;
  for (int i = 0; i < GameConsts::NUM_OF_PLAYERS; ++i)
    if (auto* seat = table->seat(i))
      hands += (hands.empty() ? "" : ", ") + seat->mName + " " + std::to_string(seat->cardCount());

  auto* hud = FindComponent<tableview::GameSceneUIController>(engine);
  if (!hud) return Fail("the table has no HUD");
  hud->QuitGame();
  harness.Advance(1.0);
  // The second above lets the quit dialog come up, and Yes confirms it. With no box there is
  // nothing to press, and the wait below decides whether the run failed.
  if (auto* box = DialogBox::mInst ? DialogBox::mInst->mBox.Get() : nullptr) box->OnYesButton();
  if (!harness.RunUntil([&engine] { return FindComponent<MacTitleScene>(engine) != nullptr; }, 5))
    return Fail("leaving the table did not return to the title");
  std::printf("ruvo (headless): %s -> %d seats, game over after %.0f s of play (cards left: %s) -> %s\n",
              titleScene.c_str(), GameConsts::NUM_OF_PLAYERS, took, hands.c_str(),
              engine.Scenes().ActiveScene()->Name().c_str());
  return 0;
}

}  // namespace ruvo::app
