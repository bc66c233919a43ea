/*
 * Connects the menu's MenuBackend interface to the running BackendManager. Calls look the manager
 * up each time, so it may appear after this object was built; without one, login, reads, the
 * display name and logout fall back to the offline answers of the base class. Results travel back
 * through callbacks or through the manager's events, which the constructor raises again in the
 * menu's own types. The wheel calls share one helper that sends the request and turns the JSON
 * reply into a WheelAnswer. UseBackendManagerForMenu must run for the menu to use any of this.
 */
#include "frontend/menu_backend_manager.h"

#include <algorithm>

#include "backend/backend_manager.h"
#include "backend/player_preference.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"

namespace ruvo {

using ZelkUiFramework::LoginType;

// The events belong to the class and not to an instance, so subscribing works before a manager
// exists. The lambdas capture this, so the object must outlive its subscriptions.
BackendManagerMenuBackend::BackendManagerMenuBackend() {
  login_ =
      BackendManager::onLoginEvent.Subscribe([this](bool success, LoginType type, bool newAccount,
                                                    const std::optional<ZelkUiFramework::BackendError>& e) {
        // Listeners get the login type as a name and the error as text; with no error the text is
        // empty.
        onLoginEvent.Raise(success, ZelkUiFramework::LoginTypeName(type), newAccount,
                           e ? e->error : std::string());
      });
  setup_ = BackendManager::onBackendSetupCompleteEvent.Subscribe(
      [this](bool success) { onBackendSetupCompleteEvent.Raise(success); });
  status_ = BackendManager::onLoginStatusEvent.Subscribe(
      [this](const std::string& status) { onLoginStatusEvent.Raise(status); });
}

void BackendManagerMenuBackend::Login(const std::string& loginType) {
  if (auto* manager = BackendManager::instance()) {
    const LoginType type = ZelkUiFramework::LoginTypeFromName(loginType);
    // A name that maps to None is logged in as Guest, so the manager is never handed None from
    // here.
    return manager->Login(type == LoginType::None ? LoginType::Guest : type);
  }
  // The qualified call runs the base version; an unqualified one would call this override again
  // without end.
  MenuBackend::Login(loginType);
}

bool BackendManagerMenuBackend::loggedInToCurrentSession() const {
  auto* manager = BackendManager::instance();
  // Without a manager there is no session, so the answer is false.
  return manager && manager->loggedInToCurrentSession;
}

bool BackendManagerMenuBackend::isNewAccount() const {
  auto* manager = BackendManager::instance();
  return manager && manager->isNewAccount;
}

void BackendManagerMenuBackend::GetLocalPlayerTitleData(const std::string& key, DataCallback callback) {
  if (auto* manager = BackendManager::instance()) return manager->GetLocalPlayerTitleData(key, callback);
  MenuBackend::GetLocalPlayerTitleData(key, std::move(callback));
}

void BackendManagerMenuBackend::UpdateUserData(const std::string& key, const std::string& value,
                                               bool isPrivate) {
  // Without a manager the write is dropped, just as the base version stores nothing.
  if (auto* manager = BackendManager::instance()) manager->UpdateUserData(key, value, isPrivate);
}

int BackendManagerMenuBackend::interstitialLaunchFrequncy() const {
  auto* manager = BackendManager::instance();
  // The base value without a manager is 1.
  return manager ? manager->interstitialLaunchFrequncy : MenuBackend::interstitialLaunchFrequncy();
}

std::string BackendManagerMenuBackend::accountID() const {
  auto* manager = BackendManager::instance();
  // The account info may be absent, or present with an empty id; both cases use the id stored on
  // the device.
  if (manager && manager->userAccountInfo && !manager->userAccountInfo->playerId.empty())
    return manager->userAccountInfo->playerId;
  return MenuBackend::accountID();
}

void BackendManagerMenuBackend::UpdateUserTitleDisplayName(const std::string& name, WriteDone done) {
  auto* manager = BackendManager::instance();
  // Offline the name is stored on the device at once and done hears (true, false).
  if (!manager) return MenuBackend::UpdateUserTitleDisplayName(name, std::move(done));
  // The manager makes the stored name the profile's only once the backend took it.
  manager->UpdateUserTitleDisplayName(
      name, [done = std::move(done)](bool ok, const std::optional<ZelkUiFramework::BackendError>& error) {
        if (!done) return;
        // Only kInvalidParams means the name itself was turned down. A failure with another code,
        // or with no error attached, reports refused as false, so the caller can tell a bad name
        // from a failed connection.
        const bool refused =
            !ok && error && error->code == int(ruvo::backendsvc::BackendErrorCode::kInvalidParams);
        done(ok, refused);
      });
}

void BackendManagerMenuBackend::UpdateUserAvatarURL(const std::string& url) {
  if (auto* manager = BackendManager::instance()) manager->UpdateUserAvatarURL(url);
}

void BackendManagerMenuBackend::FetchTitleNews(NewsCallback done) {
  auto* manager = BackendManager::instance();
  // Without a session the manager sends nothing and would never answer: say "no news" at once.
  if (!manager || !manager->CanCallBackend()) return MenuBackend::FetchTitleNews(std::move(done));
  manager->FetchTitleNews(std::move(done));
}

void BackendManagerMenuBackend::GetLocalPlayerProfileImage(SpriteCallback done) {
  auto* manager = BackendManager::instance();
  // For logins other than Guest the base version answers at once from the skin's guest avatars.
  if (!manager || manager->loginType != LoginType::Guest)
    return MenuBackend::GetLocalPlayerProfileImage(std::move(done));
  manager->GetLocalPlayerProfileImage([done = std::move(done)](const std::optional<std::string>& sprite) {
    // No sprite becomes an empty string, which the interface defines as "no picture".
    if (done) done(sprite.value_or(std::string()));
  });
}

void BackendManagerMenuBackend::Logout() {
  if (auto* manager = BackendManager::instance()) {
    manager->Logout();
    // The save happens here for the manager's path; the base Logout below does its own.
    return PlayerPreference::save();
  }
  MenuBackend::Logout();
}

std::string BackendManagerMenuBackend::gameRedirectConfig() const {
  auto* manager = BackendManager::instance();
  // An empty string means there is no configuration, the same answer as the base class gives.
  return manager ? manager->gameRedirectConfig : std::string();
}

std::string BackendManagerMenuBackend::crossPromotionData() const {
  auto* manager = BackendManager::instance();
  return manager ? manager->crossPromotionDataJSON : std::string();
}

std::string BackendManagerMenuBackend::shareMessage() const {
  auto* manager = BackendManager::instance();
  return manager ? manager->remoteShareMessage() : std::string();
}

void BackendManagerMenuBackend::DownloadPromotionPicture(const std::string& url, BytesDone done) {
  auto* manager = BackendManager::instance();
  if (!manager) return MenuBackend::DownloadPromotionPicture(url, std::move(done));
  manager->DownloadPromotionPicture(url, std::move(done));
}

namespace {

// Turns a reply into the menu's answer. Keys that are absent take the defaults given here, so one
// function serves both wheel/get and wheel/spin: a reply without a draw keeps sector at -1.
MenuBackend::WheelAnswer WheelAnswerOf(const ruvo::backendsvc::BackendResult& r) {
  MenuBackend::WheelAnswer a;
  // A successful reply whose data is not an object counts as failed, because the value() lookups
  // below throw on other JSON types.
  a.ok = r.ok && r.data.is_object();
  if (!a.ok) {
    a.errorCode = r.error.code;
    a.retryAfterSeconds = r.error.retryAfterSeconds;
    return a;
  }
  const auto& d = r.data;
  // An entry that is not an object, or has no value, still adds a 0, so positions match the wheel.
  // [{"value":50}, null, {"value":200}] becomes 50, 0, 200.
  if (auto it = d.find("sectors"); it != d.end() && it->is_array())
    for (const auto& s : *it)
      a.sectorValues.push_back(s.is_object() ? s.value("value", 0) : 0);
  a.price = d.value("price", 0);
  a.sector = d.value("sector", -1);
  a.prizePaid = d.value("prizePaid", 0);
  a.balance = d.value("balance", 0);
  // With a next free spin at 90000 and a server time of 60000 the wait below is 30000 ms; a time
  // already past gives 0 instead of a negative wait.
  a.nextFreeSpinServerMs = d.value("nextFreeSpinMs", int64_t{0});
  // The wait is measured on the server's own clock: the device's may be set to anything.
  a.msToFreeSpin = std::max<int64_t>(0, a.nextFreeSpinServerMs - d.value("serverTimeMs", int64_t{0}));
  // Depends on the "free" key being present, not on its value; without that key pricePaid stays 0.
  if (d.contains("free")) a.pricePaid = d.value("price", 0);
  return a;
}

// Common path of the three wheel calls. An empty done is allowed and the reply is then discarded.
void CallWheel(const std::string& operation, const nlohmann::json& body, MenuBackend::WheelDone done) {
  auto* manager = BackendManager::instance();
  if (!manager || !manager->CanCallBackend()) {
    // The default answer has ok false and errorCode 0, so a call that was never sent carries no
    // backend code.
    if (done) done({});
    return;
  }
  manager->CallBackend(operation, body, [done = std::move(done)](const ruvo::backendsvc::BackendResult& r) {
    if (done) done(WheelAnswerOf(r));
  });
}

}  // namespace

void BackendManagerMenuBackend::GetWheel(WheelDone done) {
  CallWheel("wheel/get", nlohmann::json::object(), std::move(done));
}

void BackendManagerMenuBackend::SpinWheel(bool free, WheelDone done) {
  // The nested braces build the JSON object {"free": true} or {"free": false}.
  CallWheel("wheel/spin", {{"free", free}}, std::move(done));
}

void BackendManagerMenuBackend::SpinWheelWithVideo(const std::string& viewId, WheelDone done) {
  // Uses the same operation as SpinWheel; the body's viewId in place of free tells the two apart.
  CallWheel("wheel/spin", {{"viewId", viewId}}, std::move(done));
}

// Returns false and leaves the current menu backend alone when no services are set. Otherwise it
// makes sure a manager exists and installs the adapter.
bool UseBackendManagerForMenu(engine::Scene& persistent) {
  if (!BackendManager::services) return false;
  // Created only when there is none, so calling this again does not add a second manager.
  if (!BackendManager::instance()) persistent.CreateObject("BackendManager")->AddComponent<BackendManager>();
  // Install keeps a bare pointer, so the object must live on after this call. Being static it is
  // also built once, so repeated calls do not subscribe to the events twice.
  static BackendManagerMenuBackend backend;
  MenuBackend::Install(&backend);
  return true;
}

}  // namespace ruvo
