/*
 * Shared game state turned into answers for the scenes. The level is worked out afresh from the
 * stored XP on each GetPlayerLevel call, while prevLevel remembers the last level reported so that
 * a rise is announced once. The coin check and the configuration also read stored values.
 */
#include "cards/game.h"

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace ruvo {

// Both fields are set before the event goes out, so a listener can read the old and the new
// screen.
void Game::SetUIState(int state) {
  prevUIScreen = uiScreen;
  uiScreen = state;
  onUIStateChangedEvent.Raise(state);
}

Game::PlayModes Game::SetGameMode(PlayModes mode) {
  playMode = mode;
  return playMode;
}

GameConfig Game::config() {
  if (gameConfig) return *gameConfig;
  const std::string stored = PlayerPreference::gameConfig();
  if (!stored.empty()) {
    if (auto parsed = engine::FromJson<GameConfig>(stored)) return *parsed;
  }
  gameConfig = GameConfig{};
  return *gameConfig;
}

int Game::FindMyLevel(int xp, int& levelMin, int& nextLevelMax) {
  // XP 60: 60 - 50 = 10 gives level 1, then 10 - 75 < 0 stops. The thresholds become 50 and 125.
  int level = 0;
  if (xp > 0) {
    do {
      xp -= 50 + 25 * level;
      if (xp >= 0) ++level;
    } while (xp > 0);
  }
  levelMin = LevelThreshold(level);
  nextLevelMax = LevelThreshold(level + 1);
  return level;
}

void Game::GetPlayerLevel(const LevelCallback& callback) {
  const int xp = PlayerProfile::playerXP();
  int levelMin = 0, nextLevelMax = 0;
  curLevel = FindMyLevel(xp, levelMin, nextLevelMax);
  // Zero stands for no level recorded yet: the first call takes the current level as its baseline
  // and reports no level-up.
  if (prevLevel == 0) prevLevel = curLevel;
  const bool didLevelup = prevLevel < curLevel;
  if (didLevelup) prevLevel = curLevel;
  normalizedXP =
      static_cast<float>(static_cast<double>(xp - levelMin) / static_cast<double>(nextLevelMax - levelMin));
  if (callback) callback(curLevel, normalizedXP, didLevelup, xp, nextLevelMax);
}

bool Game::isLowOnCoins() {
  const int coins = PlayerProfile::totalCoins();
  return coins <= 0 || coins < PlayerPreference::playerBet();
}

std::string Game::RandomString(int size, engine::Random& random) {
  std::string s;
  for (int i = 0; i < 2 * size; ++i)
    s.push_back(static_cast<char>('a' + random.Range(0, 26)));
  return s;
}

std::string Game::RandomString(int size) {
  static engine::Random fallback(0x726f6f6d);
  engine::Engine* e = engine::Engine::Current();
  return RandomString(size, e ? e->LooksRandom() : fallback);
}

bool Game::isPortrait() {
  if (!cameraAspect) {
    engine::log::Error("Set at least one camera tag as main camera in every scene");
    return false;
  }
  return cameraAspect() < 1.0f;
}

}  // namespace ruvo
