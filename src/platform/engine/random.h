// Seedable generators. The engine keeps two streams: one for what changes the game (shuffles, names,
// stakes, computer colours), one for looks (card tilt, backgrounds), so the same seed gives the same game
// with or without a window. The mapping to ranges is our own, so every build and platform draws the same
// numbers from the same seed.
#pragma once

#include <cstdint>

namespace ruvo::engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) { Seed(seed); }
  void Seed(uint64_t seed);

  // An integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  // A float in [min, max].
  float Range(float min, float max);
  // A fraction in [0, 1).
  double Next01();
  uint64_t NextU64();

 private:
  uint64_t s_[4];
};

}  // namespace ruvo::engine
