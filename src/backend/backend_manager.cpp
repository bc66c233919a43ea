/*
 * Logs the player in as a guest and carries the game's reads and writes to the backend afterwards.
 * A login answer is raised as onLoginEvent, which the manager itself listens to: that sets the
 * session flags CanCallBackend tests, so the event has to go out before anything that follows a
 * login may be sent. Writes of one record wait in a queue and hand on their turn by calling
 * `finished`, while reads go straight to the client. The client's answers arrive later, so their
 * callbacks hold a weak reference to `alive_` and do nothing once the manager is destroyed. Hooks
 * installed at start-up let the profile, the currency and the UI reach the manager.
 */
#include "backend/backend_manager.h"

#include "backend/achievements_handler.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "net/online_services.h"
#include "platform/engine/log.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/ui_hooks.h"

namespace ZelkUiFramework {

using ruvo::Game;
using ruvo::PlayerPreference;
using ruvo::PlayerProfile;
using ruvo::backendsvc::BackendErrorCode;
using ruvo::backendsvc::BackendResult;

// The text is what the preferences store and LoginTypeFromName compares against, so changing one
// spelling without the other turns a stored guest login into None.
const char* LoginTypeName(LoginType type) {
  return type == LoginType::Guest ? "Guest" : "None";
}

LoginType LoginTypeFromName(const std::string& name) {
  return name == "Guest" ? LoginType::Guest : LoginType::None;
}

void BackendManager::AwakeSingleton() {
  // The backend has one title per deployment: the skin's backendTitleID names it in the skin data, and
  // the services' address (OnlineServices) is what selects it here.
  InstallProfileHooks();
  InstallAchievements();
  // Looks the manager up at each call instead of capturing it, so the hook answers false when
  // there is no instance.
  UIHooks::loggedInToCurrentSession = [] { return instance() && instance()->loggedInToCurrentSession; };
}

void BackendManager::OnEnable() {
  // The manager reacts to its own event, so LoginAsGuest only has to raise it. The error is
  // ignored here because LoginAsGuest passes it to OnBackendError itself.
  ownLoginReaction_ = onLoginEvent.Subscribe(
      [this](bool success, LoginType type, bool newAccount, const std::optional<BackendError>&) {
        OnLoginEvent(success, type, newAccount);
      });
}

void BackendManager::OnDisable() {
  ownLoginReaction_.Reset();
}

void BackendManager::OnDestroy() {
  // The hooks are static and belong to the instance that was kept; a duplicate clearing them on
  // its way out would cut that one off.
  if (IsDuplicate()) return;
  *alive_ = false;
  PlayerProfile::context = ruvo::ProfileContext{};
  ruvo::Currency::backendRequest = nullptr;
  UIHooks::loggedInToCurrentSession = nullptr;
  loadAchievements = nullptr;
  countAchievementStep = nullptr;
}

// The profile decides what is backend-tracked; these hooks are how its writes reach the backend.
void BackendManager::InstallProfileHooks() {
  auto& context = PlayerProfile::context;
  // Read once, when the hooks are installed; a skin chosen later does not change it by itself.
  context.skinIsOnline =
      GameSkinData::gameSkin().currentGameData().gameMode == static_cast<int>(GameMode::Online);
  context.connected = [] { return Game::isConnectedToInternet(); };
  context.backendManagerPresent = true;
  // A copied value, unlike `connected`, which is asked at each use. OnLoginEvent and Logout
  // therefore set it together with the manager's own flag.
  context.loggedInThisRun = loggedInToCurrentSession;
  context.writePlayerData = [alive = std::weak_ptr<bool>(alive_)](const std::string& key,
                                                                  const std::string& value) {
    // Profile writes go out as private player data and through the same queue as direct calls of
    // UpdateUserData.
    if (alive.lock() && instance()) instance()->UpdateUserData(key, value, true);
  };
  ruvo::Currency::backendRequest = [alive = std::weak_ptr<bool>(alive_)](int amount, bool add) {
    BackendManager* self = alive.lock() ? instance() : nullptr;
    // The amount is a size without a sign and `add` gives the direction: spending 50 coins arrives
    // as (50, false). A negative amount is dropped, since it would reverse the direction.
    if (!self || !self->CanCallBackend() || amount < 0) return;
    // Fire and forget: the client resends a lost answer with its idempotency key; a refusal (say, below
    // zero on the backend) leaves the local balance until the next login brings the backend's.
    auto logRefusal = [add, amount](const BackendResult& result) {
      if (!result.ok)
        ruvo::engine::log::Warn("backend: {} of {} coins refused ({})", add ? "addition" : "subtraction",
                                amount, result.error.errorMessage);
    };
    if (add)
      self->client()->AddCurrency(Game::CURRENCY_COINS, amount, logRefusal);
    else
      self->client()->SubtractCurrency(Game::CURRENCY_COINS, amount, logRefusal);
  };
}

void BackendManager::InstallAchievements() {
  auto* handler = GetGameObject().GetComponent<AchievementsHandler>();
  // A handler already on the game object is reused, so that two of them never keep separate
  // progress.
  if (!handler) handler = GetGameObject().AddComponent<AchievementsHandler>();
  achievements_ = handler->HandleAs<AchievementsHandler>();
  // The hooks capture nothing and find the manager and its handler when called; if either is
  // absent the call has no effect.
  loadAchievements = [](const std::string& json) {
    if (auto* self = instance(); self && self->achievements())
      self->achievements()->LoadAchievementsData(json);
  };
  countAchievementStep = [](const std::string& id, int steps) {
    if (auto* self = instance(); self && self->achievements())
      self->achievements()->IncrementAchievement(id, steps);
  };
}

AchievementsHandler* BackendManager::achievements() const {
  return achievements_.Get();
}

// Without `afterRecord` the call is sent at once. With it, the call takes a place in that record's
// write queue, so it also holds back later writes of the record until it is answered.
void BackendManager::CallBackend(const std::string& operation, const nlohmann::json& body,
                                 std::function<void(const BackendResult&)> done,
                                 const std::string& afterRecord) {
  if (!CanCallBackend()) return;
  auto send = [this, operation, body, done = std::move(done)](std::function<void()> finished) mutable {
    // The client is looked up again because a queued call may run much later than the check above.
    // `finished` must still be called, or the record's queue would stop here.
    if (!client()) return finished();
    client()->Call(operation, body,
                   [alive = std::weak_ptr<bool>(alive_), done = std::move(done),
                    finished = std::move(finished)](const BackendResult& r) {
                     if (!alive.lock()) return;
                     // The caller hears the answer before the queue moves on, so a write it makes
                     // for the same record lines up behind those already waiting.
                     if (done) done(r);
                     finished();
                   });
  };
  if (afterRecord.empty()) return send([] {});
  // The prefix keeps player data keys apart from the other records: a key called "displayName"
  // queues as "data:displayName", not with the display name's own writes.
  Serialize("data:" + afterRecord, std::move(send));
}

ruvo::backendsvc::BackendClient* BackendManager::client() const {
  return services ? services->Backend() : nullptr;
}

bool BackendManager::CanCallBackend() const {
  // The login flag is tested on its own because Logout clears it while the services, and so
  // possibly the client, remain.
  return loggedInToCurrentSession && client() && Game::isConnectedToInternet();
}

// Title data is remote text, so each step is checked: a missing entry, text that does not parse, a
// value that is not an object or a message that is not a string all give the empty string.
std::string BackendManager::remoteShareMessage() const {
  auto found = completeTitleData.find(Game::TD_APP_SHARE_URLS);
  if (found == completeTitleData.end()) return {};
  auto parsed = ruvo::engine::ParseJson(found->second);
  if (!parsed || !parsed->is_object()) return {};
  auto message = parsed->find("message");
  return message != parsed->end() && message->is_string() ? message->get<std::string>() : std::string();
}

std::string BackendManager::shareUrlAvailablePlatformsMessage() const {
  std::string remote = remoteShareMessage();
  // A remote message that is present but empty also falls back to the stored copy.
  return remote.empty() ? PlayerPreference::shareUrlAvailablePlatformsMessage() : remote;
}

// ---- login ----

void BackendManager::Login(LoginType type) {
  if (!Game::isConnectedToInternet()) {
    DialogBox::Show(Game::GetLocTxt(ruvo::LKeys::NONET), Game::GetLocTxt(ruvo::LKeys::CHECKCONNECTION),
                    Game::GetLocTxt(ruvo::LKeys::OK), [this](bool, bool) { GetEngine().Quit(); });
    return;
  }
  // LoginType::None starts nothing and raises no event.
  if (type == LoginType::Guest) LoginAsGuest();
}

void BackendManager::LoginAsGuest() {
  onLoginStatusEvent.Raise(Game::GetLocTxt(ruvo::LKeys::LOGGINGIN));
  if (!services) {
    // Missing services are reported in the same form as a failed request, so listeners need no
    // separate case.
    BackendError error{0, static_cast<int>(BackendErrorCode::kNoConnection), "NoConnection",
                       "no online services", 0};
    // The event comes first so that the session flags are already false when OnBackendError lets
    // the menu continue on cached data.
    onLoginEvent.Raise(false, LoginType::None, false, error);
    OnBackendError(error);
    return;
  }
  services->LogIn([alive = std::weak_ptr<bool>(alive_), this](const BackendResult& result) {
    if (!alive.lock()) return;
    if (!result.ok) {
      onLoginEvent.Raise(false, LoginType::None, false, result.error);
      OnBackendError(result.error);
      return;
    }
    // A missing or non-boolean field counts as an existing account, so the name and avatar on the
    // backend are not overwritten on doubtful grounds.
    const bool created = result.data.contains("newlyCreated") && result.data["newlyCreated"].is_boolean() &&
                         result.data["newlyCreated"].get<bool>();
    if (const std::string id = services->PlayerId(); !id.empty()) PlayerProfile::setBackendID(id);
    PlayerPreference::setLoginType(LoginTypeName(LoginType::Guest));
    // Raised before the writes below: OnLoginEvent runs inside this call and sets
    // loggedInToCurrentSession. Without that, CanCallBackend would be false and the new account's
    // name and avatar would be refused as unsent.
    onLoginEvent.Raise(true, LoginType::Guest, created, std::nullopt);
    if (created) {
      // A new account takes the name and the avatar the player chose on this device.
      UpdateUserTitleDisplayName(PlayerProfile::playerName());
      // -1 means no avatar has been chosen. Index 3 is sent as the text "3".
      if (PlayerProfile::guestAvatarIndex() != -1)
        UpdateUserAvatarURL(std::to_string(PlayerProfile::guestAvatarIndex()));
    }
    const auto payload = result.data.find("payload");
    // An answer without a payload is processed as an empty object, so start-up still runs through
    // the same steps.
    ProcessPlayerDataPayLoad(payload != result.data.end() ? *payload : nlohmann::json::object());
  });
}

void BackendManager::OnLoginEvent(bool success, LoginType type, bool newAccount) {
  // Set on failure too, so a failed login ends a session that an earlier one had opened.
  loggedInToCurrentSession = success;
  PlayerProfile::context.loggedInThisRun = success;
  if (!success) return;
  loginType = type;
  PlayerPreference::setLoginType(LoginTypeName(type));
  PlayerPreference::setIsLoggedIn(true);
  // Written now, not at the next save: a game that ends without quitting (killed, crashed, power lost)
  // would otherwise ask the player to register again at its next start.
  PlayerPreference::save();
  isNewAccount = newAccount;
  onLoginStatusEvent.Raise(Game::GetLocTxt(ruvo::LKeys::FETCHINGUSERDATA));
}

void BackendManager::OnBackendError(const BackendError& error) {
  ruvo::engine::log::Warn("backend: login failed ({} {})", error.code, error.errorMessage);
  // A returning player has a cached profile to play on, so no dialog is shown; false tells the
  // menu to go on without the backend.
  if (PlayerPreference::isLoggedIn()) {
    onBackendSetupCompleteEvent.Raise(false);
    return;
  }
  // On a first login only an unavailable service gets the dialog below; other errors end here,
  // after the log line and the onLoginEvent that LoginAsGuest raised.
  if (error.code != static_cast<int>(BackendErrorCode::kServiceUnavailable)) return;
  if (DialogBox::showingLoadingScreen()) DialogBox::HideLoadingScreen();
  DialogBox::Show(Game::GetLocTxt(ruvo::LKeys::ALERT), Game::GetLocTxt(ruvo::LKeys::CONNECTFAILED),
                  Game::GetLocTxt(ruvo::LKeys::OK), [this](bool, bool) {
                    // The connection is tested when the dialog closes, not when the login failed,
                    // as it may have changed while the dialog was open.
                    if (!Game::isConnectedToInternet()) return GetEngine().Quit();
                    if (showLoginScreen) showLoginScreen();
                  });
}

void BackendManager::Logout() {
  loggedInToCurrentSession = false;
  PlayerProfile::context.loggedInThisRun = false;
  // With this cleared, OnBackendError treats a later failure as that of a first login and no
  // longer continues on the cached profile.
  PlayerPreference::setIsLoggedIn(false);
  PlayerProfile::setGuestAvatarIndex(-1);
  if (services) services->ForgetLogin();
}

// ---- player data and profile ----

namespace {
// A write that is not sent (offline, or no login in this run) tells its caller so, with the client's own
// "not logged in" error; nothing was changed anywhere.
void RefuseUnsent(const BackendManager::WriteDone& done) {
  if (done)
    done(false, BackendError{0, static_cast<int>(BackendErrorCode::kNotLoggedIn), "NotLoggedIn",
                             "offline or not logged in", 0});
}
}  // namespace

// The front of a record's queue is the running write and the rest wait. A size of 1 after the push
// means nothing was running, so this write starts now; at 2 or more, the completion of the one
// before starts it.
void BackendManager::Serialize(const std::string& record, SerialWrite write) {
  auto& queue = serialWrites_[record];
  queue.push_back(std::move(write));
  if (queue.size() == 1) RunSerial(record);
}

void BackendManager::RunSerial(const std::string& record) {
  // Taken out of its place first: the write may finish at once, and the place is what marks it running.
  SerialWrite write = std::move(serialWrites_[record].front());
  // The write receives its completion callback and must call it exactly once: each call removes
  // the front entry, so a second one would drop a write that has not been answered.
  write([this, record, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    auto& queue = serialWrites_[record];
    queue.pop_front();
    // Empty queues are erased, not kept, because hasUnansweredWrites() only looks at whether the
    // map has entries.
    if (queue.empty())
      serialWrites_.erase(record);
    else
      RunSerial(record);
  });
}

void BackendManager::UpdateUserData(const std::string& key, const std::string& value, bool isPrivateUserData,
                                    WriteDone done) {
  if (!CanCallBackend()) return RefuseUnsent(done);
  Serialize("data:" + key, [this, key, value, isPrivateUserData,
                            done = std::move(done)](auto finished) mutable {
    // Retries happen inside this one turn. If "a" fails while "b" waits for the same key, "a" is
    // repeated or given up before "b" is sent, so an old value cannot land on top of a newer one.
    SendPlayerData(key, value, isPrivateUserData, kPlayerDataRetries, std::move(done), std::move(finished));
  });
}

// Each failure sent again while the device is online, at most kPlayerDataRetries times; offline it is
// dropped (the device copy holds the value, and the next login's payload is what the backend kept).
void BackendManager::SendPlayerData(std::string key, std::string value, bool isPrivate, int retriesLeft,
                                    WriteDone done, std::function<void()> finished) {
  if (!client()) return finished();
  // The client's flag says whether the data is public, hence the negation.
  client()->UpdatePlayerData(
      {{key, value}}, !isPrivate,
      [alive = std::weak_ptr<bool>(alive_), this, key, value, isPrivate, retriesLeft, done = std::move(done),
       finished = std::move(finished)](const BackendResult& result) mutable {
        if (!alive.lock()) return;
        if (result.ok) {
          // The local copy changes only after the backend accepted the value, so it mirrors what
          // the backend holds and not what was attempted.
          completeUserData[key] = {value, isPrivate};
          if (done) done(true, std::nullopt);
          return finished();
        }
        ruvo::engine::log::Warn("backend: player data \"{}\" not written ({})", key,
                                result.error.errorMessage);
        // `finished` is passed on uncalled, which keeps the queue waiting. Starting with 5 retries
        // left, a value is sent at most 6 times: the send with 0 left reports its failure.
        if (Game::isConnectedToInternet() && retriesLeft > 0)
          return SendPlayerData(std::move(key), std::move(value), isPrivate, retriesLeft - 1, std::move(done),
                                std::move(finished));
        if (done) done(false, result.error);
        finished();
      });
}

std::optional<PlayerDataRecord> BackendManager::GetLocalPlayerTitleDataValue(const std::string& key) const {
  auto found = completeUserData.find(key);
  if (found == completeUserData.end()) return std::nullopt;
  return found->second;
}

// Answers from the local copy before returning, with no request, so it also works offline.
void BackendManager::GetLocalPlayerTitleData(
    const std::string& key, const std::function<void(bool found, const std::string& value)>& done) const {
  if (!done) return;
  if (auto record = GetLocalPlayerTitleDataValue(key)) return done(true, record->value);
  done(false, "");
}

void BackendManager::GetPlayerTitleData(const std::string& backendId, const std::string& key,
                                        std::function<void(bool found, const std::string& value)> done) {
  if (!CanCallBackend()) return;
  client()->GetPlayerData(
      backendId, {key},
      [alive = std::weak_ptr<bool>(alive_), key, done = std::move(done)](const BackendResult& r) {
        if (!alive.lock() || !done) return;
        // The answer's data is searched only on success; on failure the end iterator stands in,
        // and the next line tests r.ok before using it.
        const auto data = r.ok ? r.data.find("data") : r.data.end();
        if (!r.ok || data == r.data.end() || !data->is_object() || data->empty()) return done(false, "");
        const auto record = data->find(key);
        // The answer holds an object per key, with the text under "value". A record of another
        // shape is reported as not found.
        if (record != data->end() && record->is_object() && record->contains("value") &&
            (*record)["value"].is_string())
          return done(true, (*record)["value"].get<std::string>());
        done(false, "");
      });
}

void BackendManager::GetPlayerAccountInfo(const std::string& backendId,
                                          std::function<void(bool found, const AccountInfo& info)> done) {
  if (!CanCallBackend()) return;
  client()->GetAccountInfo(
      backendId, [alive = std::weak_ptr<bool>(alive_), done = std::move(done)](const BackendResult& r) {
        if (!alive.lock() || !done) return;
        const auto info = r.ok ? r.data.find("accountInfo") : r.data.end();
        if (!r.ok || info == r.data.end() || !info->is_object()) return done(false, AccountInfo{});
        // A field that is absent or not a string becomes empty text; the account still counts as
        // found.
        auto text = [&](const char* field) {
          auto it = info->find(field);
          return it != info->end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        done(true, AccountInfo{text("playerId"), text("displayName"), text("avatarUrl")});
      });
}

void BackendManager::UpdateUserTitleDisplayName(const std::string& name, WriteDone done) {
  if (!CanCallBackend()) return RefuseUnsent(done);
  Serialize("displayName", [this, name, done = std::move(done)](auto finished) mutable {
    if (!client()) return finished();
    client()->UpdateDisplayName(
        name, [alive = std::weak_ptr<bool>(alive_), this, name, done = std::move(done),
               finished = std::move(finished)](const BackendResult& r) {
          if (!alive.lock()) return;
          if (r.ok) {
            // The name in the answer wins over the one sent, so the profile shows what the backend
            // stored. The sent name is used only when the answer carries none.
            const std::string stored = r.data.contains("displayName") && r.data["displayName"].is_string()
                                           ? r.data["displayName"].get<std::string>()
                                           : name;
            PlayerProfile::setPlayerName(stored);
            if (userAccountInfo) userAccountInfo->displayName = stored;
          } else {
            ruvo::engine::log::Warn("backend: display name refused ({})", r.error.errorMessage);
          }
          // Called for success and refusal alike, after the profile is updated, so the caller can
          // already read the new name.
          if (done) done(r.ok, r.ok ? std::nullopt : std::optional<BackendError>(r.error));
          finished();
        });
  });
}

void BackendManager::UpdateUserAvatarURL(const std::string& url, WriteDone done) {
  if (!CanCallBackend()) return RefuseUnsent(done);
  Serialize("avatarUrl", [this, url, done = std::move(done)](auto finished) mutable {
    if (!client()) return finished();
    client()->UpdateAvatarUrl(url, [alive = std::weak_ptr<bool>(alive_), this, url, done = std::move(done),
                                    finished = std::move(finished)](const BackendResult& r) {
      if (!alive.lock()) return;
      // Only the account info of this run is updated, and only if the login brought one; the
      // profile's own avatar index is not touched here.
      if (r.ok && userAccountInfo) userAccountInfo->avatarUrl = url;
      if (done) done(r.ok, r.ok ? std::nullopt : std::optional<BackendError>(r.error));
      finished();
    });
  });
}

std::string BackendManager::GetLocalUserAvatarURL() const {
  return userAccountInfo ? userAccountInfo->avatarUrl : std::string();
}

void BackendManager::FetchTitleNews(
    std::function<void(bool success, const std::string& title, const std::string& body)> done) {
  if (!CanCallBackend()) return;
  client()->GetTitleNews(
      1, [alive = std::weak_ptr<bool>(alive_), done = std::move(done)](const BackendResult& r) {
        if (!alive.lock() || !done) return;
        const auto news = r.ok ? r.data.find("news") : r.data.end();
        // One news item is requested and the first is used. No news at all is reported as a
        // failure with empty texts, just like a failed request.
        if (!r.ok || news == r.data.end() || !news->is_array() || news->empty() || !(*news)[0].is_object())
          return done(false, "", "");
        const auto& item = (*news)[0];
        auto text = [&](const char* field) {
          auto it = item.find(field);
          return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        done(true, text("title"), text("body"));
      });
}

}  // namespace ZelkUiFramework
