#include "frontend/menu_backend.h"

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "ui/game_skins.h"

namespace ruvo {

namespace {
MenuBackend* installed = nullptr;
}

MenuBackend& MenuBackend::Current() {
  static MenuBackend offline;
  return installed ? *installed : offline;
}

void MenuBackend::Install(MenuBackend* backend) {
  installed = backend;
}

void MenuBackend::Login(const std::string& loginType) {
  // Without the services the guest is registered on this device only: the next start logs in the same
  // way, no session with the services exists (online play stays closed), and the setup ends
  // unsuccessfully, so the menu goes on to the main menu, where offline play works.
  newAccount_ = !PlayerPreference::isLoggedIn();
  PlayerPreference::setIsLoggedIn(true);
  PlayerPreference::setLoginType(loginType);
  PlayerPreference::save();
  onLoginEvent.Raise(true, loginType, newAccount_, "");
  onBackendSetupCompleteEvent.Raise(false);
}

void MenuBackend::GetLocalPlayerTitleData(const std::string&, DataCallback callback) {
  if (callback) callback(false, {});
}

void MenuBackend::UpdateUserData(const std::string&, const std::string&, bool) {}

std::string MenuBackend::accountID() const {
  return PlayerProfile::backendID();
}

void MenuBackend::UpdateUserTitleDisplayName(const std::string& name, WriteDone done) {
  PlayerProfile::setPlayerName(name);
  if (done) done(true, false);
}

void MenuBackend::UpdateUserAvatarURL(const std::string&) {}

void MenuBackend::FetchTitleNews(NewsCallback done) {
  if (done) done(false, {}, {});
}

void MenuBackend::DownloadPromotionPicture(const std::string&, BytesDone done) {
  if (done) done(false, nullptr);
}

void MenuBackend::GetLocalPlayerProfileImage(SpriteCallback done) {
  if (!done) return;
  const auto& avatars = ZelkUiFramework::GameSkinData::gameSkin().currentGameData().guestAvatars;
  const int index = PlayerProfile::guestAvatarIndex();
  done(index >= 0 && index < int(avatars.size()) ? avatars[size_t(index)] : std::string());
}

void MenuBackend::GetWheel(WheelDone done) {
  if (done) done({});
}

void MenuBackend::SpinWheel(bool, WheelDone done) {
  if (done) done({});
}

void MenuBackend::SpinWheelWithVideo(const std::string&, WheelDone done) {
  if (done) done({});
}

void MenuBackend::Logout() {
  PlayerPreference::setIsLoggedIn(false);
  PlayerProfile::setGuestAvatarIndex(-1);
  PlayerPreference::save();
}

}  // namespace ruvo
