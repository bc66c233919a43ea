// The game's one client of the game backend: the guest login by the device's custom id with its combined
// payload (coins, player data, profile, statistics, title data, account info), the remote configuration
// applied to Game and the preferences, and every backend operation the menus use (player data, display
// name, avatar, news, leaderboards, friends, pictures). Its login shares the silent guest login of the
// online table (OnlineServices), so the room ticket and the menu's data come from one account and one
// request.
//
// Every operation other than the login does nothing while the device is offline or no login succeeded in
// this run; failed reads call back with failure values, so a lost server leaves the game playable on its
// device values. Nothing here throws.
//
// Files: backend_manager.cpp (login, events, writes), backend_payload.cpp (the login payload and the
// remote configuration), backend_social.cpp (leaderboards, friends, pictures).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backendsvc/backend_client.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "platform/engine/singleton.h"

namespace ruvo {
class OnlineServices;
}

namespace ZelkUiFramework {

class AchievementsHandler;

// Stored as its name in the preferences ("loginType").
enum class LoginType { None = 0, Guest = 1 };
const char* LoginTypeName(LoginType type);
LoginType LoginTypeFromName(const std::string& name);  // None for anything unknown

using BackendError = ruvo::backendsvc::BackendError;
using LeaderboardEntry = ruvo::backendsvc::LeaderboardEntry;
using FriendEntry = ruvo::backendsvc::FriendEntry;

struct PlayerDataRecord {
  std::string value;
  bool isPrivate = true;
};

struct AccountInfo {
  std::string playerId, displayName;
  std::string avatarUrl;  // the game keeps the avatar index here, as decimal text
};

class BackendManager : public ruvo::engine::KeepFirstSingleton<BackendManager> {
 public:
  static BackendManager* instance() { return Instance(); }
  // Where the services are and the shared guest login; set by the application before Login.
  static inline ruvo::OnlineServices* services = nullptr;

  // success, type, isNewAccount, the backend's error (none on success).
  static inline ruvo::engine::Event<bool, LoginType, bool, const std::optional<BackendError>&> onLoginEvent;
  // true once the login payload is processed; false when a returning player's login failed (the menu goes
  // on with the cached profile).
  static inline ruvo::engine::Event<bool> onBackendSetupCompleteEvent;
  // The splash screen's status line during the login (LOGGINGIN, FETCHINGUSERDATA), localised.
  static inline ruvo::engine::Event<const std::string&> onLoginStatusEvent;
  // A first login that the backend could not serve (1123), once its dialog is closed on a connected
  // device: the menu shows its login screen and the guest login window. Empty: nothing.
  static inline std::function<void()> showLoginScreen;
  // Hooks of the achievements, which this class feeds: the "achievements" record of the payload (empty
  // text: a fresh set), and one step of an achievement. Empty: nothing happens.
  static inline std::function<void(const std::string& achievementsJson)> loadAchievements;
  static inline std::function<void(const std::string& achievementId, int steps)> countAchievementStep;

  static constexpr int kPlayerDataRetries = 5;  // a failed player data write is sent this many more times

  bool loggedInToCurrentSession = false;
  bool isNewAccount = false;
  LoginType loginType = LoginType::None;
  std::map<std::string, PlayerDataRecord> completeUserData;
  std::optional<AccountInfo> userAccountInfo;
  std::map<std::string, std::string> completeTitleData;
  std::string gameRedirectConfig;
  std::string crossPromotionDataJSON;
  std::optional<std::chrono::system_clock::time_point> lastRewardTime;
  int lastReward = 0;
  int interstitialLaunchFrequncy = 1;
  // The remote share message, else the copy kept in the preferences.
  std::string shareUrlAvailablePlatformsMessage() const;
  // The "message" of "shareurl_v2020" as this run's login brought it; empty when there is none.
  std::string remoteShareMessage() const;

  // Lifecycle.
  void AwakeSingleton() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Login and start-up. Offline: the NONET dialog, whose closing quits the application.
  void Login(LoginType type);
  void LoginAsGuest();
  // Applies the login payload in its fixed order, then raises onBackendSetupCompleteEvent(true).
  void ProcessPlayerDataPayLoad(const nlohmann::json& payload);
  // Keeps the stored configuration unless the remote one is newer; text that does not parse changes
  // nothing. The chosen one becomes Game.config.
  static void ProcessGameConfig(const std::string& remoteJson);
  // Logging out: the next start does not log in by itself and the avatar is chosen again.
  void Logout();

  // Player data and profile. Writes report through their optional callback (success, the error).
  using WriteDone = std::function<void(bool success, const std::optional<BackendError>& error)>;
  void UpdateUserData(const std::string& key, const std::string& value, bool isPrivateUserData = true,
                      WriteDone done = {});
  std::optional<PlayerDataRecord> GetLocalPlayerTitleDataValue(const std::string& key) const;
  void GetLocalPlayerTitleData(const std::string& key,
                               const std::function<void(bool found, const std::string& value)>& done) const;
  void GetPlayerTitleData(const std::string& backendId, const std::string& key,
                          std::function<void(bool found, const std::string& value)> done);
  void GetPlayerAccountInfo(const std::string& backendId,
                            std::function<void(bool found, const AccountInfo& info)> done);
  // On success the name becomes the profile's; a refused name (length, control characters, spaces at
  // either end) leaves the profile as it was.
  void UpdateUserTitleDisplayName(const std::string& name, WriteDone done = {});
  void UpdateUserAvatarURL(const std::string& url, WriteDone done = {});
  std::string GetLocalUserAvatarURL() const;
  void FetchTitleNews(
      std::function<void(bool success, const std::string& title, const std::string& body)> done);

  // Leaderboards and friends: no callback at all while offline or not logged in.
  using GetLeaderboard = std::function<void(bool success, const std::vector<LeaderboardEntry>& entries)>;
  using GetFriends = std::function<void(bool success, const std::vector<FriendEntry>& friends)>;
  void GetTopPlayersLeaderboard(const std::string& statisticName, int maxResultsCount, GetLeaderboard done);
  void GetFriendsList(GetFriends done);
  // Counts a step on the three friend achievements when the backend adds the friend. The callback hears
  // the refusals: oneself (InvalidParams), an unknown id (AccountNotFound), already friends.
  void AddFriend(const std::string& friendBackendId, WriteDone done = {});

  // Pictures. A sprite is a name of the current skin's sprite sets; none when there is no picture.
  using SpriteCallback = std::function<void(const std::optional<std::string>& sprite)>;
  void GetProfileImage(const std::string& backendId, const std::string& avatarUrl, SpriteCallback done,
                       bool isFakeOnline);
  void GetLocalPlayerProfileImage(SpriteCallback done);
  // A picture at an absolute address (a leaderboard or friend row's picture URL). Only the game server's
  // own avatar pictures are fetched ("http://<server>/avatars/<name>.png" or ".svg"); any other address is
  // refused at once, with no request: (false, none). The bytes of each address are kept for the run, and
  // callers asking while it loads share the one request. Nothing is fetched while offline or logged out.
  using PictureCallback = std::function<void(bool success, std::shared_ptr<const std::string> bytes)>;
  void DownloadProfilePicture(const std::string& url, PictureCallback done);
  bool IsServerPictureUrl(const std::string& url) const;
  static constexpr size_t kMaxPictureBytes = 1 << 20;
  // The cross-promotion's banner picture: only an SVG picture of the server's own house-ads folder,
  // "http://<server>/ads/<name>.svg" or the server-relative "/ads/<name>.svg" (so the server's default
  // configuration need not know its own address). Any other address is refused with no request; the
  // rest as for DownloadProfilePicture.
  void DownloadPromotionPicture(const std::string& url, PictureCallback done);
  // The server path ("/ads/<name>.svg") of an accepted promotion picture address, else empty.
  std::string ServerPromotionPicturePath(const std::string& url) const;

  // Whether a backend operation may be sent now: online and logged in during this run.
  bool CanCallBackend() const;
  // Any backend operation by name; nothing (and no callback) when CanCallBackend() is false. With
  // `afterRecord` (a player data key) it goes out once every write of that record sent before it is
  // answered, so a step measured against the record finds the value the game wrote.
  void CallBackend(const std::string& operation, const nlohmann::json& body,
                   std::function<void(const ruvo::backendsvc::BackendResult&)> done,
                   const std::string& afterRecord = {});
  // The achievements' handler, a component beside this one (created with it).
  AchievementsHandler* achievements() const;
  // A write of a record is running or waits for the one before it.
  bool hasUnansweredWrites() const { return !serialWrites_.empty(); }

 private:
  ruvo::backendsvc::BackendClient* client() const;
  void OnLoginEvent(bool success, LoginType type, bool newAccount);
  void OnBackendError(const BackendError& error);
  void SendPlayerData(std::string key, std::string value, bool isPrivate, int retriesLeft, WriteDone done,
                      std::function<void()> finished);
  // Writes of one record (a player data key, the display name, the avatar URL) go out one after another,
  // each once the one before it is answered, so the last value set is the one the backend keeps.
  using SerialWrite = std::function<void(std::function<void()> finished)>;
  void Serialize(const std::string& record, SerialWrite write);
  void RunSerial(const std::string& record);
  void ApplyTitleData();
  void InstallProfileHooks();
  void InstallAchievements();
  std::optional<std::string> GuestAvatarSprite(int index, bool fakeOnline) const;

  ruvo::engine::Subscription ownLoginReaction_;
  ruvo::engine::Handle<AchievementsHandler> achievements_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);   // callbacks of a destroyed manager skip
  std::map<std::string, std::deque<SerialWrite>> serialWrites_;  // the running write first
  std::map<std::string, std::shared_ptr<const std::string>> pictures_;
  std::map<std::string, std::vector<PictureCallback>> picturesLoading_;
  // Fetches the server path `path` once for the address `url` (the cache key), sharing the request.
  void FetchServerPicture(const std::string& url, const std::string& path, PictureCallback done);
};

}  // namespace ZelkUiFramework

namespace ruvo {
using ZelkUiFramework::BackendManager;
}
