// The achievements the game counts and the backend pays, shared by both: each one's identifier, the steps it
// takes, the coins the backend pays once when it completes, and which of the player's records on the
// backend bear it out. The backend refuses progress its records do not support, so a patched client cannot
// complete an achievement, let alone collect its coins, by asking.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ruvo::wire {

// What the backend measures an achievement's progress against.
enum class AchievementMeasure {
  kFriends,      // friends added on the backend
  kLevel,        // level-ups past level 1 of the "playerXP" record
  kGamesPlayed,  // the "gamesPlayed" record
  kGamesWon,     // the "gamesWon" record
  kExperience,   // the "playerXP" record itself
};

struct AchievementRule {
  std::string_view id;
  int stepsToComplete = 1;
  int reward = 0;  // coins ("CN")
  AchievementMeasure measure = AchievementMeasure::kFriends;
};

// In the game's order (the order of the achievements list).
std::span<const AchievementRule> AchievementCatalogue();
const AchievementRule* FindAchievement(std::string_view id);

// The level of `xp` experience points: level L + 1 takes 50 + 25 × L points more than level L, from level 0.
int LevelOfExperience(int64_t xp);

// The currency an achievement's reward is paid in.
inline constexpr std::string_view kAchievementCurrency = "CN";

}  // namespace ruvo::wire
