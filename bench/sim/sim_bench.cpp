// Offline games per second on one core, in fast-forward: whole tables (deal, turns, shouts, results and
// the next deal) with the local seat played by the computer policy.
#include <benchmark/benchmark.h>

#include "app/sim/sim_runner.h"

namespace ruvo::sim {
namespace {

void BM_OfflineGames(benchmark::State& state) {
  Options o;
  o.games = static_cast<int>(state.range(1));
  o.seats = static_cast<int>(state.range(0));
  int failed = 0;
  long long games = 0;
  for (auto _ : state) {
    const Summary s = run(o, [](const GameResult&) {});
    failed += s.failed;
    games += s.games;
    ++o.seed;
  }
  state.counters["games_per_s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  if (failed) state.SkipWithError("some games failed");
}
BENCHMARK(BM_OfflineGames)
    ->Args({2, 50})
    ->Args({3, 50})
    ->Args({4, 50})
    ->Args({0, 60})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ruvo::sim
