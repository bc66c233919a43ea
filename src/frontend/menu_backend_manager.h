// The main menu's backend answered by the game's BackendManager: the login, the session, the new-account
// flag, the player data, the launch frequency, and the manager's events passed on to the menu.
#pragma once

#include "frontend/menu_backend.h"

namespace ruvo {

class BackendManagerMenuBackend : public MenuBackend {
 public:
  BackendManagerMenuBackend();

  void Login(const std::string& loginType) override;
  bool loggedInToCurrentSession() const override;
  bool isNewAccount() const override;
  void GetLocalPlayerTitleData(const std::string& key, DataCallback callback) override;
  void UpdateUserData(const std::string& key, const std::string& value, bool isPrivate) override;
  int interstitialLaunchFrequncy() const override;
  std::string accountID() const override;
  void UpdateUserTitleDisplayName(const std::string& name, WriteDone done) override;
  void UpdateUserAvatarURL(const std::string& url) override;
  void FetchTitleNews(NewsCallback done) override;
  void GetLocalPlayerProfileImage(SpriteCallback done) override;
  void Logout() override;
  void GetWheel(WheelDone done) override;
  void SpinWheel(bool free, WheelDone done) override;
  void SpinWheelWithVideo(const std::string& viewId, WheelDone done) override;
  std::string gameRedirectConfig() const override;
  std::string crossPromotionData() const override;
  std::string shareMessage() const override;
  void DownloadPromotionPicture(const std::string& url, BytesDone done) override;

  // The splash's status line while the manager logs in (already localised).
  engine::Event<const std::string&> onLoginStatusEvent;

 private:
  engine::Subscription login_, setup_, status_;
};

// Creates the backend manager in the persistent scene when the application has given it the online
// services and none exists yet, and installs it as the menu's backend. Without the services the menu
// keeps the offline answers. Returns whether the manager serves the menu.
bool UseBackendManagerForMenu(engine::Scene& persistent);

}  // namespace ruvo
