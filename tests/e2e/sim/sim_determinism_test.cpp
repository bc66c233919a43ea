// The same seed plays the same games: the game stream alone decides shuffles, names, stakes and colours.
#include <gtest/gtest.h>

#include "app/sim/sim_runner.h"

namespace ruvo::sim {
namespace {

std::vector<std::string> play(uint64_t seed, int seats) {
  Options o;
  o.games = 12;
  o.seats = seats;
  o.seed = seed;
  std::vector<std::string> lines;
  const Summary s = run(o, [&](const GameResult& r) { lines.push_back(formatLine(r)); });
  EXPECT_EQ(s.failed, 0);
  return lines;
}

TEST(SimDeterminismTest, SameSeedSameGamesOtherSeedOtherGames) {
  const auto a = play(5, 0), b = play(5, 0), c = play(6, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  ASSERT_EQ(a.size(), 12u);
  EXPECT_NE(a[0].find("seats 2"), std::string::npos);
  EXPECT_NE(a[11].find("seats 3"), std::string::npos);
}

// A different virtual step changes only how often frames run, never what is played.
TEST(SimDeterminismTest, TheFrameStepDoesNotChangeTheGame) {
  Options o;
  o.games = 4;
  o.seats = 4;
  o.seed = 9;
  std::vector<std::string> fast, slow;
  run(o, [&](const GameResult& r) { fast.push_back(formatLine(r)); });
  o.step = 1.0 / 30;
  run(o, [&](const GameResult& r) { slow.push_back(formatLine(r)); });
  EXPECT_EQ(fast, slow);
}

}  // namespace
}  // namespace ruvo::sim
