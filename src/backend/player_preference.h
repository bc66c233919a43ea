// Typed access to the device's stored preferences (the engine's persistent key-value store). Booleans are
// stored as the integers 1 and 0 and read as true exactly when the stored integer is 1; enumerations are
// stored as their member name.
#pragma once

#include <string>

#include "common/sound_switches.h"
#include "platform/engine/event.h"

namespace ruvo::engine {
class Preferences;
}

namespace ruvo {

class PlayerPreference {
 public:
  // The store: the one bound here, else the current engine's, else an in-memory store of the process.
  static void bind(engine::Preferences* store) { bound_ = store; }
  static engine::Preferences& store();

  // Raised by the profile when it sets the device balance while the backend manager exists and either the
  // skin is offline or the player has not logged in during this run.
  static inline engine::Event<int, int> onPlayerOfflineCoinsUpdatedEvent;

  // First launch: when the key "1" is missing, clear the store, mark it, and store sound and music on,
  // 1000 coins and avatar index -1.
  static void firstLaunchSetup();
  static void save();

  static std::string playerName();
  static void setPlayerName(const std::string& v);
  static std::string backendAccountID();
  static void setBackendAccountID(const std::string& v);
  static int avatarIndex();
  static void setAvatarIndex(int v);
  static int coins();
  static void setCoins(int v);
  static int playerXP();
  static void setPlayerXP(int v);
  static int gamesPlayed();
  static void setGamesPlayed(int v);
  static int gamesWon();
  static void setGamesWon(int v);
  static int playerBet();
  static void setPlayerBet(int v);
  static int playerCount();
  static void setPlayerCount(int v);
  static int launchCount();
  static void setLaunchCount(int v);
  static bool isLoggedIn();
  static void setIsLoggedIn(bool v);
  static std::string loginType();  // a LoginType member name; "None" when absent
  static void setLoginType(const std::string& v);
  static std::string gameConfig();
  static void setGameConfig(const std::string& v);
  static std::string shareUrlAvailablePlatformsMessage();
  static void setShareUrlAvailablePlatformsMessage(const std::string& v);
  static bool showInterstitialOnLaunch();
  static void setShowInterstitialOnLaunch(bool v);
  static bool enableVoiceChat();
  static void setEnableVoiceChat(bool v);
  static bool isSFXEnabled();
  static void setIsSFXEnabled(bool v);
  static bool isMusicEnabled();
  static void setIsMusicEnabled(bool v);
  // The two switches above, for the SoundManager (SoundManager::setSwitches).
  static SoundSwitches soundSwitches();
  static bool defaultLangSelected();
  static void setDefaultLangSelected(bool v);
  static std::string defaultSelectedLangCode();
  static void setDefaultSelectedLangCode(const std::string& v);
  static bool enjoyingTheGame();
  static void setEnjoyingTheGame(bool v);
  static bool askedOnceIfEnjoyingTheGame();
  static void setAskedOnceIfEnjoyingTheGame(bool v);
  static bool didRate();
  static void setDidRate(bool v);
  static bool hasLastFreeTurnTimeTicks();
  static std::string lastFreeTurnTimeTicks();
  static void setLastFreeTurnTimeTicks(const std::string& v);

  static constexpr const char* kFirstLaunchKey = "1";

 private:
  static inline engine::Preferences* bound_ = nullptr;
};

}  // namespace ruvo
