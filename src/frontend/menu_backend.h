// What the main menu asks of the game backend: the login, whether it succeeded in this run, the guest's
// name, two statistics, the launch frequency of the start-of-run advertisement, and the profile window's
// calls (the account id, the display name and avatar, the player's picture, news, logging out). The backend
// manager installs its own answers with Install; until one is installed the menu runs on the offline answers:
// a login registers the guest on this device only (stored isLoggedIn and loginType) and ends at once as
// a setup without the services, no session with the services exists, reads fail. That is the path of a
// device without the services.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/event.h"

namespace ruvo {

class MenuBackend {
 public:
  using DataCallback = std::function<void(bool ok, const std::string& value)>;

  virtual ~MenuBackend() = default;

  // Starts a login of `loginType` (a LoginType member name such as "Guest"); the end of the setup that
  // follows is raised on onBackendSetupCompleteEvent, the login's own outcome on onLoginEvent.
  virtual void Login(const std::string& loginType);
  virtual bool loggedInToCurrentSession() const { return false; }
  // Whether the login of this run created the account.
  virtual bool isNewAccount() const { return newAccount_; }
  virtual void setGuestname(const std::string& name) { guestname_ = name; }
  virtual const std::string& guestname() const { return guestname_; }
  // Reads one record of the player's data (`GetLocalPlayerTitleData`).
  virtual void GetLocalPlayerTitleData(const std::string& key, DataCallback callback);
  // Writes one record of the player's data; `isPrivate` keeps it from other players.
  virtual void UpdateUserData(const std::string& key, const std::string& value, bool isPrivate);
  // Every how many launches the start-of-run advertisement may show (0 never), from the remote settings.
  virtual int interstitialLaunchFrequncy() const { return 1; }

  // The profile window's calls. `WriteDone` hears whether the backend stored the value; `refused` is
  // true when the backend answered that the value itself is not acceptable (a name it does not take),
  // false for a failure on the way (no session, no answer).
  using WriteDone = std::function<void(bool ok, bool refused)>;
  using NewsCallback = std::function<void(bool ok, const std::string& title, const std::string& body)>;
  using SpriteCallback = std::function<void(const std::string& sprite)>;  // empty: no picture
  // The player's backend account id (the device's copy without a session).
  virtual std::string accountID() const;
  // Offline: the name is the device's at once.
  virtual void UpdateUserTitleDisplayName(const std::string& name, WriteDone done);
  // The game keeps the avatar index there, as decimal text. Offline: nothing to store.
  virtual void UpdateUserAvatarURL(const std::string& url);
  // The newest title news. Offline: no news.
  virtual void FetchTitleNews(NewsCallback done);
  // The picture of the player's avatar (a sprite name of the skin), when there is one.
  virtual void GetLocalPlayerProfileImage(SpriteCallback done);
  // The reward wheel, which the server runs: `GetWheel` its sectors, price and the time left to the free
  // spin; `SpinWheel` one spin, whose sector and payment the server decides; `SpinWheelWithVideo` the free
  // spin a watched reward video stands for, naming the server's view of it. Offline: fails at once.
  struct WheelAnswer {
    bool ok = false;
    int errorCode = 0;              // the backend's code when not ok (1224: the free spin is not due)
    int retryAfterSeconds = 0;      // with 1221: the seconds the server still counts the video running
    std::vector<int> sectorValues;  // GetWheel: coins of each sector, in wheel order
    int price = 0;                  // of a paid spin
    int64_t msToFreeSpin = 0;       // by the server's clock, at its answer
    int sector = -1;                // SpinWheel: the server's draw
    int prizePaid = 0, pricePaid = 0, balance = 0;
    int64_t nextFreeSpinServerMs = 0;  // the server's time of the next free spin
  };
  using WheelDone = std::function<void(const WheelAnswer&)>;
  virtual void GetWheel(WheelDone done);
  virtual void SpinWheel(bool free, WheelDone done);
  virtual void SpinWheelWithVideo(const std::string& viewId, WheelDone done);

  // The retention features' remote texts as this run's login brought them (empty without one): the
  // redirect configuration "gameredirectconfig_v2020", the cross-promotion "crosspromotiondata_v2020",
  // and the "message" of "shareurl_v2020" (empty when the backend sent none; the stored copy is
  // PlayerPreference's).
  virtual std::string gameRedirectConfig() const { return {}; }
  virtual std::string crossPromotionData() const { return {}; }
  virtual std::string shareMessage() const { return {}; }
  // The cross-promotion's banner picture, fetched from the game server only. Offline: fails at once.
  using BytesDone = std::function<void(bool ok, std::shared_ptr<const std::string> bytes)>;
  virtual void DownloadPromotionPicture(const std::string& url, BytesDone done);

  // Ends the login: the next start asks again for name and avatar (stored isLoggedIn false, avatar -1).
  virtual void Logout();

  engine::Event<bool> onBackendSetupCompleteEvent;
  // success, login type, new account, error text.
  engine::Event<bool, const std::string&, bool, const std::string&> onLoginEvent;

  // The installed backend, else the offline one of the process.
  static MenuBackend& Current();
  // Installs `backend` (not owned; nullptr goes back to the offline answers).
  static void Install(MenuBackend* backend);

 private:
  std::string guestname_;
  bool newAccount_ = false;
};

}  // namespace ruvo
