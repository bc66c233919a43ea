// Process-wide state every scene shares: play mode, screens on top, remote flags, the player's level, key
// and scene names. Nothing here is persisted; it is rebuilt on every start.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/localization/l_keys.h"
#include "platform/engine/event.h"
#include "platform/engine/json.h"

namespace ruvo::engine {
class Random;
}

namespace ZelkUiFramework {
class LocalizationTable;
}

namespace ruvo {

using ZelkUiFramework::LKeys;

// The cached game configuration of the remote configuration (its full content comes with the backend).
// Its JSON is the remote one's, {"_configVersion": n, "_dataSample": n}; a missing field keeps its default.
struct GameConfig {
  int configVersion = 1;
  int dataSample = 1;
};
inline void to_json(nlohmann::json& j, const GameConfig& c) {
  j = {{"_configVersion", c.configVersion}, {"_dataSample", c.dataSample}};
}
inline void from_json(const nlohmann::json& j, GameConfig& c) {
  c.configVersion = j.value("_configVersion", c.configVersion);
  c.dataSample = j.value("_dataSample", c.dataSample);
}

class Game {
 public:
  enum class PlayModes { Offline = 0, OnlineRandom = 1, OnlinePrivate = 2 };

  static inline engine::Event<int> onUIStateChangedEvent;  // the UIScreens value
  static inline engine::Event<const std::string&> onGameNotificationEvent;
  static inline engine::Event<const std::string&, const std::string&> onMessageRecievedEvent;
  static inline engine::Event<const std::string&> onFriendRequestEvent, onGameRequestEvent;

  static inline int uiScreen = 0, prevUIScreen = 0;
  static inline PlayModes playMode = PlayModes::Offline;
  static inline bool useGameSkinCleaner = false;
  static inline bool voiceChatEnabled = false;
  static inline bool showedInterstitialAdOnlaunch = false;
  static inline bool didShowRateUsDialog = false;
  static inline bool modifyUIWhilePlaying = false;
  static inline bool didCheckForNotification = false;
  static inline std::string roomName;
  static inline bool didInitializeNotification = false;
  static inline int remoteGameVersion = -1;
  static inline int adNetworkPriority = -1;
  static inline bool showInterstial = true;
  static inline bool useAdaptiveBanner = true;
  static inline bool showBanner = true;
  static inline int bannerNetworkPriority = -1;
  static inline bool tweeningUI = false;
  static inline bool showedPeboAds = false;
  static inline int curLevel = 0, prevLevel = 0;
  static inline float normalizedXP = 0;
  static inline std::optional<GameConfig> gameConfig;

  // The selected skin (the skin set sets it at start); read through currentSkinIndex().
  static inline int skinIndex = 0;
  static int currentSkinIndex() { return useGameSkinCleaner ? 0 : skinIndex; }
  // Platform answers, installed by the layers that know them.
  static inline std::function<bool()> connectivityProbe;  // network reachability; none: not connected
  static inline std::function<float()> cameraAspect;      // main camera width ÷ height; none: no camera

  static constexpr const char* STATS_WEEKLY_LEADERBOARD = "WeeklyLeaderboard";
  static constexpr const char* WEEKLYLEADERBOARD = "WeeklyLeaderboard";
  static constexpr const char* STATS_HIGHSCORE_LEADERBOARD = "HighScoreLeaderboard";
  static constexpr const char* HIGHSCORELEADERBOARD = "HighScoreLeaderboard";
  static constexpr const char* CURRENCY_COINS = "CN";
  static constexpr const char* TD_GAME_CONFIG = "gameconfig_v2020";
  static constexpr const char* TD_AD_CONFIG = "adconfig_v2020";
  static constexpr const char* TD_GAME_REDIRECT_CONFIG = "gameredirectconfig_v2020";
  static constexpr const char* TD_ROOM_GAME_VERSION = "roomgameversion_v2020";
  static constexpr const char* TD_CROSS_PROMOTION_DATA = "crosspromotiondata_v2020";
  static constexpr const char* TD_APP_SHARE_URLS = "shareurl_v2020";
  static constexpr const char* USEADAPTIVEBANNER = "useadaptiveBanner";
  static constexpr const char* SHOWINTERSTITIALONLAUNCH = "showinterstitialonlaunch";
  static constexpr const char* INTERSTITIALONLAUNCHFREQUNCY = "interstitialonlaunchfrequency";
  static constexpr const char* ENABLEVOICECHAT = "enableVoiceChat";
  static constexpr const char* PTD_PLAYER_XP = "playerXP";
  static constexpr const char* PTD_GAMES_PLAYED_COUNT = "gamesPlayed";
  static constexpr const char* PTD_ACHIEVEMENTS = "achievements";
  static constexpr const char* PTD_LASTREWARDTIME = "lastRewardTime";
  static constexpr const char* PTD_LASTREWARD = "lastReward";
  static constexpr const char* PLAYERDATA_GAMESWONCOUNT = "gamesWon";
  static constexpr const char* TAG_NONBUTTONCHILDTAG = "NonButtonChild";
  static constexpr const char* INTROSCENENAME = "IntroScene";
  static constexpr const char* GAMESCENENAME = "GameScene";
  static constexpr const char* GAMESCENEHUDNAME = "GameSceneHUD";
  static constexpr const char* MACTITLESCENE = "MacTitleScene";

  static void SetUIState(int state);
  static PlayModes SetGameMode(PlayModes mode);
  static bool isOnlineGame() {
    return playMode == PlayModes::OnlineRandom || playMode == PlayModes::OnlinePrivate;
  }

  // The localised text of a key in the current language (English until the UI picks another).
  static std::string GetLocTxt(LKeys key);
  // The table GetLocTxt reads: the one the UI framework installs, else the sheet under assetDir, loaded on
  // first use.
  static void setLocalizationTable(ZelkUiFramework::LocalizationTable* table);
  static ZelkUiFramework::LocalizationTable& localization();
  static inline std::string assetDir;  // empty: the build tree's assets/

  static GameConfig config();
  static void CacheGameConfig(const GameConfig& config) { gameConfig = config; }

  using LevelCallback =
      std::function<void(int level, float normalizedXP, bool didLevelup, int playerXP, int xpForNextLevel)>;
  static void GetPlayerLevel(const LevelCallback& callback);
  // The level for xp points; levelMin and nextLevelMax receive the cumulative thresholds of that level and
  // the next (going from level L to L + 1 takes 50 + 25 × L points).
  static int FindMyLevel(int xp, int& levelMin, int& nextLevelMax);
  static int LevelThreshold(int level) { return 50 * level + 25 * level * (level - 1) / 2; }

  static bool isLowOnCoins();
  // 2 × size lower-case letters.
  static std::string RandomString(int size, engine::Random& random);
  static std::string RandomString(int size);
  static void GCCollect() {}
  static bool isPortrait();
  static bool isConnectedToInternet() { return connectivityProbe && connectivityProbe(); }
};

}  // namespace ruvo
