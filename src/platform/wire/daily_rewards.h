// The daily reward cycle, shared by the backend (which decides and pays every claim) and the game (which
// shows the days): the coins of each day, and what a gap of two days or more does. The backend reads the
// last claim with its own clock, so a client's clock, set back or forward, claims nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ruvo::wire {

struct DailyRewardDay {
  std::string_view unit;  // the reward's name shown beside the number ("Coins")
  int coins = 0;
};

// Day d of the cycle is element d - 1; after the last day the cycle starts again at day 1.
std::span<const DailyRewardDay> DailyRewardCycle();
// A gap of two days or more since the last claim starts the cycle again at day 1.
inline constexpr bool kDailyRewardResetPrize = true;
inline constexpr int64_t kDailyRewardPeriodMs = 24LL * 3600 * 1000;
inline constexpr std::string_view kDailyRewardCurrency = "CN";
// The player data records the backend writes with each claim (the game only reads them).
inline constexpr const char* kLastRewardKey = "lastReward";
inline constexpr const char* kLastRewardTimeKey = "lastRewardTime";

// What can be claimed at `nowMs` after the last claim of day `lastDay` at `lastClaimMs` (none: never
// claimed): the day (1-based), or 0 when nothing is due yet. `dueMs` is when the next claim is due (the
// last claim plus one period; `nowMs` when due). A last claim later than `nowMs` (a clock that went back)
// is not due until a full period after it.
struct DailyRewardDue {
  int day = 0;
  int64_t dueMs = 0;
};
DailyRewardDue DailyRewardDueAt(int lastDay, std::optional<int64_t> lastClaimMs, int64_t nowMs,
                                int cycleLength, bool resetPrize);

// Unix milliseconds as the round-trip text the records keep ("2026-12-23T01:23:20.0000000Z", UTC), and back
// (nullopt for anything else).
std::string RoundTripText(int64_t unixMs);
std::optional<int64_t> ParseRoundTripMs(std::string_view text);

}  // namespace ruvo::wire
