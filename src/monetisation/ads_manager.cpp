/*
 * Connects the UI's advertisement hooks to two optional networks and carries each rewarded video
 * from its request to one answer. AwakeSingleton creates the networks and installs the hooks; a
 * repeating timer then loads again whatever is missing. A reward request stores its callback in
 * _rewardAdCallback, ShowRewarded opens a view on the server and plays the video, and the outcome
 * ends in Answer, which clears rewardRunning_ for the next request. Callbacks given to the hooks,
 * the networks and the server test a handle to the manager first, because they can run after it is
 * gone.
 */
#include "monetisation/ads_manager.h"

#include <algorithm>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "platform/backendsvc/backend_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/wire/fortune_wheel.h"
#include "ui/ui_hooks.h"

using ruvo::ads::AdFormat;
using ruvo::ads::AdNetwork;

// Reads the skin afresh on each call. If the desktop skin is current when the manager wakes,
// neither the networks nor the UI hooks are set up.
bool AdsManager::AdsAllowed() {
  return ruvo::Game::currentSkinIndex() != kDesktopSkinIndex;
}

// The first launch never shows one, even with a negative frequency. The zero test must come before
// the modulo, which would otherwise divide by zero. With frequency 3 the due launches are 3, 6, 9;
// with frequency 1 it is every launch from the second on.
bool AdsManager::LaunchInterstitialDue(int launchCount, int frequency) {
  if (launchCount < 2 || frequency == 0) return false;
  return frequency < 0 || launchCount % frequency == 0;
}

void AdsManager::AwakeSingleton() {
  StartAdManager();
  if (!AdsAllowed()) return;
  auto self = HandleAs<AdsManager>();
  ZelkUiFramework::UIHooks::showBanner = [self] {
    if (self) self->ShowBanner();
  };
  ZelkUiFramework::UIHooks::hideBanner = [self] {
    if (self) self->HideBanner();
  };
  ZelkUiFramework::UIHooks::interstitialReady = [self] { return self && self->interstitialAdReady(); };
  ZelkUiFramework::UIHooks::showInterstitial = [self] {
    // The hook returns to its caller first and the interstitial starts about 10 ms later. The
    // handle is tested again inside because the manager can go away in between.
    if (self)
      self->InvokeDelayed(
          [self] {
            if (self) self->ShowInterstitial(false);
          },
          0.01);
  };
  ZelkUiFramework::UIHooks::mainMenuStarted = [self] {
    if (self) self->OnMainMenuStarted();
  };
  ZelkUiFramework::UIHooks::rewardVideoReady = [self] { return self && self->rewardVideoReady(); };
  ZelkUiFramework::UIHooks::showWheelVideo = [self](ZelkUiFramework::UIHooks::WheelVideoDone watched) {
    if (self) return self->ShowWheelVideo(std::move(watched));
    // With the manager gone the wheel still gets its failure answer, so it does not wait for a
    // video that cannot come.
    if (watched) watched(false, {});
  };
}

void AdsManager::OnDestroy() {
  // The hooks are static and shared: a duplicate that cleared them would cut the surviving manager
  // off from the UI.
  if (IsDuplicate()) return;
  for (auto* hook : {&ZelkUiFramework::UIHooks::showBanner, &ZelkUiFramework::UIHooks::hideBanner,
                     &ZelkUiFramework::UIHooks::showInterstitial, &ZelkUiFramework::UIHooks::mainMenuStarted})
    *hook = nullptr;
  ZelkUiFramework::UIHooks::interstitialReady = nullptr;
  ZelkUiFramework::UIHooks::rewardVideoReady = nullptr;
  ZelkUiFramework::UIHooks::showWheelVideo = nullptr;
  // A reward asked for and never answered is answered now: buttons waiting on it must not hang.
  if (_rewardAdCallback) Answer(false, 0);
  // The networks take their overlays with them while the engine still runs.
  primary_.reset();
  secondary_.reset();
}

AdsManager::~AdsManager() {
  // An engine torn down whole destroys its objects without OnDestroy: a video still showing then closes
  // here, while the members its answer reaches are whole. Its callers go with the engine, unanswered.
  _rewardAdCallback = nullptr;
  // Members are destroyed in reverse order of declaration, so without these resets the networks
  // would go last, after _rewardAdCallback.
  primary_.reset();
  secondary_.reset();
}

void AdsManager::StartAdManager() {
  // started_ is set only past this test, so a call refused because of the desktop skin leaves a
  // later call free to create the networks.
  if (started_ || !AdsAllowed()) return;
  started_ = true;
  if (makePrimaryNetwork) primary_ = makePrimaryNetwork(GetEngine());
  if (makeSecondaryNetwork) secondary_ = makeSecondaryNetwork(GetEngine());
  // Runs first after 1 s and then every 5 s. Banners are not asked for again here, only through
  // requestBannerAds. The event is raised on each pass, whether or not readiness changed.
  InvokeRepeating("RewardAdAvailability", 1, 5, [this] {
    // A network that could not load yet (no server found, no answer) is asked again.
    for (AdNetwork* n : {Primary(), Secondary()})
      if (n)
        for (AdFormat f : {AdFormat::kInterstitial, AdFormat::kRewarded})
          if (!n->IsLoaded(f)) n->Load(f);
    onRewardAdLoadedEvent.Raise(rewardVideoReady());
  });
  // The first requests go out at once instead of waiting for the timer's first pass.
  for (AdNetwork* n : {Primary(), Secondary()}) {
    if (!n) continue;
    n->Load(AdFormat::kInterstitial);
    n->Load(AdFormat::kRewarded);
  }
}

void AdsManager::requestBannerAds() {
  for (AdNetwork* n : {Primary(), Secondary()})
    if (n) n->Load(AdFormat::kBanner);
}

void AdsManager::ShowBanner() {
  // Game::showBanner is a separate switch from the skin test, and either one is enough to leave
  // the banners as they are.
  if (!AdsAllowed() || !ruvo::Game::showBanner) return;
  _showingBannerAd = true;
  AdNetwork* first = ruvo::Game::bannerNetworkPriority == 1 ? Primary() : Secondary();
  AdNetwork* second = first == Primary() ? Secondary() : Primary();
  // Banner priority 1 asks the primary network first; any other value the secondary one.
  AdNetwork* shown = Loaded(first, AdFormat::kBanner)    ? first
                     : Loaded(second, AdFormat::kBanner) ? second
                                                         : nullptr;
  // Each network is told its state, so switching from one to the other also hides the old banner
  // and two never overlap. When neither has one loaded, shown is null and both are hidden.
  for (AdNetwork* n : {first, second})
    if (n) n->SetBannerVisible(n == shown);
}

void AdsManager::HideBanner() {
  for (AdNetwork* n : {Primary(), Secondary()})
    if (n) n->SetBannerVisible(false);
  _showingBannerAd = false;
}

// Priority 0 prefers the secondary network, any other value the primary. The last two tests are
// the fallback: with priority 0 and only the primary loaded, the first two fail and the third
// returns the primary. The result holds for this moment only, so callers ask again for each
// advertisement.
AdNetwork* AdsManager::FullScreenNetwork(AdFormat format) const {
  const bool secondaryFirst = ruvo::Game::adNetworkPriority == 0;
  if (!secondaryFirst && Loaded(Primary(), format)) return Primary();
  if (secondaryFirst && Loaded(Secondary(), format)) return Secondary();
  if (Loaded(Primary(), format)) return Primary();
  if (Loaded(Secondary(), format)) return Secondary();
  return nullptr;
}

// Covers the skin and a loaded network only; ShowInterstitial additionally looks at
// Game::showInterstial.
bool AdsManager::interstitialAdReady() const {
  return AdsAllowed() && FullScreenNetwork(AdFormat::kInterstitial) != nullptr;
}

bool AdsManager::rewardVideoReady() const {
  return AdsAllowed() && FullScreenNetwork(AdFormat::kRewarded) != nullptr;
}

bool AdsManager::showingFullScreenAd() const {
  for (AdNetwork* n : {Primary(), Secondary()})
    if (n && n->Showing()) return true;
  return false;
}

// A request made while either network shows something full-screen is dropped, not queued, so an
// interstitial cannot cover a running rewarded video. The 0 passed to Show is the minimum number
// of seconds, which rewarded videos take from the server.
void AdsManager::ShowFullScreen(AdFormat format, AdNetwork* network) {
  if (!network || showingFullScreenAd()) return;
  auto self = HandleAs<AdsManager>();
  network->Show(format, 0, [self, network, format](bool) {
    // A closed interstitial is replaced, so the next break has one.
    if (self && network) network->Load(format);
  });
}

void AdsManager::ShowInterstitial(bool forceSecondaryAd) {
  if (!AdsAllowed() || !ruvo::Game::showInterstial) return;
  // Forcing the secondary network has no fallback: if it has nothing loaded, nothing is shown even
  // when the primary is ready.
  if (forceSecondaryAd) {
    if (Loaded(Secondary(), AdFormat::kInterstitial)) ShowFullScreen(AdFormat::kInterstitial, Secondary());
    return;
  }
  ShowFullScreen(AdFormat::kInterstitial, FullScreenNetwork(AdFormat::kInterstitial));
}

// Unlike ShowInterstitial, this one does not consult Game::showInterstial.
void AdsManager::ShowAndroidExitInterstitial() {
  if (!AdsAllowed()) return;
  ShowFullScreen(AdFormat::kInterstitial, FullScreenNetwork(AdFormat::kInterstitial));
}

void AdsManager::ShowRewardVideo(RewardAdCallback callback) {
  if (rewardRunning_) {
    // One video at a time: a second request is refused at once and the first keeps its callback.
    if (callback) callback(false, 0);
    return;
  }
  // The callback is stored before ShowRewarded runs, because ShowRewarded may call Answer before
  // it returns. The wrapper drops the view id, which only the wheel needs.
  _rewardAdCallback = [callback = std::move(callback)](bool completed, int amount, const std::string&) {
    if (callback) callback(completed, amount);
  };
  auto self = HandleAs<AdsManager>();
  ShowRewarded(kRewardedPlacement, [self](const std::string& viewId) {
    if (self) self->CompleteView(viewId, 1);
  });
}

void AdsManager::ShowWheelVideo(WheelVideoCallback watched) {
  if (rewardRunning_) {
    if (watched) watched(false, {});
    return;
  }
  _rewardAdCallback = [watched = std::move(watched)](bool completed, int, const std::string& viewId) {
    // The view id is passed on only for a whole video, so a failure cannot hand the wheel
    // something to spin with.
    if (watched) watched(completed, completed ? viewId : std::string());
  };
  auto self = HandleAs<AdsManager>();
  // The wheel's spin is what the view pays: the server checks there that it ran whole.
  ShowRewarded(std::string(ruvo::wire::kWheelVideoPlacement), [self](const std::string& viewId) {
    if (self) self->Answer(true, 0, viewId);
  });
}

void AdsManager::ShowRewarded(const std::string& placement,
                              std::function<void(const std::string& viewId)> watched) {
  AdNetwork* network = AdsAllowed() ? FullScreenNetwork(AdFormat::kRewarded) : nullptr;
  ruvo::backendsvc::BackendClient* client = backend ? backend() : nullptr;
  if (!network || !client || !client->LoggedIn()) {
    // Listeners learn at once that no video can be offered, without waiting for the next timer
    // pass.
    onRewardAdLoadedEvent.Raise(false);
    Answer(false, 0);
    return;
  }
  // Set before the server is asked, so a second request made during the round trip is refused too.
  // It stays set until Answer.
  rewardRunning_ = true;
  auto self = HandleAs<AdsManager>();
  // The view starts on the server before the video shows: the server times it on its own clock.
  client->StartAdView(placement, [self, network, watched = std::move(watched)](
                                     const ruvo::backendsvc::BackendResult& started) {
    if (!self) return;
    if (!started.ok) {
      ruvo::engine::log::Warn("Rewarded video: the backend did not start a view ({})", started.error.error);
      self->Answer(false, 0);
      return;
    }
    const std::string viewId = started.data.value("viewId", std::string());
    const double minSeconds = double(started.data.value("minSeconds", 0));
    // The networks may have been released while the server was answering. Comparing the pointer
    // with the two owned ones does not dereference it, and the short circuit below keeps Show from
    // being called on a dead network.
    const bool shown = self->primary_.get() == network || self->secondary_.get() == network;
    if (!shown ||
        !network->Show(AdFormat::kRewarded, minSeconds, [self, viewId, network, watched](bool whole) {
          if (!self) return;
          // The next video is requested whatever the outcome, before the answer goes out.
          network->Load(AdFormat::kRewarded);
          if (!whole) return self->Answer(false, 0);
          watched(viewId);
        }))
      self->Answer(false, 0);
  });
}

// Makes at most kCompletionAttempts requests, counting from 1: attempts 1 to 4 may schedule
// another, the fifth answers with failure. No new video can start meanwhile, because
// rewardRunning_ stays set during the waits.
void AdsManager::CompleteView(const std::string& viewId, int attempt) {
  ruvo::backendsvc::BackendClient* client = backend ? backend() : nullptr;
  if (!client) return Answer(false, 0);
  auto self = HandleAs<AdsManager>();
  client->CompleteAdView(viewId, [self, viewId, attempt](const ruvo::backendsvc::BackendResult& done) {
    if (!self) return;
    if (done.ok) {
      const int paid = done.data.value("rewardPaid", 0);
      // The coins are added before Answer, so the callback already sees the new balance. A
      // successful reply that pays nothing, or lacks the field, counts as not completed.
      if (paid > 0) ruvo::PlayerProfile::AddCoinsPaidByBackend(paid);
      return self->Answer(paid > 0, paid);
    }
    // The device's clock ran a little faster than the server's: ask again when the server says.
    if (done.error.code == int(ruvo::backendsvc::BackendErrorCode::kAdViewNotReady) &&
        attempt < kCompletionAttempts) {
      // Keeps the server's hint between 1 and 30 s: 0 becomes 1 and 90 becomes 30, so the four
      // waits add up to 120 s at most.
      const double wait = std::clamp(done.error.retryAfterSeconds, 1, 30);
      self->InvokeDelayed(
          [self, viewId, attempt] {
            if (self) self->CompleteView(viewId, attempt + 1);
          },
          wait);
      return;
    }
    self->Answer(false, 0);
  });
}

// The flag is cleared and the callback moved out before it is called, so the callback may itself
// request the next video. The explicit null matters because a moved-from std::function has no
// guaranteed state; a second Answer then finds nothing to call.
void AdsManager::Answer(bool completed, int amount, const std::string& viewId) {
  rewardRunning_ = false;
  auto callback = std::move(_rewardAdCallback);
  _rewardAdCallback = nullptr;
  if (callback) callback(completed, amount, viewId);
}

void AdsManager::OnMainMenuStarted() {
  if (!AdsAllowed()) return;
  // Banners are requested now and shown by the delayed step below, which gives them 3 s to load.
  requestBannerAds();
  auto self = HandleAs<AdsManager>();
  Invoke("LaunchInterstitial", 3, [self] {
    if (!self) return;
    if (!ruvo::Game::showedInterstitialAdOnlaunch) {
      // Set before the conditions are tested: a launch that is offline or has nothing loaded uses
      // up its chance, and later visits to the menu go straight to the banner.
      ruvo::Game::showedInterstitialAdOnlaunch = true;
      const bool wanted = ruvo::PlayerPreference::showInterstitialOnLaunch() && self->interstitialAdReady();
      // Without an installed frequency every launch from the second on is due. Without a
      // connectivity probe the game counts as offline and no interstitial is shown.
      const int frequency = interstitialLaunchFrequncy ? interstitialLaunchFrequncy() : 1;
      const bool online = ruvo::Game::connectivityProbe && ruvo::Game::connectivityProbe();
      if (wanted && online && LaunchInterstitialDue(ruvo::PlayerPreference::launchCount(), frequency))
        self->ShowInterstitial(false);
    }
    self->ShowBanner();
  });
}
