// ruvo-sim: plays offline tables headless, as fast as the machine allows, and checks every turn.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/sim/sim_runner.h"

int main(int argc, char** argv) {
  CLI::App app{"Plays offline Ruvo tables headless with a fast-forward clock and checks every turn."};
  ruvo::sim::Options o;
  std::string seats = "all";
  app.add_option("--games", o.games, "number of games to play")->check(CLI::Range(1, 10000000));
  app.add_option("--seats", seats, "seats at the table: 2, 3, 4, or all (2, 3 and 4 in turns of 10 games)")
      ->check(CLI::IsMember({"2", "3", "4", "all"}));
  app.add_option("--seed", o.seed, "seed of the game's random stream");
  app.add_option("--step", o.step, "virtual seconds per frame")->check(CLI::Range(0.001, 60.0));
  app.add_option("--forget-shout", o.forgetShoutChance, "chance that the local seat forgets to shout")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--max-turns", o.maxTurns, "turns after which a game that has not ended counts as failed")
      ->check(CLI::Range(1, 1000000));
  // Prints the help or the error and returns from main, so the lines below see only values that
  // passed the checks above.
  CLI11_PARSE(app, argc, argv);
  // The membership check leaves just "2", "3" and "4" for stoi, so it cannot throw; 0 makes the
  // runner rotate the seat counts.
  o.seats = seats == "all" ? 0 : std::stoi(seats);

  const auto summary = ruvo::sim::run(o, [](const ruvo::sim::GameResult& r) {
    std::printf("%s\n", ruvo::sim::formatLine(r).c_str());
    // Flushed per game, so a pipe or log file shows each result at once even if a later game hangs
    // or crashes.
    std::fflush(stdout);
  });
  std::printf("%d games, %d failed\n", summary.games, summary.failed);
  // A nonzero exit status lets a script notice a failed game.
  return summary.failed > 0 ? 1 : 0;
}
