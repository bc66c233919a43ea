// Frame time of the dressed four-seat table in mid-game: one engine frame (input, update, tweens, late
// update with the table's view components) and one draw of the whole table and HUD by the software
// renderer into an offscreen target (1280x720; RUVO_BENCH_SIZE=WIDTHxHEIGHT for another size). One
// table serves every benchmark of the process: the engine's screen and current-engine state are
// process-wide, so tables are not built twice.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "backend/player_preference.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/image.h"
#include "platform/engine/harness.h"
#include "platform/engine/object.h"
#include "platform/sdl/offscreen.h"
#include "table/game_scene.h"
#include "table_setup.h"

namespace {

struct Table {
  Table(int w, int h) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    target = std::make_unique<ruvo::sdl::OffscreenTarget>(w, h);
    target->Attach(harness.GetEngine());
    events = std::make_unique<ruvo::canvas::EventSystem>(harness.GetEngine());
    table = ruvo::bench::OpenTable(harness.GetEngine(), 4);
    // Mid-game: the deal is over and the local player is to move.
    harness.RunUntil([&] { return table && table->mCurPlayerIndex == 0 && table->mCanPlay; }, 30);
    harness.Advance(1.0);
    target->Draw(harness.GetEngine());  // rasterises every sprite once
  }
  ~Table() {
    ruvo::PlayerPreference::bind(nullptr);
    target->Detach(harness.GetEngine());
    events.reset();
  }
  ruvo::engine::Harness harness;
  std::unique_ptr<ruvo::sdl::OffscreenTarget> target;
  std::unique_ptr<ruvo::canvas::EventSystem> events;
  ruvo::GameScene* table = nullptr;
};

Table& SharedTable() {
  static Table* table = [] {
    int w = 1280, h = 720;
    if (const char* size = std::getenv("RUVO_BENCH_SIZE")) std::sscanf(size, "%dx%d", &w, &h);
    return new Table(w, h);  // lives to the end of the process
  }();
  return *table;
}

void BM_FourSeatTableFrame(benchmark::State& state) {
  Table& t = SharedTable();
  if (!t.table) return state.SkipWithError("the table did not load");
  for (auto _ : state) {
    t.harness.Frames(1);
    t.target->Draw(t.harness.GetEngine());
  }
  const auto& stats = t.target->ObjectRenderer().Stats();
  state.counters["images"] = double(stats.images);
  state.counters["texts"] = double(stats.texts);
}
BENCHMARK(BM_FourSeatTableFrame)->Unit(benchmark::kMillisecond);

// The engine side alone (no drawing): what the table's logic and view components cost per frame.
void BM_FourSeatTableUpdateOnly(benchmark::State& state) {
  Table& t = SharedTable();
  if (!t.table) return state.SkipWithError("the table did not load");
  for (auto _ : state)
    t.harness.Frames(1);
}
BENCHMARK(BM_FourSeatTableUpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
