// Plays offline tables headless on a fast-forward virtual clock: the local seat is driven by the
// computer policy through the local player's own operations, the table is checked at every turn start,
// and each game is reported in one line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ruvo::sim {

struct Options {
  int games = 10;
  int seats = 0;  // 2, 3 or 4; 0: all, in blocks of kBlock games per seat count
  uint64_t seed = 1;
  double step = 2.0;  // virtual seconds per frame; large steps make the waits and flights instant
  double forgetShoutChance = 0.25;
  int maxTurns = 2000;
  double stallSeconds = 600;  // virtual time without a turn start after which a game counts as hung
  static constexpr int kBlock = 10;
};

struct GameResult {
  int index = 0;
  int seats = 0;
  int winner = -1;
  int turns = 0;
  int cardsDrawn = 0;
  int penalties = 0;
  int recycles = 0;
  bool failed = false;
  std::string failure;
};

struct Summary {
  int games = 0;
  int failed = 0;
  double virtualSeconds = 0;
  long long frames = 0;
};

std::string formatLine(const GameResult& r);
// Runs the games; `onGame` receives every result as soon as it is known.
Summary run(const Options& options, const std::function<void(const GameResult&)>& onGame);

}  // namespace ruvo::sim
