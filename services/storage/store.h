// The game backend's storage interface. The SQLite store implements it today; a PostgreSQL store can sit
// behind the same calls later. Every write is one transaction: when a call returns, its change is durable.
// Any failure of the underlying database surfaces as StoreUnavailable, never as a partial write: a call
// that throws has changed nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ruvo::storage {

// The database cannot serve the call (locked beyond the busy timeout, disk full, I/O error, ...). The
// call had no effect; the caller may retry later.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Account {
  std::string playerId;
  std::string customId;
  std::string displayName;
  std::string avatarUrl;
  int64_t createdMs = 0;
  int64_t lastLoginMs = 0;
};

struct LoginOutcome {
  Account account;
  bool created = false;
};

struct DataRecord {
  std::string value;
  bool isPublic = false;
  int64_t updatedMs = 0;
};

// One entry of a data write; no value deletes the key.
struct DataWrite {
  std::string key;
  std::optional<std::string> value;
  bool isPublic = false;
  // A decimal counter that never goes down: a value below the stored one (a write that arrives after a
  // later one, say) leaves the stored one.
  bool keepHigher = false;
};

// A data write would leave the player with more records than it may keep. The write had no effect.
class DataQuotaExceeded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The records a read asks for are larger than the caller takes in one answer (only a player that stored
// more than the backend now allows can have such records).
class ResultTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kNoKeyLimit = static_cast<size_t>(-1);
inline constexpr size_t kNoByteLimit = static_cast<size_t>(-1);
inline constexpr int64_t kNoBalanceLimit = INT64_MAX;

struct Statistic {
  std::string name;
  int64_t value = 0;
  int64_t version = 0;  // the weekly statistic's version is the start of its week (Unix seconds)
};

struct LeaderboardRow {
  int position = 0;  // 0 = first
  std::string playerId;
  std::string displayName;
  std::string avatarUrl;
  int64_t value = 0;
};

struct Friend {
  std::string playerId;
  std::string displayName;
  std::string avatarUrl;
};

enum class CurrencyOutcome { kApplied, kInsufficientFunds, kOverflow, kNoAccount };

struct CurrencyChange {
  CurrencyOutcome outcome = CurrencyOutcome::kApplied;
  int64_t balance = 0;  // the balance after the call (unchanged when refused)
};

enum class FriendOutcome { kAdded, kAlreadyFriends, kNoSuchPlayer };

// A player's progress on one achievement, as the backend keeps it.
struct AchievementProgress {
  std::string id;
  int64_t completedSteps = 0;
  bool completed = false;
};

// What the player's records show, read in the transaction of an achievement step: what the step may not
// go beyond.
struct AchievementEvidence {
  int64_t friends = 0;
  std::map<std::string, int64_t> counters;  // the decimal records asked for by `AchievementStep::counters`
};

// One report of progress: `count` steps more, never above `stepsToComplete` nor above what `earnedSteps`
// makes of the evidence. Completing pays `reward` in `currency` once (up to `maxBalance`).
struct AchievementStep {
  std::string id;
  int64_t count = 1;
  int64_t stepsToComplete = 1;
  int64_t reward = 0;
  std::string currency = "CN";
  int64_t maxBalance = kNoBalanceLimit;
  std::vector<std::string> counters;  // records to read as evidence
  std::function<int64_t(const AchievementEvidence&)> earnedSteps;
};

enum class AchievementOutcome { kAdvanced, kNotEarned, kNoAccount };

struct AchievementAdvance {
  AchievementOutcome outcome = AchievementOutcome::kAdvanced;
  int64_t completedSteps = 0;
  bool completed = false;
  int64_t rewardPaid = 0;  // coins this call paid (0 but on the call that completed it)
  int64_t balance = 0;     // the currency's balance after the call
};

// A rewarded video the backend has seen start. Its reward is paid by CompleteAdView once, and not before
// `readyMs` on the server's clock: the client's word that it watched is never enough.
struct AdView {
  std::string viewId;
  std::string playerId;
  std::string placement;
  int64_t reward = 0;
  std::string currency = "CN";
  int64_t startedMs = 0;
  int64_t readyMs = 0;  // the earliest completion
};

enum class AdViewOutcome {
  kPaid,
  kUnknownView,  // no such view (or one forgotten a day after it started)
  kNotYours,     // another player's view
  kTooEarly,     // before the view's readyMs
  kAlreadyPaid,
  kSuperseded,  // the player started a later view before completing this one
  kNoAccount,
  kWrongPlacement,  // a view of a placement this call does not pay (a wheel spin's view)
};

struct AdViewCompletion {
  AdViewOutcome outcome = AdViewOutcome::kPaid;
  int64_t rewardPaid = 0;
  int64_t balance = 0;  // the currency's balance after the call
  int64_t readyMs = 0;  // the view's earliest completion (kTooEarly: when to try again)
};

// How long a started view is kept; a completion after that finds no view.
inline constexpr int64_t kAdViewLifetimeMs = 24LL * 3600 * 1000;

// One spin of the free-reward wheel, its sector already drawn by the backend. A free spin is due
// `waitMs` after the start of the player's waiting period (its last free spin, or before any the first look
// at the wheel); a paid one takes `price` first and is refused below zero. The prize is paid up to
// `maxBalance`.
struct WheelSpin {
  bool free = true;
  // A video spin: the id of a view of `viewPlacement` that stands for the free spin. It is due whatever
  // the wait, restarts it, and spends the view: it must be the player's, still open, not superseded and
  // ready on the server's clock, as a view "ads/complete" pays. Empty: a spin without a video.
  std::string viewId;
  std::string viewPlacement;
  int64_t price = 0;
  int64_t waitMs = 0;
  int sector = 0;
  int64_t prize = 0;
  std::string currency = "CN";
  int64_t maxBalance = kNoBalanceLimit;
};

enum class WheelOutcome {
  kSpun,
  kNotDue,
  kInsufficientFunds,
  kNoAccount,
  // A video spin's view, refused as "ads/complete" would refuse it, or of another placement.
  kViewUnknown,
  kViewNotYours,
  kViewTooEarly,
  kViewSpent,  // already spent on a spin (or paid)
  kViewSuperseded,
  kViewWrongPlacement,
};

struct WheelResult {
  WheelOutcome outcome = WheelOutcome::kSpun;
  int sector = 0;
  int64_t prizePaid = 0;
  int64_t balance = 0;        // the currency's balance after the call
  int64_t waitStartedMs = 0;  // the start of the free spin's waiting period after the call
  int64_t viewReadyMs = 0;    // kViewTooEarly: when the view may spin
};

// One daily reward claim: the coins of each day of the cycle (day d is element d - 1), the records it reads
// and writes, and the rule of a gap (see wire::DailyRewardDueAt).
struct DailyRewardClaim {
  std::vector<int64_t> coins;
  bool resetPrize = true;
  std::string currency = "CN";
  int64_t maxBalance = kNoBalanceLimit;
  std::string lastRewardKey = "lastReward";          // the day claimed last, decimal
  std::string lastRewardTimeKey = "lastRewardTime";  // its time, round-trip text (UTC)
};

enum class DailyRewardOutcome { kClaimed, kNotDue, kNoAccount };

struct DailyRewardResult {
  DailyRewardOutcome outcome = DailyRewardOutcome::kClaimed;
  int day = 0;              // claimed: the day paid; not due: the day claimed last
  int64_t rewardPaid = 0;   // coins this call paid
  int64_t balance = 0;      // the currency's balance after the call
  int64_t lastClaimMs = 0;  // the stored claim time after the call (this one's when claimed)
  int64_t nextDueMs = 0;    // when the next claim is due
};

// A write's idempotency key: the first call with it applies the write and records its outcome in the same
// transaction; a later call of the same player with the same key applies nothing and returns the recorded
// outcome (with `replayed` set). `request` describes the call (operation and arguments): the same key with
// another request throws KeyReused. Keys are kept kRequestKeyLifetimeMs after their first use.
struct RequestKey {
  std::string key;
  std::string request;
  int64_t nowMs = 0;
  bool replayed = false;  // out
};
inline constexpr int64_t kRequestKeyLifetimeMs = 24LL * 3600 * 1000;

// The idempotency key was first used for a different request; nothing was applied.
class KeyReused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Statistic names the store maintains. Both count games won, computed from writes of the player data
// record "gamesWon" (a decimal counter the game keeps): the all-time board holds the highest value written,
// the weekly board how far this week's highest value is above the highest written before the week began
// (Monday 00:00 UTC). Writing a lower value and then a higher one again counts nothing twice.
inline constexpr const char* kGamesWonKey = "gamesWon";
inline constexpr const char* kAllTimeStatistic = "HighScoreLeaderboard";
inline constexpr const char* kWeeklyStatistic = "WeeklyLeaderboard";
// Not a board: per week, the all-time value as it stood when the week's first write came.
inline constexpr const char* kWeekBaseStatistic = "gamesWonBeforeWeek";

class Store {
 public:
  virtual ~Store() = default;

  // Finds the account of the custom id, or creates it (with the starting balances) when `create` is set.
  // Records the login time. No account and no `create`: nullopt.
  virtual std::optional<LoginOutcome> LoginWithCustomId(
      const std::string& customId, bool create, const std::map<std::string, int64_t>& startingBalances,
      int64_t nowMs) = 0;
  virtual std::optional<Account> GetAccount(const std::string& playerId) = 0;
  virtual bool SetDisplayName(const std::string& playerId, const std::string& name,
                              RequestKey* key = nullptr) = 0;
  virtual bool SetAvatarUrl(const std::string& playerId, const std::string& url,
                            RequestKey* key = nullptr) = 0;

  // Reads the player's records: every record, or only the public ones; `keys` empty means all keys. Only
  // the records asked for are read, one at a time; ResultTooLarge once their keys and values pass
  // `maxBytes`.
  virtual std::map<std::string, DataRecord> GetPlayerData(const std::string& playerId, bool publicOnly,
                                                          const std::vector<std::string>& keys,
                                                          size_t maxBytes = kNoByteLimit) = 0;
  // Applies all entries in one transaction, together with the statistics they feed. False when there is no
  // such account; DataQuotaExceeded when the write would add records beyond `maxKeys`.
  virtual bool UpdatePlayerData(const std::string& playerId, const std::vector<DataWrite>& writes,
                                int64_t nowMs, size_t maxKeys = kNoKeyLimit, RequestKey* key = nullptr) = 0;

  virtual std::map<std::string, int64_t> GetBalances(const std::string& playerId) = 0;
  // Adds `delta` (negative to subtract). A change that would take the balance below zero, or above
  // `maxBalance`, is refused.
  virtual CurrencyChange ChangeBalance(const std::string& playerId, const std::string& code, int64_t delta,
                                       int64_t maxBalance = kNoBalanceLimit, RequestKey* key = nullptr) = 0;

  // The player's statistics as they stand at `nowMs` (a weekly value from an earlier week reads as 0).
  virtual std::vector<Statistic> GetStatistics(const std::string& playerId, int64_t nowMs) = 0;
  // Top rows of a statistic from `start` (0-based), at most `count`.
  virtual std::vector<LeaderboardRow> GetLeaderboard(const std::string& statistic, int start, int count,
                                                     int64_t nowMs) = 0;

  virtual FriendOutcome AddFriend(const std::string& playerId, const std::string& friendId, int64_t nowMs,
                                  RequestKey* key = nullptr) = 0;
  virtual std::vector<Friend> GetFriends(const std::string& playerId) = 0;

  // The player's progress, one entry per achievement it has made progress on.
  virtual std::vector<AchievementProgress> GetAchievements(const std::string& playerId) = 0;
  // One transaction: reads the evidence and the progress, adds the step, and on completion pays the
  // reward. A completed achievement stays as it is (and pays nothing again). A step beyond the evidence
  // is kNotEarned and changes nothing.
  virtual AchievementAdvance AdvanceAchievement(const std::string& playerId, const AchievementStep& step,
                                                int64_t nowMs, RequestKey* key = nullptr) = 0;

  // Records a started view. The player's earlier views that were not completed are superseded (one
  // view runs at a time, so rewards cannot be collected faster than videos play), and views older than
  // kAdViewLifetimeMs are forgotten. False when there is no such account.
  virtual bool StartAdView(const AdView& view) = 0;
  // One transaction: checks the view belongs to the player, is open and ready at `nowMs`, marks it paid
  // and adds its reward (up to `maxBalance`). A view of `unpaidPlacement` (the wheel's, which a spin
  // spends) is kWrongPlacement. Anything else changes nothing.
  virtual AdViewCompletion CompleteAdView(const std::string& playerId, const std::string& viewId,
                                          int64_t nowMs, int64_t maxBalance = kNoBalanceLimit,
                                          RequestKey* key = nullptr,
                                          const std::string& unpaidPlacement = {}) = 0;

  // The start of the player's free-spin waiting period; the first call records `nowMs` as that start.
  // nullopt when there is no such account.
  virtual std::optional<int64_t> WheelWaitStart(const std::string& playerId, int64_t nowMs) = 0;
  // One transaction: checks the free spin is due (or takes the paid spin's price, or spends the video
  // spin's view), pays the prize, restarts the waiting period of a free or video spin and records the spin.
  // A refused spin changes nothing.
  virtual WheelResult SpinWheel(const std::string& playerId, const WheelSpin& spin, int64_t nowMs,
                                RequestKey* key = nullptr) = 0;

  // One transaction: reads the last claim records, and when a claim is due at `nowMs` pays that day's coins
  // (up to `maxBalance`) and writes the two records (the day, `nowMs`). Not due: kNotDue, nothing changes.
  virtual DailyRewardResult ClaimDailyReward(const std::string& playerId, const DailyRewardClaim& claim,
                                             int64_t nowMs, RequestKey* key = nullptr) = 0;
};

// Start of the week containing `unixSeconds`: Monday 00:00 UTC, in Unix seconds.
int64_t WeekStart(int64_t unixSeconds);
inline int64_t NextWeekStart(int64_t unixSeconds) {
  return WeekStart(unixSeconds) + 7 * 86400;
}

}  // namespace ruvo::storage
