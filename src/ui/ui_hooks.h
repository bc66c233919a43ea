// What the UI framework needs from layers above it that are not built yet or differ per build: the
// advertising banner and native ad, the sound of transitions, and the screen and window on top. The
// advertising manager and the backend manager install their answers here; unset hooks do nothing.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/handle.h"

class UIScreen;
class UIWindow;

namespace ZelkUiFramework {

struct UIHooks {
  static inline std::function<void()> showBanner, hideBanner, hideNativeAd;
  // The advertising manager's: whether an interstitial is ready, showing one (a hundredth of a second
  // later, on the manager, so the scene that asks may go), and the main menu's start (its start-of-run
  // interstitial and banner).
  static inline std::function<bool()> interstitialReady;
  static inline std::function<void()> showInterstitial, mainMenuStarted;
  static bool InterstitialReady() { return interstitialReady && interstitialReady(); }
  static void ShowInterstitial() {
    if (showInterstitial) showInterstitial();
  }
  static void MainMenuStarted() {
    if (mainMenuStarted) mainMenuStarted();
  }
  // The advertising manager's reward video for the reward wheel: whether one is ready, and showing one.
  // `watched` hears once whether the whole video ran, with the server's id of the view (what the wheel's
  // spin names); it pays nothing itself. Without a manager no video is ever ready.
  using WheelVideoDone = std::function<void(bool watched, const std::string& viewId)>;
  static inline std::function<bool()> rewardVideoReady;
  static inline std::function<void(WheelVideoDone)> showWheelVideo;
  static bool RewardVideoReady() { return rewardVideoReady && rewardVideoReady(); }
  static void ShowWheelVideo(WheelVideoDone watched) {
    if (showWheelVideo) return showWheelVideo(std::move(watched));
    if (watched) watched(false, {});
  }
  // Whether a backend login succeeded during this run (the backend manager installs it).
  static inline std::function<bool()> loggedInToCurrentSession;

  static void ShowBanner() {
    if (showBanner) showBanner();
  }
  static void HideBanner() {
    if (hideBanner) hideBanner();
  }
  static void HideNativeAd() {
    if (hideNativeAd) hideNativeAd();
  }
  // The Slide sound at full volume, through the sound manager when there is one.
  static void PlaySlide();
};

}  // namespace ZelkUiFramework

// The screen and window on top, as the game's process-wide state records them.
struct UIGame {
  static inline ruvo::engine::Handle<UIScreen> activeScreen;
  static inline ruvo::engine::Handle<UIWindow> activeWindow;
};
