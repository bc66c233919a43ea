#include "platform/wire/fortune_wheel.h"

#include <algorithm>
#include <array>

namespace ruvo::wire {
namespace {

// Eight sectors; a paid spin is worth a little less than its price on average (about 114 of 120 coins).
constexpr std::array<WheelSector, 8> kSectors{{
    {25, 200},
    {50, 200},
    {75, 150},
    {100, 150},
    {150, 100},
    {200, 100},
    {300, 60},
    {500, 40},
}};

}  // namespace

std::span<const WheelSector> WheelSectors() {
  return kSectors;
}

int64_t WheelWeightSum(std::span<const WheelSector> sectors) {
  int64_t sum = 0;
  for (const auto& s : sectors)
    sum += std::max(s.weight, 0);
  return sum;
}

int PickWheelSector(std::span<const WheelSector> sectors, int64_t r) {
  if (r < 1 || r > WheelWeightSum(sectors)) return -1;
  int64_t running = 0;
  for (size_t i = 0; i < sectors.size(); ++i) {
    running += std::max(sectors[i].weight, 0);
    if (running >= r) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace ruvo::wire
