// The free-reward wheel as the backend runs it and the client draws it: the sectors in wheel order with
// their coins and weights, the price of a paid spin and the wait between free spins. The backend picks
// the sector with its own random numbers and pays it; the client only turns the wheel to the answer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ruvo::wire {

struct WheelSector {
  int value = 100;   // coins paid
  int weight = 100;  // relative chance
};

// In wheel order: sector i (0-based) sits at (360 / n) × (i + 1) degrees.
std::span<const WheelSector> WheelSectors();

inline constexpr int kWheelSpinPrice = 120;                   // coins per paid spin
inline constexpr int64_t kWheelFreeSpinWaitMs = 6 * 3600000;  // between free spins
inline constexpr std::string_view kWheelCurrency = "CN";
// The rewarded-video placement whose completed view stands for the free spin. A view of it is spent by a
// spin, never paid by "ads/complete", and a view of any other placement cannot spin: one view pays once.
inline constexpr std::string_view kWheelVideoPlacement = "wheelSpin";

// The sector that the draw `r` (1 to the sum of the weights, inclusive) lands on: the first whose running
// sum of weights reaches `r`. Every unit of weight is one outcome, so a sector's chance is exactly its
// share of the sum. -1 when the draw is out of range or no sector has weight.
int PickWheelSector(std::span<const WheelSector> sectors, int64_t r);
int64_t WheelWeightSum(std::span<const WheelSector> sectors);

}  // namespace ruvo::wire
