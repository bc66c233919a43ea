// The client's entry point. Until the window layer exists, the client runs a short headless demo of the
// engine so that ./play shows that the build works.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "platform/engine/harness.h"

namespace {

int RunHeadlessDemo(double seconds) {
  using namespace ruvo::engine;
  std::puts("Ruvo: the window is not built yet; running a short headless demo of the engine.");
  Harness harness;
  Engine& engine = harness.GetEngine();
  GameObject* card = engine.CreateObject("card");
  int bounces = 0;
  tween::LocalMove(*card, {0, 0, 0}, {400, 120, 0}, 0.5f)
      .SetEase(Ease::CircOut)
      .SetLoops(LoopType::PingPong, -1)
      .OnUpdate([&] {
        if (card->GetTransform().LocalPosition().x == 400.0f) ++bounces;
      });
  for (double t = 0; t < seconds; t += 0.5) {
    harness.Advance(0.5);
    const auto p = card->GetTransform().LocalPosition();
    std::printf("  t=%.1fs  card at (%.0f, %.0f)\n", engine.Time().time, p.x, p.y);
  }
  std::printf("Demo done: %llu frames on the virtual clock, %d arrivals.\n",
              static_cast<unsigned long long>(engine.Time().frameCount), bounces);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Ruvo, a colour-and-number shedding card game"};
  bool headless = false;
  double seconds = 3;
  app.add_flag("--headless", headless, "run without a window");
  app.add_option("--seconds", seconds, "length of the headless demo in virtual seconds")->check(CLI::Range(0.5, 60.0));
  CLI11_PARSE(app, argc, argv);
  return RunHeadlessDemo(seconds);
}
