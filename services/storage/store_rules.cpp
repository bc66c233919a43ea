/*
 * Decides what the store's calls do without touching a database: the planning functions take
 * values already read and the caller's clock, and return a result that still has to be written.
 * They clamp rewards to the room left under a balance limit, so a full purse lowers a payout
 * instead of refusing the call. The paired text functions turn a result into numbers separated by
 * spaces and back, so a recorded outcome can be answered again. Both halves of a pair must keep
 * the same field order.
 */
#include "services/storage/store_rules.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/wire/daily_rewards.h"

namespace ruvo::storage {

// Eight random bytes become 16 uppercase hex digits. A failing random source throws, because the
// buffer would then hold no usable id.
std::string NewPlayerId() {
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw StoreUnavailable("no random source for a player id");
  // Sixteen digits plus the terminator: each snprintf writes two digits and a NUL, which the next
  // round overwrites.
  char text[17];
  for (int i = 0; i < 8; ++i)
    std::snprintf(text + 2 * i, 3, "%02X", bytes[i]);
  return std::string(text, 16);
}

// Accepts digits only, so a sign, a space or a decimal point gives nullopt, while leading zeros
// pass ("007" is 7).
std::optional<int64_t> ParseCounter(const std::string& text) {
  // Eighteen nines still fit in int64_t, so with this bound the loop below cannot overflow.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string OutcomeText(bool done) {
  return done ? "1" : "0";
}
std::string OutcomeText(const CurrencyChange& change) {
  // The outcome is stored as its enumerator's number: reordering the enum would change the meaning
  // of outcomes already recorded.
  return std::to_string(static_cast<int>(change.outcome)) + " " + std::to_string(change.balance);
}
std::string OutcomeText(FriendOutcome outcome) {
  return std::to_string(static_cast<int>(outcome));
}
void ParseOutcome(const std::string& text, bool* done) {
  *done = text == "1";
}
void ParseOutcome(const std::string& text, CurrencyChange* change) {
  int outcome = 0;
  long long balance = 0;
  // "1 250" reads back as kInsufficientFunds with balance 250. Fields missing from the text keep
  // the zeros set above.
  std::sscanf(text.c_str(), "%d %lld", &outcome, &balance);
  *change = {static_cast<CurrencyOutcome>(outcome), balance};
}
void ParseOutcome(const std::string& text, FriendOutcome* outcome) {
  *outcome = static_cast<FriendOutcome>(std::atoi(text.c_str()));
}

std::string OutcomeText(const AchievementAdvance& a) {
  return std::to_string(static_cast<int>(a.outcome)) + " " + std::to_string(a.completedSteps) + " " +
         (a.completed ? "1" : "0") + " " + std::to_string(a.rewardPaid) + " " + std::to_string(a.balance);
}
void ParseOutcome(const std::string& text, AchievementAdvance* a) {
  int outcome = 0, completed = 0;
  long long steps = 0, paid = 0, balance = 0;
  std::sscanf(text.c_str(), "%d %lld %d %lld %lld", &outcome, &steps, &completed, &paid, &balance);
  *a = {static_cast<AchievementOutcome>(outcome), steps, completed != 0, paid, balance};
}

std::string OutcomeText(const AdViewCompletion& c) {
  return std::to_string(static_cast<int>(c.outcome)) + " " + std::to_string(c.rewardPaid) + " " +
         std::to_string(c.balance) + " " + std::to_string(c.readyMs);
}
void ParseOutcome(const std::string& text, AdViewCompletion* c) {
  int outcome = 0;
  long long paid = 0, balance = 0, ready = 0;
  std::sscanf(text.c_str(), "%d %lld %lld %lld", &outcome, &paid, &balance, &ready);
  *c = {static_cast<AdViewOutcome>(outcome), paid, balance, ready};
}

// With reward 50, balance 980 and limit 1000 this gives 20; at or above the limit it gives 0.
// Raising a negative reward to 0 also keeps clamp's upper bound from falling below its lower one,
// which would be undefined.
int64_t PayableReward(int64_t reward, int64_t balance, int64_t maxBalance) {
  return std::clamp<int64_t>(maxBalance - balance, 0, std::max<int64_t>(reward, 0));
}

std::string OutcomeText(const DailyRewardResult& r) {
  return std::to_string(static_cast<int>(r.outcome)) + " " + std::to_string(r.day) + " " +
         std::to_string(r.rewardPaid) + " " + std::to_string(r.balance) + " " +
         std::to_string(r.lastClaimMs) + " " + std::to_string(r.nextDueMs);
}
void ParseOutcome(const std::string& text, DailyRewardResult* r) {
  int outcome = 0, day = 0;
  long long paid = 0, balance = 0, last = 0, next = 0;
  std::sscanf(text.c_str(), "%d %d %lld %lld %lld %lld", &outcome, &day, &paid, &balance, &last, &next);
  *r = {static_cast<DailyRewardOutcome>(outcome), day, paid, balance, last, next};
}

DailyRewardResult PlanDailyRewardClaim(const DailyRewardClaim& claim,
                                       const std::optional<std::string>& lastDay,
                                       const std::optional<std::string>& lastTime, int64_t balance,
                                       int64_t nowMs) {
  const int cycle = static_cast<int>(claim.coins.size());
  // A missing or unreadable day counts as 0, as if no day had been claimed.
  const int day = lastDay ? static_cast<int>(ParseCounter(*lastDay).value_or(0)) : 0;
  // A time that does not read (a record from before the backend kept it) counts as never claimed.
  const std::optional<int64_t> lastMs = lastTime ? wire::ParseRoundTripMs(*lastTime) : std::nullopt;
  const wire::DailyRewardDue due = wire::DailyRewardDueAt(day, lastMs, nowMs, cycle, claim.resetPrize);
  DailyRewardResult out;
  out.balance = balance;
  // Day 0 marks "not due"; the answer then repeats the stored day and time, and the balance stays
  // as it was.
  if (due.day == 0) {
    out.outcome = DailyRewardOutcome::kNotDue;
    out.day = day;
    out.lastClaimMs = lastMs.value_or(0);
    out.nextDueMs = due.dueMs;
    return out;
  }
  // Days count from 1, so day 1 pays coins[0]; the lookup below relies on the day lying within the
  // cycle.
  out.day = due.day;
  // Paid up to the balance's bound, like an achievement: a nearly full purse still records the claim.
  out.rewardPaid =
      std::clamp<int64_t>(claim.maxBalance - balance, 0, std::max<int64_t>(claim.coins[due.day - 1], 0));
  out.balance = balance + out.rewardPaid;
  out.lastClaimMs = nowMs;
  // The period runs from this claim, not from the moment it became due, so a late claim moves the
  // next one back.
  out.nextDueMs = nowMs + wire::kDailyRewardPeriodMs;
  return out;
}

AchievementAdvance PlanAchievementStep(const AchievementStep& step, const AchievementProgress& current,
                                       const AchievementEvidence& evidence, int64_t balance) {
  AchievementAdvance out{AchievementOutcome::kAdvanced, current.completedSteps, current.completed, 0,
                         balance};
  // A finished achievement is answered as it stands: a late or repeated report changes nothing and pays
  // nothing again.
  if (current.completed) return out;
  // A negative count adds nothing instead of taking steps back.
  const int64_t count = std::max<int64_t>(step.count, 0);
  const int64_t next = std::min(step.stepsToComplete, current.completedSteps + count);
  // Without an earnedSteps rule nothing counts as earned, so a step that would leave progress
  // above 0 is refused.
  const int64_t earned = step.earnedSteps ? step.earnedSteps(evidence) : 0;
  // A step is refused whole, not cut down: at 8 of 10 steps, a count of 5 aims for 10, and
  // evidence for 9 leaves the player at 8.
  if (next > earned) {
    out.outcome = AchievementOutcome::kNotEarned;
    return out;
  }
  out.completedSteps = next;
  if (next >= step.stepsToComplete) {
    out.completed = true;
    // Paid up to the balance's bound: completing never fails for a purse that is nearly full.
    out.rewardPaid = std::clamp<int64_t>(step.maxBalance - balance, 0, std::max<int64_t>(step.reward, 0));
    out.balance = balance + out.rewardPaid;
  }
  return out;
}

std::string OutcomeText(const WheelResult& r) {
  return std::to_string(static_cast<int>(r.outcome)) + " " + std::to_string(r.sector) + " " +
         std::to_string(r.prizePaid) + " " + std::to_string(r.balance) + " " +
         std::to_string(r.waitStartedMs) + " " + std::to_string(r.viewReadyMs);
}
void ParseOutcome(const std::string& text, WheelResult* r) {
  int outcome = 0, sector = 0;
  long long paid = 0, balance = 0, started = 0, ready = 0;
  // Outcomes recorded before video spins have five fields: their view time reads as 0.
  std::sscanf(text.c_str(), "%d %d %lld %lld %lld %lld", &outcome, &sector, &paid, &balance, &started,
              &ready);
  *r = {static_cast<WheelOutcome>(outcome), sector, paid, balance, started, ready};
}

// The order of checks decides the answer: another player's view is kNotYours whatever its state,
// and an expired one is unknown even if it was paid. kPaid here means only that the view may be
// paid; marking it is left to the caller.
AdViewOutcome CheckAdView(const std::optional<StoredAdView>& view, const std::string& playerId,
                          bool placementFits, int64_t nowMs) {
  if (!view) return AdViewOutcome::kUnknownView;
  if (view->owner != playerId) return AdViewOutcome::kNotYours;
  // A view exactly kAdViewLifetimeMs old still counts; one millisecond more and it is unknown.
  if (nowMs - view->startedMs > kAdViewLifetimeMs) return AdViewOutcome::kUnknownView;
  if (!placementFits) return AdViewOutcome::kWrongPlacement;
  if (view->state == kAdViewPaid) return AdViewOutcome::kAlreadyPaid;
  if (view->state == kAdViewSuperseded) return AdViewOutcome::kSuperseded;
  if (nowMs < view->readyMs) return AdViewOutcome::kTooEarly;
  return AdViewOutcome::kPaid;
}

WheelOutcome WheelOutcomeOf(AdViewOutcome refused) {
  switch (refused) {
    case AdViewOutcome::kNotYours:
      return WheelOutcome::kViewNotYours;
    case AdViewOutcome::kTooEarly:
      return WheelOutcome::kViewTooEarly;
    case AdViewOutcome::kAlreadyPaid:
      return WheelOutcome::kViewSpent;
    case AdViewOutcome::kSuperseded:
      return WheelOutcome::kViewSuperseded;
    case AdViewOutcome::kWrongPlacement:
      return WheelOutcome::kViewWrongPlacement;
    case AdViewOutcome::kNoAccount:
      return WheelOutcome::kNoAccount;
    // kPaid is no refusal, so callers should not pass it; it would come out as kViewUnknown.
    case AdViewOutcome::kPaid:
    case AdViewOutcome::kUnknownView:
      break;
  }
  return WheelOutcome::kViewUnknown;
}

WheelResult PlanWheelSpin(const WheelSpin& spin, int64_t waitStartedMs, int64_t balance, int64_t nowMs) {
  // Starts as the answer of a refused spin: nothing paid, balance and wait unchanged.
  WheelResult out{WheelOutcome::kSpun, spin.sector, 0, balance, waitStartedMs};
  // Tested before `free`, so a spin with a view id neither checks the wait nor takes a price.
  if (!spin.viewId.empty()) {
    // The view the caller checked stands for the free spin, whatever is left of the wait.
    out.waitStartedMs = nowMs;
  } else if (spin.free) {
    if (nowMs < waitStartedMs + spin.waitMs) {
      out.outcome = WheelOutcome::kNotDue;
      return out;
    }
    out.waitStartedMs = nowMs;
  } else {
    // A negative price becomes 0, so it cannot add coins.
    const int64_t price = std::max<int64_t>(spin.price, 0);
    if (balance < price) {
      out.outcome = WheelOutcome::kInsufficientFunds;
      return out;
    }
    // The price leaves before the prize is clamped, which makes room for it: balance 100, price
    // 30, prize 50 and limit 110 leave 70, pay 40 and end at 110. The wait stays untouched.
    balance -= price;
  }
  // Paid up to the balance's bound, as an achievement's reward: a nearly full purse still spins.
  out.prizePaid = std::clamp<int64_t>(spin.maxBalance - balance, 0, std::max<int64_t>(spin.prize, 0));
  out.balance = balance + out.prizePaid;
  return out;
}

}  // namespace ruvo::storage
