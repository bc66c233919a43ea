// The daily rewards window of the main menu: one item per day of the cycle (claimed, claimable, not yet),
// the claim button, the countdown to the next reward and the panel that shows what a claim paid. The state
// and every claim come from the backend through the window's DailyRewardCycle; the coins a claim paid reach
// the header through the run's purse, which counts them up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/daily_reward_cycle.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "ui/ui_button.h"
#include "ui/ui_style.h"

namespace ZelkUiFramework {

enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

class DailyRewardUI : public ruvo::engine::Component {
 public:
  bool showRewardName = true;
  ruvo::engine::Handle<ruvo::canvas::Text> textDay, textReward;
  ruvo::engine::Handle<ruvo::canvas::Image> imageRewardBackground;
  std::shared_ptr<UIColorStyle> colorClaim, colorUnclaimed;
  ruvo::engine::Handle<ruvo::engine::GameObject> curDayHighlight;
  int day = 0;
  Reward reward;
  DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

  void Initialize(int day, const Reward& reward);
  void Refresh();
};

class DailyRewardsInterface : public ruvo::engine::Component {
 public:
  ruvo::engine::Handle<ruvo::engine::GameObject> panelReward;
  ruvo::engine::Handle<ruvo::canvas::Text> textReward;
  ruvo::engine::Handle<UIButton> buttonCloseReward, buttonClaim, doubleRewardButton;
  ruvo::engine::Handle<ruvo::canvas::Text> textTimeDue;
  bool readyToClaim = false;
  std::vector<ruvo::engine::Handle<DailyRewardUI>> dailyRewardsUI;
  ruvo::engine::Handle<DailyRewardCycle> dailyRewards;
  // Open and close the window (the menu's controller does it; set by the builder).
  std::function<void()> showWindow, closeWindow;

  void Awake() override;
  void Update() override;
  // Binds the window and reads the state from the backend; the window opens when a day is claimable (or
  // always with keepOpen, or when `open` is set: the player asked for it).
  void Init(bool open = false);
  void UpdateUI();
  void CheckTimeDifference();
  void UnsubscribeAll();
  void ShowErrorMessage();

  // "HH:MM:SS" of a span (negative: zero); hours beyond a day are kept.
  static std::string FormatTimeLeft(std::chrono::milliseconds left);

 private:
  void OnInitialize(bool error, const std::string& message);
  void OnClaimPrize(int day, int coins);
  void Claim();
  void CloseRewardPanel();

  std::vector<ruvo::engine::Subscription> subscriptions_;
  bool countdown_ = false, openRequested_ = false;
};

}  // namespace ZelkUiFramework

namespace ruvo {
using ZelkUiFramework::DailyRewardsInterface;
using ZelkUiFramework::DailyRewardUI;
}  // namespace ruvo
