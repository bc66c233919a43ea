// The window's frame loop. While something moves (tweens, clips, scroll inertia, pressed pointers) it
// draws every frame at the display's pace; when nothing does it sleeps in SDL_WaitEventTimeout until an
// event arrives or a scheduled call may be due, and a frame woken only by the timeout is redrawn at most
// four times a second (enough for a countdown), so an idle window costs next to nothing.
#pragma once

#include "platform/engine/engine.h"
#include "platform/sdl/window.h"

namespace ruvo::sdl {

struct RunLoopStats {
  unsigned long long frames = 0, idleWaits = 0, drawn = 0;
};

// Runs until the engine is asked to quit.
RunLoopStats RunWindowLoop(engine::Engine& engine, SdlWindow& window);

}  // namespace ruvo::sdl
