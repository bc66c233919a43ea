/*
 * Keeps the fixed table of achievements, finds a rule by its identifier and turns experience
 * points into a level. The table lasts as long as the program, so the spans and pointers handed
 * out stay valid.
 */
#include "platform/wire/achievements.h"

#include <array>

namespace ruvo::wire {
namespace {

using M = AchievementMeasure;
// Level achievements count one step per level-up from level 1 (the game's level-up event starts there), so
// "completelevel5" takes four.
constexpr std::array<AchievementRule, 16> kCatalogue{{
    {"add1friend", 1, 100, M::kFriends},
    {"add10friends", 10, 500, M::kFriends},
    {"add25friends", 25, 1000, M::kFriends},
    {"completelevel2", 1, 100, M::kLevel},
    {"completelevel5", 4, 250, M::kLevel},
    {"completelevel10", 9, 500, M::kLevel},
    {"play1game", 1, 50, M::kGamesPlayed},
    {"play25games", 25, 250, M::kGamesPlayed},
    {"play50games", 50, 500, M::kGamesPlayed},
    {"score2000xp", 2000, 250, M::kExperience},
    {"score5000xp", 5000, 500, M::kExperience},
    {"score10000xp", 10000, 1000, M::kExperience},
    {"win1game", 1, 100, M::kGamesWon},
    {"win5games", 5, 250, M::kGamesWon},
    {"win10games", 10, 500, M::kGamesWon},
    {"win20games", 20, 1000, M::kGamesWon},
}};

}  // namespace

std::span<const AchievementRule> AchievementCatalogue() {
  return kCatalogue;
}

// The match is exact, including case, and an unknown identifier gives null, which callers must
// check for.
const AchievementRule* FindAchievement(std::string_view id) {
  for (const auto& rule : kCatalogue) {
    if (rule.id == id) return &rule;
  }
  return nullptr;
}

// Pays for one level after another until the rest is too small: 130 points pay 50, then 75, and
// the 5 left cannot cover 100, so the level is 2. Anything below 50, negatives included, gives 0,
// and the cap bounds the loop.
int LevelOfExperience(int64_t xp) {
  int level = 0;
  while (level < 1'000'000 && xp >= 50 + 25LL * level) {
    xp -= 50 + 25LL * level;
    ++level;
  }
  return level;
}

}  // namespace ruvo::wire
