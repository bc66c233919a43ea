// The skins of the build: each skin's GameData (titles, service and advertising identifiers, pictures,
// links) and the skin set that picks the current one. The data lives in assets/skins as JSON: the set in
// gameskins.json (the skin of the build and one data file per index), each skin in skinN.json.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/json.h"

namespace ZelkUiFramework {

enum class GameMode { Online = 0, Offline = 1 };
enum class BaseGoogleLink { dev = 0, developer = 1 };

struct AIPlayerProfile {
  std::string _playerName;
  int _avatarID = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AIPlayerProfile, _playerName, _avatarID)

struct GameData {
  int skinIndex = 0;
  int gameVersion = 1;
  int localNotificationReward = 100;
  int gameMode = 0;  // a GameMode value
  bool useLogs = false;
  bool useGameSkinCleaner = false;
  std::string backendTitleID, roomServiceAppID, chatServiceAppID;
  std::string voiceServer, voiceDomain, voiceTokenIssuer, voiceTokenKey;
  std::string androidPrimaryAdAppID, androidBannerID, androidInterstitialID, androidExitInterstitialID,
      androidRewardID, androidNativeAdID;
  std::string iosPrimaryAdAppID, iosBannerID, iosInterstitialID, iosRewardID, iosNativeAdID;
  std::string secondaryAdAppIDAndroid, secondaryAdAppIDiOS;
  int rewardAdCoins = 50;
  bool useTestAds = true;
  std::string backgroundMusicClip = "Music/TableLoop";
  std::vector<std::string> guestAvatars;             // sprite names; the avatar index indexes this list
  std::vector<std::string> onlineFakePlayerAvatars;  // sprite names
  std::vector<AIPlayerProfile> aiPlayerProfiles, onlineAIPlayerProfiles;
  std::vector<std::string> chatPresets;
  std::string privacyPolicyURL, facebookPageURL;
  std::string androidDeveloperID;
  int baseGoogleLink = 0;  // a BaseGoogleLink value
  std::string iosAPPID, macAPPID, uwpAPPID;
  // Our own: the desktop has no store, so the store's addresses are data. `storeAppsURL` is the apps
  // section (an application's page is "details?id=<id>" under it, the maker's page "<dev|developer>?id=");
  // `iosDeveloperURL` is the maker's page on the other store, which the phone build looked up on line.
  std::string storeAppsURL = "https://store.example.org/store/apps/";
  std::string iosDeveloperURL = "https://store.example.org/developer/ruvo";
  std::string gameTitle;
  std::string gameTitleAndroid, publisherNameAndroid, bundleIdentifierAndroid, bundleVersionAndroid;
  int bundleCodeAndroid = 1;
  std::string gameTitleIOS, publisherNameIOS, bundleIdentifierIOS, bundleVersionIOS;
  int bundleCodeIOS = 1;
  std::string gameTitleMac, publisherNameMac, bundleIdentifierMac, bundleVersionMac;
  int bundleCodeMac = 1;
  std::string gameTitleUWP, appIconOneK, appIcon;
  std::vector<std::string> icons;
  std::string androidAdaptiveIconBG, androidAdaptiveIconForground;
  // Our own: the name of the style file of this skin's look (assets/skins).
  std::string styles = "styles.json";
};
// Read field by field: a field missing from the file keeps its default.
void to_json(ruvo::engine::Json& j, const GameData& d);
void from_json(const ruvo::engine::Json& j, GameData& d);

struct GameSkin {
  GameData gameData;
};

class GameSkins {
 public:
  std::vector<std::string> gameUIStates, gameWindowTypes;  // editing-tool lists
  std::vector<GameSkin> skins;
  int _skinIndex = 0;

  // 0 when Game::useGameSkinCleaner is set, otherwise the skin of this build.
  int currentSkinIndex() const;
  // The current skin's data; the last skin's when the index is beyond the list; a default one when the
  // set is empty.
  const GameData& currentGameData() const;

  // Reads gameskins.json and the skin files it names from `dir`. Problems are appended; a skin whose
  // file cannot be read gets default data with its index.
  static GameSkins Load(const std::filesystem::path& dir, std::vector<std::string>* problems = nullptr);
};

class GameSkinData {
 public:
  // The skin set of the application, loaded from the assets on first use (an empty one when none).
  static GameSkins& gameSkin();
  // Loads the set from `dir` and makes it current; the build's skin index, or `skinOverride` when it
  // is 0 or more, selects the skin, and Game's skin state follows.
  static GameSkins& Install(const std::filesystem::path& dir, int skinOverride = -1);
};

}  // namespace ZelkUiFramework
