// Achievements: the backend keeps each player's progress and pays an achievement's coins itself, once, in
// the transaction that completes it. A step is accepted only as far as the player's own records on the
// backend (friends, the experience and game counters) bear it out, so a client cannot buy itself a reward
// by reporting progress it did not make; there is no operation that asks for a reward.
#include <algorithm>

#include "platform/wire/achievements.h"
#include "services/backend/backend_service.h"
#include "services/backend/input_rules.h"
#include "services/backend/request_fields.h"

namespace ruvo::backend {
using nlohmann::json;

namespace {

json ProgressJson(const wire::AchievementRule& rule, int64_t steps, bool completed) {
  return {{"achievementId", std::string(rule.id)},
          {"completedSteps", steps},
          {"stepsToComplete", rule.stepsToComplete},
          {"completed", completed},
          {"reward", rule.reward}};
}

// The records a rule is measured against, and how many of its steps they support.
storage::AchievementStep StepOf(const wire::AchievementRule& rule) {
  storage::AchievementStep step;
  step.id = std::string(rule.id);
  step.stepsToComplete = rule.stepsToComplete;
  step.reward = rule.reward;
  step.currency = std::string(wire::kAchievementCurrency);
  auto counter = [](const char* key) {
    return [key](const storage::AchievementEvidence& e) {
      auto it = e.counters.find(key);
      return it == e.counters.end() ? int64_t{0} : it->second;
    };
  };
  switch (rule.measure) {
    case wire::AchievementMeasure::kFriends:
      step.earnedSteps = [](const storage::AchievementEvidence& e) { return e.friends; };
      break;
    case wire::AchievementMeasure::kLevel:
      step.counters = {kPlayerXpKey};
      step.earnedSteps = [xp = counter(kPlayerXpKey)](const storage::AchievementEvidence& e) {
        return std::max<int64_t>(0, wire::LevelOfExperience(xp(e)) - 1);
      };
      break;
    case wire::AchievementMeasure::kExperience:
      step.counters = {kPlayerXpKey};
      step.earnedSteps = counter(kPlayerXpKey);
      break;
    case wire::AchievementMeasure::kGamesPlayed:
      step.counters = {kGamesPlayedKey};
      step.earnedSteps = counter(kGamesPlayedKey);
      break;
    case wire::AchievementMeasure::kGamesWon:
      step.counters = {kGamesWonKey};
      step.earnedSteps = counter(kGamesWonKey);
      break;
  }
  return step;
}

const wire::AchievementRule& RequiredAchievement(const json& body) {
  const std::string id = RequiredString(body, "achievementId");
  const auto* rule = wire::FindAchievement(id);
  if (!rule) Fail(ErrorCode::kInvalidParams, "no achievement " + id);
  return *rule;
}

}  // namespace

json BackendService::GetAchievements(const Caller& caller, const json&) {
  std::map<std::string, storage::AchievementProgress> stored;
  for (auto& progress : store_->GetAchievements(caller.playerId))
    stored[progress.id] = progress;
  json list = json::array();
  for (const auto& rule : wire::AchievementCatalogue()) {
    const auto it = stored.find(std::string(rule.id));
    list.push_back(it == stored.end() ? ProgressJson(rule, 0, false)
                                      : ProgressJson(rule, it->second.completedSteps, it->second.completed));
  }
  return {{"achievements", list}};
}

json BackendService::IncrementAchievement(const Caller& caller, const json& body) {
  const wire::AchievementRule& rule = RequiredAchievement(body);
  const int64_t count = OptionalInteger(body, "count").value_or(1);
  if (count < 1 || count > rule.stepsToComplete)
    Fail(ErrorCode::kInvalidParams,
         "count must be from 1 to the achievement's " + std::to_string(rule.stepsToComplete) + " steps");
  storage::AchievementStep step = StepOf(rule);
  step.count = count;
  step.maxBalance = options_.limits.maxBalance;
  const storage::AchievementAdvance advance =
      store_->AdvanceAchievement(caller.playerId, step, clock_.unixMs(), caller.key);
  switch (advance.outcome) {
    case storage::AchievementOutcome::kAdvanced:
      break;
    case storage::AchievementOutcome::kNotEarned:
      Fail(ErrorCode::kAchievementNotEarned,
           std::string(rule.id) + " cannot reach " + std::to_string(advance.completedSteps + count) +
               " steps: the player's records do not show that much progress");
    case storage::AchievementOutcome::kNoAccount:
      Fail(ErrorCode::kAccountNotFound, "the account is gone");
  }
  json out = ProgressJson(rule, advance.completedSteps, advance.completed);
  out["rewardPaid"] = advance.rewardPaid;
  out["currency"] = std::string(wire::kAchievementCurrency);
  out["balance"] = advance.balance;
  return out;
}

}  // namespace ruvo::backend
