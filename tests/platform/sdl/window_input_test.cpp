// The window's translation of SDL events, under the dummy video driver: pointers in points from the
// bottom-left, Escape released as the back action, minimise and restore as pause and resume, close as
// quit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/canvas/screen.h"
#include "platform/engine/engine.h"
#include "platform/sdl/window.h"

namespace ruvo::sdl {
namespace {

// Keeps the routed pointer events so that the test can inspect them after the frame has run.
class Recorder : public engine::PointerRouter {
 public:
  void Route(const engine::PointerEvent& e) override { events.push_back(e); }
  std::vector<engine::PointerEvent> events;
};

class PauseWatch : public engine::Component {
 public:
  void OnApplicationPause(bool paused) override { changes.push_back(paused); }
  std::vector<bool> changes;
};

TEST(WindowInput, EventsBecomeEngineInput) {
  // The driver must be chosen before the window starts SDL's video.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  WindowOptions o;
  o.width = 800;
  o.height = 600;
  o.software = true;
  SdlWindow window(o);
  ASSERT_TRUE(window.Ok()) << window.Error();
  engine::Engine engine;
  window.Attach(engine);
  Recorder router;
  engine.GetInput().SetPointerRouter(&router);
  auto* watch = engine.CreateObject("watch")->AddComponent<PauseWatch>();
  int backs = 0;
  auto sub = engine.GetInput().onBack.Subscribe([&] { ++backs; });
  EXPECT_FLOAT_EQ(canvas::Screen::Get().width, 800);

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 50;
  // SDL copies a pushed event into its queue, so the same variable can be refilled for the next
  // one.
  SDL_PushEvent(&e);
  // Only the release of Escape is sent, with no press before it, and that alone must count as one
  // back action.
  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
  engine.RunFrame();
  ASSERT_EQ(router.events.size(), 1u);
  EXPECT_EQ(router.events[0].type, engine::PointerEvent::Type::Down);
  EXPECT_FLOAT_EQ(router.events[0].position.x, 100);
  // SDL counts y from the top, so 50 in a window 600 high becomes 600 - 50 = 550.
  EXPECT_FLOAT_EQ(router.events[0].position.y, 550) << "counted from the bottom";
  EXPECT_EQ(backs, 1);

  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&e);
  // Minimising gets a frame of its own, so the pause is delivered before the restore is queued.
  engine.RunFrame();
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  SDL_PushEvent(&e);
  engine.RunFrame();
  EXPECT_EQ(watch->changes, (std::vector<bool>{true, false}));

  e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  engine.RunFrame();
  EXPECT_TRUE(engine.QuitRequested());
  // The router is destroyed before the engine, because it was declared later, so the engine must
  // drop its pointer first.
  engine.GetInput().SetPointerRouter(nullptr);
  window.Detach(engine);
}

}  // namespace
}  // namespace ruvo::sdl
