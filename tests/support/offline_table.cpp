/*
 * Builds a playable table by filling process-wide state from the options and then loading the
 * scene over it. The preference store is bound before the setters write to it, and the bet, seat
 * count, mode and services are in place before the load. The result is the table found in the
 * loaded scenes, or null when the load fails.
 */
#include "support/offline_table.h"

#include <memory>

#include "app/app_setup.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "common/audio_device.h"
#include "common/localization/language_code.h"
#include "common/sound_manager.h"
#include "table/game_scene_builder.h"
#include "table/view/table_view.h"
#include "ui/ui_localization.h"

namespace ruvo::testing {

GameScene* OpenOfflineTable(engine::Engine& e, const OfflineTableOptions& o) {
  e.MakeCurrent();
  PlayerPreference::bind(&e.Prefs());
  app::AppOptions assets;
  assets.language = o.language;
  assets.skin = o.skin;
  app::LoadAssets(assets);
  PlayerProfile::resetForTests();
  PlayerPreference::firstLaunchSetup();
  PlayerPreference::setCoins(o.coins);
  PlayerPreference::setPlayerBet(o.bet);
  if (o.playerName) PlayerPreference::setPlayerName(*o.playerName);
  if (o.avatarIndex) PlayerPreference::setAvatarIndex(*o.avatarIndex);
  // A language string that maps to no code leaves the current UI language unchanged.
  if (auto code = ZelkUiFramework::LanguageCodeFromString(o.language))
    ZelkUiFramework::UILocalization::SetLanguage(*code);
  GameConsts::PLAYER_BET_AMOUNT = o.bet;
  GameConsts::NUM_OF_PLAYERS = o.seats;
  Game::SetGameMode(o.mode);
  SoundManager::setDevice(std::make_shared<NullAudioDevice>());
  app::CreateServices(e, nullptr);
  registerTableScenes(e.Scenes());
  if (!e.Scenes().LoadScene(Game::GAMESCENENAME)) return nullptr;
  return findGameScene(e.Scenes());
}

}  // namespace ruvo::testing
