// One frame of the headless engine with a busy scene: 10,000 objects (each with an updating component)
// and 1,000 tweens running.
#include <benchmark/benchmark.h>

#include "platform/engine/harness.h"

namespace ruvo::engine {
namespace {

struct Spinner : Component {
  float angle = 0;
  void Update() override { angle += GetEngine().Time().deltaTime; }
};

void BM_FrameWithObjectsAndTweens(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int tweens = static_cast<int>(state.range(1));
  Harness harness;
  Engine& engine = harness.GetEngine();
  GameObject* root = engine.CreateObject("root");
  std::vector<GameObject*> all;
  for (int i = 0; i < objects; ++i) {
    // Each tenth object hangs from the root and the rest from the one before, giving chains ten
    // deep: o0 to o9, then o10 starts at the root again.
    GameObject* parent = i % 10 == 0 ? root : all.back();
    GameObject* o = parent->CreateChild("o" + std::to_string(i));
    o->AddComponent<Spinner>();
    all.push_back(o);
  }
  // The stride of 7 gives 1,000 tweens distinct targets among 10,000 objects (0, 7, ... 6993),
  // spread over all depths of the chains.
  for (int i = 0; i < tweens; ++i)
    tween::LocalMove(*all[static_cast<size_t>(i * 7) % all.size()], {100, 50, 0}, 2.0f)
        .SetLoops(LoopType::PingPong, -1)
        .SetEase(Ease::CubicInOut);
  // These frames run before the timed loop, so work done once in the first frames is not measured.
  harness.Frames(2);
  for (auto _ : state) engine.RunFrame();
  state.counters["tweens"] = static_cast<double>(engine.Tweens().Count());
}
BENCHMARK(BM_FrameWithObjectsAndTweens)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ruvo::engine
