#include "table_setup.h"

#include <memory>

#include "app/app_setup.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "common/audio_device.h"
#include "common/sound_manager.h"
#include "table/game_scene_builder.h"
#include "table/view/table_view.h"

namespace ruvo::bench {

GameScene* OpenTable(engine::Engine& e, int seats) {
  e.MakeCurrent();
  PlayerPreference::bind(&e.Prefs());
  app::AppOptions options;
  options.language = "en";
  options.skin = 0;
  app::LoadAssets(options);
  PlayerProfile::resetForTests();
  PlayerPreference::firstLaunchSetup();
  PlayerPreference::setCoins(100000);
  PlayerPreference::setPlayerBet(100);
  PlayerPreference::setAvatarIndex(3);
  GameConsts::PLAYER_BET_AMOUNT = 100;
  GameConsts::NUM_OF_PLAYERS = seats;
  Game::SetGameMode(Game::PlayModes::Offline);
  SoundManager::setDevice(std::make_shared<NullAudioDevice>());
  app::CreateServices(e, nullptr);
  registerTableScenes(e.Scenes());
  if (!e.Scenes().LoadScene(Game::GAMESCENENAME)) return nullptr;
  return findGameScene(e.Scenes());
}

}  // namespace ruvo::bench
