#include "platform/sdl/run_loop.h"

#include <SDL.h>

#include "platform/canvas/screen.h"

namespace ruvo::sdl {

RunLoopStats RunWindowLoop(engine::Engine& engine, SdlWindow& window) {
  RunLoopStats stats;
  const Uint64 freq = SDL_GetPerformanceFrequency();
  bool quietWake = false;  // this frame was woken by the timeout alone, with nothing moving
  while (!engine.QuitRequested()) {
    const Uint64 start = SDL_GetPerformanceCounter();
    // A frame nobody asked for is drawn only when it would show something else than the last one (a
    // timer ring that filled, a label a scheduled call changed); an idle table then costs no drawing.
    window.ObjectRenderer().SetDrawOnlyIfChanged(quietWake);
    engine.RunFrame();
    ++stats.frames;
    if (engine.QuitRequested()) break;
    const bool moving = engine.Tweens().Count() > 0 || canvas::Screen::ConsumeAnimating();
    quietWake = false;
    if (moving) {
      // vsync normally paces us; without it (or when it returns early) hold the frame to 60 per second.
      const double spent = double(SDL_GetPerformanceCounter() - start) / double(freq);
      if (spent < 1.0 / 60) SDL_Delay(Uint32((1.0 / 60 - spent) * 1000));
      continue;
    }
    // Idle: scheduled calls and routines are checked a few times per second; with nothing at all
    // pending the loop wakes only for events.
    const bool pending = engine.GetScheduler().CallCount() > 0 || engine.GetScheduler().RoutineCount() > 0;
    ++stats.idleWaits;
    quietWake = !window.WaitForEvent(pending ? 30 : 1000);
  }
  window.ObjectRenderer().SetDrawOnlyIfChanged(false);
  stats.drawn = window.ObjectRenderer().DrawnFrames();
  return stats;
}

}  // namespace ruvo::sdl
