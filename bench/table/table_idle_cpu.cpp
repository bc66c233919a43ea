// CPU use of the client sitting on the table with nothing moving: the real window loop (SDL; the dummy
// video driver when there is no display) on the four-seat table while it waits for the local player,
// for N seconds (default 10). Prints frames drawn, idle waits and CPU seconds / wall seconds.
//   table_idle_cpu [seconds] [--pause] [--size WxH]
// --pause opens the pause screen once the local player is to move and measures that instead.
#include <SDL.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/canvas/event_system.h"
#include "platform/engine/engine.h"
#include "platform/sdl/run_loop.h"
#include "platform/sdl/window.h"
#include "table/view/game_scene_ui_controller.h"
#include "table_setup.h"

namespace {
std::atomic<bool> measuring{false};

// Counts, on the main thread, the frames run and drawn and the waits on pending calls while measuring.
struct Meter : ruvo::engine::Component {
  ruvo::sdl::SdlWindow* window = nullptr;
  unsigned long long frames = 0, drawnAtStart = 0, drawn = 0, pendingFrames = 0;
  bool started = false;
  void Update() override {
    if (!measuring) return;
    if (!started) {
      started = true;
      drawnAtStart = window->ObjectRenderer().DrawnFrames();
    }
    ++frames;
    drawn = window->ObjectRenderer().DrawnFrames() - drawnAtStart;
    auto& scheduler = GetEngine().GetScheduler();
    if (scheduler.CallCount() > 0 || scheduler.RoutineCount() > 0) ++pendingFrames;
  }
};

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  bool pause = false;
  int width = 1280, height = 720;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pause") == 0)
      pause = true;
    else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
      std::sscanf(argv[++i], "%dx%d", &width, &height);
    else
      seconds = std::atof(argv[i]);
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
  ruvo::engine::EngineOptions engineOptions;
  engineOptions.realClock = true;
  ruvo::engine::Engine engine(engineOptions);
  ruvo::sdl::WindowOptions windowOptions;
  windowOptions.software = true;
  windowOptions.width = width;
  windowOptions.height = height;
  ruvo::sdl::SdlWindow window(windowOptions);
  if (!window.Ok()) {
    std::fprintf(stderr, "table_idle_cpu: %s\n", window.Error().c_str());
    return 1;
  }
  window.Attach(engine);
  ruvo::canvas::EventSystem events(engine);
  ruvo::GameScene* table = ruvo::bench::OpenTable(engine, 4);
  if (!table) return 1;
  auto* meterObject = engine.Scenes().PersistentScene().CreateObject("IdleMeter");
  auto* meter = meterObject->AddComponent<Meter>();
  meter->window = &window;
  // The deal runs to the local player's turn (6 s), then the wait is measured. Both marks come from an
  // SDL timer thread, so the measurement adds no scheduled call of its own to the engine (pending calls
  // make the loop wake more often).
  static bool pauseWanted = false;
  pauseWanted = pause;
  static double cpuAtStart = 0;
  static std::chrono::steady_clock::time_point wallAtStart;
  static Uint32 measureMs = Uint32(seconds * 1000);
  SDL_AddTimer(
      6000,
      [](Uint32, void*) -> Uint32 {
        if (pauseWanted) {
          // The pause key goes through the event queue like a player's; the measurement starts a
          // second later, once the screen's entry is over.
          SDL_Event key{};
          key.type = SDL_KEYDOWN;
          key.key.keysym.sym = SDLK_ESCAPE;
          key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
          SDL_PushEvent(&key);
          key.type = SDL_KEYUP;
          SDL_PushEvent(&key);
          SDL_Delay(1000);
        }
        cpuAtStart = cpuSeconds();
        measuring = true;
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
  auto* hud = dynamic_cast<ruvo::tableview::GameSceneUIController*>(table->mHud);
  std::printf(
      "table idle%s at %dx%d: %.1f s wall, %.3f s CPU (%.2f%% of one core); %llu frames, %llu idle waits in "
      "all; local player to move: %s; paused: %s\n"
      "while measured: %llu frames run, %llu drawn, %llu with calls or routines pending\n",
      pause ? " (pause screen)" : "", width, height, wall, cpu, 100 * cpu / wall, stats.frames,
      stats.idleWaits, table->mCurPlayerIndex == 0 ? "yes" : "no", hud && hud->gamePaused ? "yes" : "no",
      meter->frames, meter->drawn, meter->pendingFrames);
  window.Detach(engine);
  return 0;
}
