// CPU use of the client sitting on the table with nothing moving: the real window loop (SDL; the dummy
// video driver when there is no display) on the four-seat table while it waits for the local player,
// for N seconds (default 10). Prints frames drawn, idle waits and CPU seconds / wall seconds.
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/canvas/event_system.h"
#include "platform/engine/engine.h"
#include "platform/sdl/run_loop.h"
#include "platform/sdl/window.h"
#include "table_setup.h"

namespace {
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
  ruvo::engine::EngineOptions engineOptions;
  engineOptions.realClock = true;
  ruvo::engine::Engine engine(engineOptions);
  ruvo::sdl::WindowOptions windowOptions;
  windowOptions.software = true;
  ruvo::sdl::SdlWindow window(windowOptions);
  if (!window.Ok()) {
    std::fprintf(stderr, "table_idle_cpu: %s\n", window.Error().c_str());
    return 1;
  }
  window.Attach(engine);
  ruvo::canvas::EventSystem events(engine);
  ruvo::GameScene* table = ruvo::bench::OpenTable(engine, 4);
  if (!table) return 1;
  // The deal runs to the local player's turn (6 s), then the wait is measured. Both marks come from an
  // SDL timer thread, so the measurement adds no scheduled call of its own to the engine (pending calls
  // make the loop wake more often).
  static double cpuAtStart = 0;
  static std::chrono::steady_clock::time_point wallAtStart;
  static Uint32 measureMs = Uint32(seconds * 1000);
  SDL_AddTimer(
      6000,
      [](Uint32, void*) -> Uint32 {
        cpuAtStart = cpuSeconds();
        wallAtStart = std::chrono::steady_clock::now();
        SDL_AddTimer(
            measureMs,
            [](Uint32, void*) -> Uint32 {
              SDL_Event quit{};
              quit.type = SDL_QUIT;
              SDL_PushEvent(&quit);
              return 0;
            },
            nullptr);
        return 0;
      },
      nullptr);
  const auto stats = ruvo::sdl::RunWindowLoop(engine, window);
  const double cpu = cpuSeconds() - cpuAtStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtStart).count();
  std::printf(
      "table idle: %.1f s wall, %.3f s CPU (%.2f%% of one core); %llu frames, %llu idle waits in all; "
      "local player to move: %s\n",
      wall, cpu, 100 * cpu / wall, stats.frames, stats.idleWaits, table->mCurPlayerIndex == 0 ? "yes" : "no");
  window.Detach(engine);
  return 0;
}
