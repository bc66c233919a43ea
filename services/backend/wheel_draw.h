// Where the reward wheel's random numbers come from: a generator of the backend's own, never the client.
#pragma once

#include <cstdint>
#include <functional>

namespace ruvo::backend {

using WheelDraw = std::function<int64_t(int64_t weightSum)>;

// Uniform draws from 1 to the weight sum off a 64-bit Mersenne twister; thread-safe.
WheelDraw SeededWheelDraw(uint64_t seed);
// The same, seeded from the system's random device: what a running server uses.
WheelDraw RandomWheelDraw();

}  // namespace ruvo::backend
