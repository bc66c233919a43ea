// What both stores decide the same way: new player ids, the games-won counter's text, and how a keyed
// write's outcome is recorded beside its idempotency key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/storage/store.h"

namespace ruvo::storage {

// How often a store deletes the idempotency keys whose lifetime is over.
inline constexpr int64_t kKeyPurgeIntervalMs = 60'000;

// 16 upper-case hex digits from the system's random source, like the ids players already see. Throws
// StoreUnavailable when there is no random source.
std::string NewPlayerId();

// A decimal counter of at most 18 digits; anything else is not a counter.
std::optional<int64_t> ParseCounter(const std::string& text);

// The outcome of a keyed write as recorded with its key, and back.
std::string OutcomeText(bool done);
std::string OutcomeText(const CurrencyChange& change);
std::string OutcomeText(FriendOutcome outcome);
void ParseOutcome(const std::string& text, bool* done);
void ParseOutcome(const std::string& text, CurrencyChange* change);
void ParseOutcome(const std::string& text, FriendOutcome* outcome);
std::string OutcomeText(const AchievementAdvance& advance);
void ParseOutcome(const std::string& text, AchievementAdvance* advance);
std::string OutcomeText(const WheelResult& result);
void ParseOutcome(const std::string& text, WheelResult* result);

// What a wheel spin does with the waiting period's start and the balance read in its transaction: the
// answer, whose balance and waitStartedMs are what to store when the outcome is kSpun.
WheelResult PlanWheelSpin(const WheelSpin& spin, int64_t waitStartedMs, int64_t balance, int64_t nowMs);

std::string OutcomeText(const AdViewCompletion& completion);
void ParseOutcome(const std::string& text, AdViewCompletion* completion);

// The states of a stored ad view. A view spent on a wheel spin is paid: it pays nothing more.
inline constexpr int kAdViewOpen = 0;
inline constexpr int kAdViewPaid = 1;
inline constexpr int kAdViewSuperseded = 2;

// A view as its row reads inside a transaction.
struct StoredAdView {
  std::string owner;
  std::string placement;
  int64_t startedMs = 0;
  int64_t readyMs = 0;
  int state = kAdViewOpen;
};

// Whether `playerId` may have the stored view (nullopt: none) paid at `nowMs`, by "ads/complete" or by a
// wheel spin alike: kPaid when it may, else why not. `placementFits` says whether the view's placement is
// one this call pays; checked after the owner, so another player's view tells nothing of its kind.
AdViewOutcome CheckAdView(const std::optional<StoredAdView>& view, const std::string& playerId,
                          bool placementFits, int64_t nowMs);
// The wheel's refusal of a view CheckAdView refused.
WheelOutcome WheelOutcomeOf(AdViewOutcome refused);

// What a reward of `reward` may add to `balance` without passing `maxBalance`: paying never fails for a
// purse that is nearly full.
int64_t PayableReward(int64_t reward, int64_t balance, int64_t maxBalance);

std::string OutcomeText(const DailyRewardResult& result);
void ParseOutcome(const std::string& text, DailyRewardResult* result);

// What a daily reward claim does with the stored records (either may be missing) and the balance read in its
// transaction: the answer; when kClaimed, `day` and `lastClaimMs` are what to store and `balance` the new
// balance.
DailyRewardResult PlanDailyRewardClaim(const DailyRewardClaim& claim,
                                       const std::optional<std::string>& lastDay,
                                       const std::optional<std::string>& lastTime, int64_t balance,
                                       int64_t nowMs);

// What an achievement step does to the stored progress `current` (an empty id: none yet) with the evidence
// and the currency balance read in its transaction: the answer, whose completedSteps and completed are
// what to store when the outcome is kAdvanced and its rewardPaid what to add to the balance.
AchievementAdvance PlanAchievementStep(const AchievementStep& step, const AchievementProgress& current,
                                       const AchievementEvidence& evidence, int64_t balance);

}  // namespace ruvo::storage
