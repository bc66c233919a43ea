/*
 * Reads the skin set from JSON and keeps one current set for the whole process. The set comes
 * either from Install, which also copies its choice into ruvo::Game, or from the first call of
 * gameSkin, which leaves Game's skin state alone. Load reports problems as text and still returns
 * a usable set, and currentGameData turns an index out of range into an existing skin, so callers
 * get data in every case. Game::useGameSkinCleaner overrides the chosen index with 0.
 */
#include "ui/game_skins.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "cards/game.h"
#include "platform/engine/log.h"

namespace ZelkUiFramework {
namespace {

// Gives nullopt when the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Holds null until gameSkin or Install fills it.
std::unique_ptr<GameSkins>& CurrentSet() {
  static std::unique_ptr<GameSkins> set;
  return set;
}

}  // namespace

// One list drives both directions of the JSON conversion, with the member's name as the key:
// X(gameTitle) becomes j["gameTitle"] = d.gameTitle when writing. A member added to GameData but
// not here is neither written nor read.
#define RUVO_GAMEDATA_FIELDS(X)                                                                              \
  X(skinIndex)                                                                                               \
  X(gameVersion)                                                                                             \
  X(localNotificationReward)                                                                                 \
  X(gameMode) X(useLogs) X(useGameSkinCleaner) X(backendTitleID) X(roomServiceAppID) X(chatServiceAppID)     \
      X(voiceServer) X(voiceDomain) X(voiceTokenIssuer) X(voiceTokenKey) X(androidPrimaryAdAppID)            \
          X(androidBannerID) X(androidInterstitialID) X(androidExitInterstitialID) X(androidRewardID)        \
              X(androidNativeAdID) X(iosPrimaryAdAppID) X(iosBannerID) X(iosInterstitialID) X(iosRewardID)   \
                  X(iosNativeAdID) X(secondaryAdAppIDAndroid) X(secondaryAdAppIDiOS) X(rewardAdCoins)        \
                      X(useTestAds) X(backgroundMusicClip) X(guestAvatars) X(onlineFakePlayerAvatars)        \
                          X(aiPlayerProfiles) X(onlineAIPlayerProfiles) X(chatPresets) X(privacyPolicyURL)   \
                              X(facebookPageURL) X(androidDeveloperID) X(baseGoogleLink) X(storeAppsURL)     \
                                  X(iosDeveloperURL) X(iosAPPID) X(macAPPID) X(uwpAPPID) X(gameTitle)        \
                                      X(gameTitleAndroid) X(publisherNameAndroid) X(bundleIdentifierAndroid) \
                                          X(bundleVersionAndroid) X(bundleCodeAndroid) X(gameTitleIOS)       \
                                              X(publisherNameIOS) X(bundleIdentifierIOS) X(bundleVersionIOS) \
                                                  X(bundleCodeIOS) X(gameTitleMac) X(publisherNameMac)       \
                                                      X(bundleIdentifierMac) X(bundleVersionMac)             \
                                                          X(bundleCodeMac) X(gameTitleUWP) X(appIconOneK)    \
                                                              X(appIcon) X(icons) X(androidAdaptiveIconBG)   \
                                                                  X(androidAdaptiveIconForground) X(styles)

void to_json(ruvo::engine::Json& j, const GameData& d) {
#define RUVO_TO(name) j[#name] = d.name;
  RUVO_GAMEDATA_FIELDS(RUVO_TO)
#undef RUVO_TO
}

void from_json(const ruvo::engine::Json& j, GameData& d) {
// A missing or null value leaves the member as it was. A value that cannot be converted, such as a
// string for gameVersion, throws.
#define RUVO_FROM(name) \
  if (auto it = j.find(#name); it != j.end() && !it->is_null()) it->get_to(d.name);
  RUVO_GAMEDATA_FIELDS(RUVO_FROM)
#undef RUVO_FROM
}

int GameSkins::currentSkinIndex() const {
  return ruvo::Game::useGameSkinCleaner ? 0 : _skinIndex;
}

// The reference points into skins or at the static default, so it must not be kept across a change
// of the list or an Install. With three skins, index 5 gives skins[2] and index -1 gives skins[0].
const GameData& GameSkins::currentGameData() const {
  static const GameData empty;
  if (skins.empty()) return empty;
  const int i = currentSkinIndex();
  if (i < 0) return skins.front().gameData;
  return size_t(i) < skins.size() ? skins[size_t(i)].gameData : skins.back().gameData;
}

GameSkins GameSkins::Load(const std::filesystem::path& dir, std::vector<std::string>* problems) {
  GameSkins set;
  auto complain = [&](std::string s) {
    if (problems) problems->push_back(std::move(s));
  };
  auto text = ReadFile(dir / "gameskins.json");
  if (!text) {
    complain("cannot read " + (dir / "gameskins.json").string());
    return set;
  }
  auto root = ruvo::engine::ParseJson(*text);
  if (!root || !root->is_object()) {
    complain("gameskins.json is not a JSON object");
    return set;
  }
  // The index is taken without a range check, as the list is not read yet; currentGameData does
  // the clamping.
  if (auto it = root->find("skinIndex"); it != root->end() && it->is_number_integer())
    set._skinIndex = it->get<int>();
  auto files = root->find("skins");
  if (files == root->end() || !files->is_array()) {
    complain("gameskins.json has no skins list");
    return set;
  }
  for (size_t i = 0; i < files->size(); ++i) {
    GameSkin skin;
    // Set before the file is tried, so a skin that fails to load still carries its index.
    skin.gameData.skinIndex = int(i);
    const auto& f = (*files)[i];
    if (!f.is_string()) {
      complain("gameskins.json: skin " + std::to_string(i) + " is not a file name");
    } else if (auto data = ReadFile(dir / f.get<std::string>()); !data) {
      complain("cannot read " + (dir / f.get<std::string>()).string());
    } else if (auto parsed = ruvo::engine::FromJson<GameData>(*data)) {
      skin.gameData = *parsed;
      // The position in the list wins over a skinIndex written in the skin's own file.
      skin.gameData.skinIndex = int(i);
    } else {
      complain(f.get<std::string>() + " is not a skin data file");
    }
    // Pushed even after a complaint, so positions keep matching the list: if skin 1 of three
    // cannot be read, skin 2 is still skins[2].
    set.skins.push_back(std::move(skin));
  }
  return set;
}

// The result of the first load is kept even when it is empty, so a failed read is not repeated and
// its warnings appear once.
GameSkins& GameSkinData::gameSkin() {
  auto& set = CurrentSet();
  if (!set) {
    const std::string dir =
        ruvo::Game::assetDir.empty() ? std::string(RUVO_DEFAULT_ASSET_DIR) : ruvo::Game::assetDir;
    std::vector<std::string> problems;
    set = std::make_unique<GameSkins>(GameSkins::Load(std::filesystem::path(dir) / "skins", &problems));
    for (const auto& p : problems)
      ruvo::engine::log::Warn("Skins: {}", p);
  }
  return *set;
}

GameSkins& GameSkinData::Install(const std::filesystem::path& dir, int skinOverride) {
  std::vector<std::string> problems;
  auto set = std::make_unique<GameSkins>(GameSkins::Load(dir, &problems));
  for (const auto& p : problems)
    ruvo::engine::log::Warn("Skins: {}", p);
  // An override beyond the list is reported and the file's own index stays. With three skins, 2 is
  // accepted and 3 is not; a negative value means no override and gives no warning.
  if (skinOverride >= 0 && size_t(skinOverride) >= set->skins.size())
    ruvo::engine::log::Warn("Skins: there is no skin {} (the skins are 0 to {}); using skin {}", skinOverride,
                            int(set->skins.size()) - 1, set->_skinIndex);
  else if (skinOverride >= 0)
    set->_skinIndex = skinOverride;
  // The previous set is destroyed here, so references obtained from it earlier are no longer
  // valid.
  CurrentSet() = std::move(set);
  GameSkins& s = *CurrentSet();
  ruvo::Game::skinIndex = s._skinIndex;
  // The flag must be off before the next line, because currentSkinIndex answers 0 while it is on.
  // A flag left on with _skinIndex 2 would make the next line read skin 0's setting instead of
  // skin 2's.
  ruvo::Game::useGameSkinCleaner = false;  // the selected skin's own data decides
  ruvo::Game::useGameSkinCleaner = s.currentGameData().useGameSkinCleaner;
  return s;
}

}  // namespace ZelkUiFramework
