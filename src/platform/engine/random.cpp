/*
 * Produces repeatable random numbers. Seed spreads one 64-bit value over the four state words,
 * NextU64 advances that state, and the other methods map its output, so equal seeds and an equal
 * order of calls give equal results.
 */
#include "platform/engine/random.h"

namespace ruvo::engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
  // SplitMix advances seed by reference, so each word comes out of a different step.
  for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::NextU64() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

double Random::Next01() { return static_cast<double>(NextU64() >> 11) * 0x1.0p-53; }

int Random::Range(int min, int maxExclusive) {
  // Returns without drawing, so an empty range does not move the sequence on.
  if (maxExclusive <= min) return min;
  // Widened first because the difference can exceed an int, as from -2000000000 to 2000000000.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection sampling keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t x;
  do {
    x = NextU64();
  } while (x >= limit);
  return static_cast<int>(min + static_cast<int64_t>(x % span));
}

float Random::Range(float min, float max) {
  if (max <= min) return min;
  const double f = static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
  return static_cast<float>(min + (max - min) * f);
}

}  // namespace ruvo::engine
