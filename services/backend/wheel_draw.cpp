/*
 * Builds draw functions that share one locked generator among their copies, so a copied function
 * continues the same sequence instead of repeating it.
 */
#include "services/backend/wheel_draw.h"

#include <memory>
#include <mutex>
#include <random>

namespace ruvo::backend {

WheelDraw SeededWheelDraw(uint64_t seed) {
  struct Generator {
    std::mutex mutex;
    std::mt19937_64 engine;
  };
  auto generator = std::make_shared<Generator>();
  generator->engine.seed(seed);
  return [generator](int64_t weightSum) -> int64_t {
    // The distribution needs a range of at least one value; 0 lies outside every valid draw.
    if (weightSum < 1) return 0;
    std::uniform_int_distribution<int64_t> pick(1, weightSum);
    std::lock_guard lock(generator->mutex);
    return pick(generator->engine);
  };
}

WheelDraw RandomWheelDraw() {
  std::random_device device;
  return SeededWheelDraw((static_cast<uint64_t>(device()) << 32) ^ device());
}

}  // namespace ruvo::backend
