// Daily rewards: the backend decides every claim. It reads the last claim with its own clock, pays the
// day's coins once per period into the player's balance and writes the two records ("lastReward",
// "lastRewardTime") in the same transaction; the game only reads them. A client's clock, however it is
// set, neither makes a claim due nor moves the records.
#include "platform/wire/daily_rewards.h"
#include "services/backend/backend_service.h"
#include "services/backend/request_fields.h"

namespace ruvo::backend {
using nlohmann::json;

namespace {

// Gathers what the store needs to decide and pay a claim by itself. The cycle, reset rule and
// record keys are the same wire constants GetDailyRewards uses, so changing them in one place only
// would make the offer and the payment disagree.
storage::DailyRewardClaim ClaimRules(int64_t maxBalance) {
  storage::DailyRewardClaim claim;
  // Order matters: the position in the list stands for the day in the cycle.
  for (const auto& day : wire::DailyRewardCycle())
    claim.coins.push_back(day.coins);
  claim.resetPrize = wire::kDailyRewardResetPrize;
  claim.currency = std::string(wire::kDailyRewardCurrency);
  claim.maxBalance = maxBalance;
  claim.lastRewardKey = wire::kLastRewardKey;
  claim.lastRewardTimeKey = wire::kLastRewardTimeKey;
  return claim;
}

json CycleJson() {
  json days = json::array();
  for (const auto& day : wire::DailyRewardCycle())
    days.push_back({{"unit", std::string(day.unit)}, {"reward", day.coins}});
  return days;
}

}  // namespace

// Only reads: it works out from the two records and the server's clock which day is available and
// when, and leaves paying to ClaimDailyReward.
json BackendService::GetDailyRewards(const Caller& caller, const json&) {
  const auto records =
      store_->GetPlayerData(caller.playerId, false, {wire::kLastRewardKey, wire::kLastRewardTimeKey});
  // Tells a player who has no records yet from an account that does not exist.
  RequireAccount(caller.playerId);
  const int64_t now = clock_.unixMs();
  auto find = [&](const char* key) -> std::optional<std::string> {
    const auto it = records.find(key);
    return it == records.end() ? std::nullopt : std::optional(it->second.value);
  };
  const auto lastDayText = find(wire::kLastRewardKey);
  const auto lastTimeText = find(wire::kLastRewardTimeKey);
  // A missing record counts as day 0, and so does text that does not start with a number, for
  // which atoi returns 0.
  const int lastDay = lastDayText ? std::atoi(lastDayText->c_str()) : 0;
  const auto lastMs = lastTimeText ? wire::ParseRoundTripMs(*lastTimeText) : std::nullopt;
  const auto due = wire::DailyRewardDueAt(
      lastDay, lastMs, now, static_cast<int>(wire::DailyRewardCycle().size()), wire::kDailyRewardResetPrize);
  // The day is reported only together with a usable time: a stored day of 3 without one is
  // answered as lastReward 0 and an empty lastRewardTime.
  return {{"rewards", CycleJson()},
          {"resetPrize", wire::kDailyRewardResetPrize},
          {"serverTime", wire::RoundTripText(now)},
          {"lastReward", lastMs ? lastDay : 0},
          {"lastRewardTime", lastMs ? wire::RoundTripText(*lastMs) : std::string()},
          {"availableReward", due.day},
          {"nextRewardTime", wire::RoundTripText(due.dueMs)}};
}

// Makes no due check of its own beforehand. The decision, the payment and the records belong to
// the single store call, so two claims at once cannot both act on an earlier reading.
json BackendService::ClaimDailyReward(const Caller& caller, const json&) {
  const int64_t now = clock_.unixMs();
  const storage::DailyRewardResult result =
      store_->ClaimDailyReward(caller.playerId, ClaimRules(options_.limits.maxBalance), now, caller.key);
  switch (result.outcome) {
    case storage::DailyRewardOutcome::kClaimed:
      break;
    case storage::DailyRewardOutcome::kNotDue:
      Fail(ErrorCode::kDailyRewardNotDue,
           "the daily reward is not due before " + wire::RoundTripText(result.nextDueMs));
    case storage::DailyRewardOutcome::kNoAccount:
      Fail(ErrorCode::kAccountNotFound, "the account is gone");
  }
  // serverTime is this call's clock reading, while the claim and due times come from the store's
  // result.
  return {{"day", result.day},
          {"rewardPaid", result.rewardPaid},
          {"currency", std::string(wire::kDailyRewardCurrency)},
          {"balance", result.balance},
          {"lastReward", result.day},
          {"lastRewardTime", wire::RoundTripText(result.lastClaimMs)},
          {"nextRewardTime", wire::RoundTripText(result.nextDueMs)},
          {"serverTime", wire::RoundTripText(now)}};
}

}  // namespace ruvo::backend
