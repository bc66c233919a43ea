/*
 * Mirrors the backend's daily reward state and drives reading, claiming and the countdown.
 * InitializeTimer and ClaimPrize send the requests, and both hand a successful answer to
 * ApplyState, which replaces the state and sets the clock anchors that Now() continues from. The
 * reading and claiming flags keep CheckRewards from overlapping a request that is still running.
 * Answers are dropped when the component's handle is no longer valid.
 */
#include "backend/daily_reward_cycle.h"

#include "backend/backend_manager.h"
#include "backend/backend_values.h"
#include "backend/player_profile.h"
#include "platform/engine/engine.h"
#include "platform/wire/daily_rewards.h"

namespace ZelkUiFramework {

using nlohmann::json;

// Fills in the built-in cycle so that there is something to show before the first answer.
DailyRewardCycle::DailyRewardCycle() {
  for (const auto& day : ruvo::wire::DailyRewardCycle())
    rewards.push_back({std::string(day.unit), day.coins});
  resetPrize = ruvo::wire::kDailyRewardResetPrize;
}

// Days count from 1, so day 1 is element 0. The empty reward is static because a reference is
// returned; a reference into the list lasts only until ApplyState replaces it.
const Reward& DailyRewardCycle::GetReward(int day) const {
  static const Reward kNone{};
  return day >= 1 && day <= int(rewards.size()) ? rewards[day - 1] : kNone;
}

DailyRewardCycle::TimePoint DailyRewardCycle::Now() {
  const TimePoint wall = GetEngine().Wall().Now();
  // A clock moved back: take the moment it shows as the new anchor, so the countdown holds where it was
  // instead of growing.
  if (wall < wallAnchor_) wallAnchor_ = wall;
  // Adds the wall time passed since the last call. With anchors at server 100 s and wall 40 s, a
  // wall of 50 s gives 110 s. If the wall then drops to 30 s, the result stays 110 s and counts on
  // from there.
  const TimePoint now = serverAnchor_ + (wall - wallAnchor_);
  serverAnchor_ = now;
  wallAnchor_ = wall;
  return now;
}

std::chrono::milliseconds DailyRewardCycle::GetTimeDifference() {
  if (availableReward > 0) return std::chrono::milliseconds(0);
  return std::chrono::duration_cast<std::chrono::milliseconds>(nextRewardTime_ - Now());
}

void DailyRewardCycle::ApplyState(const json& state) {
  auto when = [&](const char* key) -> std::optional<TimePoint> {
    const auto it = state.find(key);
    if (it == state.end() || !it->is_string()) return std::nullopt;
    return ParseRoundTripTime(it->get<std::string>());
  };
  // An absent or empty list keeps the rewards already held.
  if (auto list = state.find("rewards"); list != state.end() && list->is_array() && !list->empty()) {
    rewards.clear();
    for (const auto& day : *list)
      rewards.push_back({day.value("unit", std::string()), day.value("reward", 0)});
  }
  resetPrize = state.value("resetPrize", resetPrize);
  lastReward = state.value("lastReward", 0);
  lastRewardTime = when("lastRewardTime");
  // A claim's answer holds no "availableReward": right after a claim nothing is due.
  availableReward = state.value("availableReward", 0);
  const auto server = when("serverTime");
  const TimePoint wall = GetEngine().Wall().Now();
  serverAnchor_ = server.value_or(wall);
  wallAnchor_ = wall;
  // Without a next time the reward counts as due at the moment of this answer.
  nextRewardTime_ = when("nextRewardTime").value_or(serverAnchor_);
  // The manager holds its own copy from login, which would otherwise go stale after a claim.
  if (auto* manager = BackendManager::instance()) {
    manager->lastReward = lastReward;
    manager->lastRewardTime = lastRewardTime;
  }
}

void DailyRewardCycle::InitializeTimer() {
  auto* manager = BackendManager::instance();
  if (!manager || !manager->CanCallBackend()) {
    onInitialize.Raise(true, "not logged in or offline");
    return;
  }
  reading_ = true;
  auto self = HandleAs<DailyRewardCycle>();
  manager->CallBackend("dailyreward/get", json::object(), [self](const ruvo::backendsvc::BackendResult& r) {
    if (!self) return;
    // Cleared before the event is raised, so a listener may call CheckRewards straight away.
    self->reading_ = false;
    if (!r.ok) return self->onInitialize.Raise(true, r.error.errorMessage);
    self->ApplyState(r.data);
    self->initialized_ = true;
    self->onInitialize.Raise(false, "");
  });
}

void DailyRewardCycle::CheckRewards() {
  if (reading_ || claiming_) return;
  InitializeTimer();
}

void DailyRewardCycle::ClaimPrize() {
  auto* manager = BackendManager::instance();
  if (claiming_ || availableReward < 1 || !manager || !manager->CanCallBackend()) return;
  // Blocks a second claim until this one is answered.
  claiming_ = true;
  auto self = HandleAs<DailyRewardCycle>();
  manager->CallBackend("dailyreward/claim", json::object(), [self](const ruvo::backendsvc::BackendResult& r) {
    if (!self) return;
    self->claiming_ = false;
    if (!r.ok) {
      self->availableReward = 0;
      self->onClaimFailed.Raise();
      // Reads the true state again; claiming_ is already false, or CheckRewards would return at
      // once.
      return self->CheckRewards();
    }
    self->ApplyState(r.data);
    const int paid = r.data.value("rewardPaid", 0);
    // The backend has added the coins to the balance already: the run's purse follows without a request.
    if (paid > 0) ruvo::PlayerProfile::AddCoinsPaidByBackend(paid);
    self->onClaimPrize.Raise(r.data.value("day", 0), paid);
  });
}

void DailyRewardCycle::OnApplicationPause(bool paused) {
  // Until a first read has succeeded, resuming sends no request.
  if (!paused && initialized_) CheckRewards();
}

}  // namespace ZelkUiFramework
