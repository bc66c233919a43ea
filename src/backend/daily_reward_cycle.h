// The daily reward cycle as the game shows it. The backend decides every claim with its own clock
// (dailyreward/get, dailyreward/claim) and keeps the last claim; this component only mirrors its answers and
// counts down to the next reward on the game's wall clock, anchored to the server's time of the last answer.
// A device clock set forward may make the countdown end early: the cycle then asks the backend again, which
// answers with its own time. A device clock set back pauses the countdown instead of moving it back.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace ZelkUiFramework {

struct Reward {
  std::string unit;  // the reward's name ("Coins")
  int reward = 0;    // coins
};

class DailyRewardCycle : public ruvo::engine::Component {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  std::vector<Reward> rewards;              // day d is element d - 1; the backend's list replaces it
  std::optional<TimePoint> lastRewardTime;  // none: never claimed
  int availableReward = 0;                  // the day that can be claimed now; 0 = none
  int lastReward = 0;                       // the last claimed day; 0 = none
  bool keepOpen = false;
  bool resetPrize = true;
  // A claim was paid: the day and the coins the backend paid.
  ruvo::engine::Event<int, int> onClaimPrize;
  // The backend's state was read (error false) or could not be (error true, a message for the log).
  ruvo::engine::Event<bool, const std::string&> onInitialize;
  // A claim failed (not logged in, offline, or the backend refused it); the state is read again.
  ruvo::engine::Event<> onClaimFailed;

  DailyRewardCycle();

  // Reads the state from the backend; raises onInitialize when answered.
  void InitializeTimer();
  // Reads the state again (the countdown ended, the application resumed); nothing while a read runs.
  void CheckRewards();
  // The time left until the next reward by the game's clock (zero or less: due).
  std::chrono::milliseconds GetTimeDifference();
  // Asks the backend to pay the claimable day; the answer raises onClaimPrize or onClaimFailed.
  void ClaimPrize();
  const Reward& GetReward(int day) const;
  bool initialized() const { return initialized_; }
  bool busy() const { return reading_ || claiming_; }

  // The state from a dailyreward/get or dailyreward/claim answer.
  void ApplyState(const nlohmann::json& state);

  void OnApplicationPause(bool paused) override;

 private:
  TimePoint Now();

  bool initialized_ = false, reading_ = false, claiming_ = false;
  TimePoint serverAnchor_{}, wallAnchor_{}, nextRewardTime_{};
};

}  // namespace ZelkUiFramework

namespace ruvo {
using ZelkUiFramework::DailyRewardCycle;
}
