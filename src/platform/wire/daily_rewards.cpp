#include "platform/wire/daily_rewards.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace ruvo::wire {

namespace {

// A week: the seventh day is worth the wait.
constexpr std::array<DailyRewardDay, 7> kCycle{{
    {"Coins", 100},
    {"Coins", 150},
    {"Coins", 200},
    {"Coins", 250},
    {"Coins", 300},
    {"Coins", 400},
    {"Coins", 1000},
}};

}  // namespace

std::span<const DailyRewardDay> DailyRewardCycle() {
  return kCycle;
}

DailyRewardDue DailyRewardDueAt(int lastDay, std::optional<int64_t> lastClaimMs, int64_t nowMs,
                                int cycleLength, bool resetPrize) {
  if (!lastClaimMs || cycleLength < 1) return {1, nowMs};
  // Whole periods since the last claim. One that lies ahead (the clock went back) counts as none: it is
  // not due until a full period after it, so setting a clock back never makes a claim due early.
  const int64_t dueMs = *lastClaimMs + kDailyRewardPeriodMs;
  if (nowMs < dueMs) return {0, dueMs};
  const int64_t periods = (nowMs - *lastClaimMs) / kDailyRewardPeriodMs;
  const int last = (lastDay < 1 || lastDay > cycleLength) ? 0 : lastDay;
  if (periods >= 2 && resetPrize) return {1, nowMs};
  // The next day of the cycle; after its last day (or without a readable day), day 1.
  return {last >= cycleLength ? 1 : last + 1, nowMs};
}

std::string RoundTripText(int64_t unixMs) {
  using namespace std::chrono;
  const sys_time<milliseconds> t{milliseconds(unixMs)};
  const auto day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{t - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03lld0000Z", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                int(time.minutes().count()), int(time.seconds().count()),
                static_cast<long long>(time.subseconds().count()));
  return text;
}

std::optional<int64_t> ParseRoundTripMs(std::string_view text) {
  using namespace std::chrono;
  const std::string s(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, consumed = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &consumed) != 6)
    return std::nullopt;
  const year_month_day date{year(y), month(mo), day(d)};
  if (!date.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  std::string_view rest = std::string_view(s).substr(consumed);
  int64_t ms = 0;
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    int digits = 0;
    for (int64_t scale = 100; !rest.empty() && rest.front() >= '0' && rest.front() <= '9'; scale /= 10) {
      ms += (rest.front() - '0') * scale;
      rest.remove_prefix(1);
      ++digits;
    }
    if (digits == 0) return std::nullopt;
  }
  if (rest != "Z") return std::nullopt;
  const auto t = sys_days(date) + hours(h) + minutes(mi) + seconds(sec);
  return duration_cast<milliseconds>(t.time_since_epoch()).count() + ms;
}

}  // namespace ruvo::wire
