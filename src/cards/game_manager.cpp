/*
 * Counts launches and saves the preferences on pause and quit. Duplicate instances skip the
 * saving.
 */
#include "cards/game_manager.h"

#include "backend/player_preference.h"
#include "platform/engine/log.h"

namespace ruvo {

void GameManager::AwakeSingleton() {
  PlayerPreference::setLaunchCount(PlayerPreference::launchCount() + 1);
  // keepLog has to be set before this runs; setting it later does not switch the log back on.
  if (!keepLog) engine::log::SetEnabled(false);
}

}  // namespace ruvo

namespace ruvo {

void GameManager::OnApplicationPause(bool paused) {
  if (paused && !IsDuplicate()) PlayerPreference::save();
}

void GameManager::OnApplicationQuit() {
  if (!IsDuplicate()) PlayerPreference::save();
}

}  // namespace ruvo
