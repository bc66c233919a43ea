// The advertising manager: banners, interstitials and rewarded videos from a primary and a secondary ad
// network (either may be missing), tried in the order the remote configuration gives. A rewarded video's
// coins are paid by our backend only: the manager starts a view there before the video shows and asks
// for the reward when the player closes it, so a video the server did not see run pays nothing. The
// desktop skin shows no advertisements at all.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_network.h"
#include "platform/engine/event.h"
#include "platform/engine/singleton.h"

namespace ruvo::backendsvc {
class BackendClient;
}

class AdsManager : public ruvo::engine::KeepFirstSingleton<AdsManager> {
 public:
  using RewardAdLoaded = std::function<void(bool)>;
  // (completed, amount): amount is what the backend paid, already in the player's balance.
  using RewardAdCallback = std::function<void(bool completed, int amount)>;

  static AdsManager* instance() { return Instance(); }
  // Whether a rewarded video can be offered: raised every 5 s, and false when one was asked for in vain.
  static inline ruvo::engine::Event<bool> onRewardAdLoadedEvent;

  // Installed by the application before the manager wakes: the networks (none: that network is absent),
  // the backend client of the logged-in player, and the launch frequency of the remote configuration.
  static inline std::function<std::unique_ptr<ruvo::ads::AdNetwork>(ruvo::engine::Engine&)>
      makePrimaryNetwork, makeSecondaryNetwork;
  static inline std::function<ruvo::backendsvc::BackendClient*()> backend;
  static inline std::function<int()> interstitialLaunchFrequncy;

  static constexpr const char* kRewardedPlacement = "rewardedVideo";
  static constexpr int kDesktopSkinIndex = 10;
  // How often a completion the server found early is asked again (clocks of device and server differ).
  static constexpr int kCompletionAttempts = 5;

  ~AdsManager() override;
  void AwakeSingleton() override;
  void OnDestroy() override;

  // Once per run (the manager calls it as it wakes): the networks and their first requests.
  void StartAdManager();
  void requestBannerAds();
  void ShowBanner();
  void HideBanner();
  void ShowInterstitial(bool forceSecondaryAd = false);
  void ShowAndroidExitInterstitial();
  void ShowRewardVideo(RewardAdCallback callback);
  // A reward video for the reward wheel: its view is started for the wheel's placement and not completed
  // here, so it pays no coins; `watched` gets (true, the view id) when the whole video ran, for the
  // wheel's spin to name, and (false, "") for every failure, once.
  using WheelVideoCallback = std::function<void(bool watched, const std::string& viewId)>;
  void ShowWheelVideo(WheelVideoCallback watched);
  // The start-of-run interstitial of the main menu, then the banner.
  void OnMainMenuStarted();

  bool rewardVideoReady() const;
  bool interstitialAdReady() const;
  bool showingBannerAd() const { return _showingBannerAd; }
  bool showingFullScreenAd() const;

  // Whether the start-of-run interstitial is due on this launch (frequency 0: never; a negative one
  // counts as every launch).
  static bool LaunchInterstitialDue(int launchCount, int frequency);
  static bool AdsAllowed();

 private:
  ruvo::ads::AdNetwork* Primary() const { return primary_.get(); }
  ruvo::ads::AdNetwork* Secondary() const { return secondary_.get(); }
  static bool Loaded(ruvo::ads::AdNetwork* n, ruvo::ads::AdFormat f) { return n && n->IsLoaded(f); }
  // The network a full-screen format is shown from, in the configured order; none when neither is ready.
  ruvo::ads::AdNetwork* FullScreenNetwork(ruvo::ads::AdFormat format) const;
  void ShowFullScreen(ruvo::ads::AdFormat format, ruvo::ads::AdNetwork* network);
  // Starts a view of `placement` on the server and shows the video; `watched` runs with the view id when
  // it ran whole, and every failure answers (false, 0).
  void ShowRewarded(const std::string& placement, std::function<void(const std::string& viewId)> watched);
  void CompleteView(const std::string& viewId, int attempt);
  void Answer(bool completed, int amount, const std::string& viewId = {});

  std::unique_ptr<ruvo::ads::AdNetwork> primary_, secondary_;
  bool started_ = false;
  bool _showingBannerAd = false;
  // The running request's answer: (completed, coins paid, the wheel's view id).
  std::function<void(bool, int, const std::string&)> _rewardAdCallback;
  bool rewardRunning_ = false;
};
