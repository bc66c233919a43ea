// News, leaderboards, friends and currency operations of the backend.
#include "services/backend/backend_service.h"
#include "services/backend/input_rules.h"
#include "services/backend/request_fields.h"

namespace ruvo::backend {
using nlohmann::json;

json BackendService::GetTitleNews(const Caller&, const json& body) {
  // A missing count means 10 items. A count outside the range is refused rather than clamped, and
  // the check comes before the cast to size_t below, where a negative number would turn into a
  // huge one.
  const int64_t count = OptionalInteger(body, "count").value_or(10);
  if (count < 1 || count > kMaxNewsItems) Fail(ErrorCode::kInvalidParams, "count must be 1 to 100");
  json items = json::array();
  for (const auto& item : title_.LatestNews(static_cast<size_t>(count), clock_.steadyMs())) {
    items.push_back(
        {{"newsId", item.newsId}, {"title", item.title}, {"body", item.body}, {"timestamp", item.timestamp}});
  }
  return {{"news", items}};
}

json BackendService::GetLeaderboard(const Caller&, const json& body) {
  const std::string name = RequiredString(body, "statisticName");
  // Two statistics exist here, the weekly one and the all-time one. Any other name is refused
  // before the store is asked.
  const bool weekly = name == storage::kWeeklyStatistic;
  if (!weekly && name != storage::kAllTimeStatistic)
    Fail(ErrorCode::kStatisticNotFound, "no statistic named " + name);
  const int64_t count = OptionalInteger(body, "maxResultsCount").value_or(10);
  if (count < 1 || count > kMaxLeaderboardPage)
    Fail(ErrorCode::kInvalidParams, "maxResultsCount must be 1 to 100");
  const int64_t start = OptionalInteger(body, "startPosition").value_or(0);
  if (start < 0 || start > 1000000) Fail(ErrorCode::kInvalidParams, "startPosition must be 0 to 1000000");

  // Read once and used for the rows, the version and the reset time, so one answer cannot mix two
  // weeks when the request falls on the week's turn.
  const int64_t now = clock_.unixMs();
  json rows = json::array();
  for (const auto& row :
       store_->GetLeaderboard(name, static_cast<int>(start), static_cast<int>(count), now)) {
    rows.push_back({{"position", row.position},
                    {"playerId", row.playerId},
                    {"displayName", row.displayName},
                    {"statValue", row.value},
                    {"avatarUrl", row.avatarUrl}});
  }
  json out{{"statisticName", name}, {"leaderboard", rows}};
  if (weekly) {
    // The week functions work in seconds while the clock gives milliseconds, hence the division.
    // The week's start serves as the version, so it changes with each week; the all-time board
    // stays at 0.
    out["version"] = storage::WeekStart(now / 1000);
    // Multiplied back by 1000 because FormatIsoUtc takes milliseconds.
    out["nextReset"] = FormatIsoUtc(storage::NextWeekStart(now / 1000) * 1000);
  } else {
    out["version"] = 0;
  }
  return out;
}

json BackendService::GetFriends(const Caller& caller, const json&) {
  json friends = json::array();
  for (const auto& f : store_->GetFriends(caller.playerId)) {
    friends.push_back({{"playerId", f.playerId}, {"displayName", f.displayName}, {"avatarUrl", f.avatarUrl}});
  }
  return {{"friends", friends}};
}

json BackendService::AddFriend(const Caller& caller, const json& body) {
  const std::string friendId = RequiredString(body, "friendPlayerId");
  // Checked before the store is called, so a player's own id never reaches it as a friend.
  if (friendId == caller.playerId) Fail(ErrorCode::kInvalidParams, "a player cannot befriend itself");
  switch (store_->AddFriend(caller.playerId, friendId, clock_.unixMs(), caller.key)) {
    case storage::FriendOutcome::kAdded:
      return {{"added", true}};
    case storage::FriendOutcome::kAlreadyFriends:
      Fail(ErrorCode::kUsersAlreadyFriends, "already friends");
    case storage::FriendOutcome::kNoSuchPlayer:
      Fail(ErrorCode::kAccountNotFound, "no account " + friendId);
  }
  // Reached only if the store returns a value outside the three cases, as each of them returns or
  // fails.
  Fail(ErrorCode::kInternalError, "unexpected friend outcome");
}

json BackendService::AddCurrency(const Caller& caller, const json& body) {
  return ChangeCurrency(caller, body, false);
}

json BackendService::SubtractCurrency(const Caller& caller, const json& body) {
  return ChangeCurrency(caller, body, true);
}

// Shared by add and subtract. An add passes the per-call limit, then takes its amount from the
// hourly budget, then changes the balance; a subtraction goes straight to the balance.
json BackendService::ChangeCurrency(const Caller& caller, const json& body, bool subtract) {
  const std::string code = RequiredString(body, "currency");
  if (!options_.startingBalances.count(code)) Fail(ErrorCode::kInvalidParams, "no currency " + code);
  const auto amount = OptionalInteger(body, "amount");
  // The test for a missing amount must come first, since the others dereference it. Zero is
  // accepted, and the upper bound means that negating the amount below cannot overflow.
  if (!amount || *amount < 0 || *amount > kMaxCurrencyAmount)
    Fail(ErrorCode::kInvalidParams, "amount must be an integer from 0 to 2147483647");
  const PlayerLimits& limits = options_.limits;
  // Winnings and rewards are granted by the client; what one call and one hour may grant is bounded here.
  // Taking coins away needs no such bound.
  const std::string bucket = code + ":" + caller.playerId;
  if (!subtract) {
    if (*amount > limits.maxCoinsPerAdd)
      Fail(ErrorCode::kAmountAboveLimit,
           "one currency/add grants at most " + std::to_string(limits.maxCoinsPerAdd) + " " + code);
    // The full amount is taken before the store is touched, and a nonzero result is the wait in
    // seconds sent to the client. Every later path that grants nothing must give the amount back:
    // an add of 500 that ends in kOverflow takes 500 here and refunds 500 below.
    if (int wait = coinBudget_.Take(bucket, clock_.steadyMs(), static_cast<double>(*amount)))
      throw ApiFailure{{ErrorCode::kCurrencyRateExceeded,
                        "the hourly budget of " + code + " is spent: retry after the given seconds", wait}};
  }
  storage::CurrencyChange change;
  try {
    // The store gets a signed change: subtracting 30 passes -30, adding 30 passes 30.
    change = store_->ChangeBalance(caller.playerId, code, subtract ? -*amount : *amount, limits.maxBalance,
                                   caller.key);
  } catch (...) {
    // The store threw, so the budget is restored before the error travels on. A subtraction took
    // nothing and refunds nothing.
    if (!subtract) coinBudget_.Refund(bucket, static_cast<double>(*amount));
    throw;
  }
  // A repeat of an add already applied (its idempotency key) grants nothing new.
  const bool replayed = caller.key && caller.key->replayed;
  if (!subtract && (change.outcome != storage::CurrencyOutcome::kApplied || replayed))
    coinBudget_.Refund(bucket, static_cast<double>(*amount));
  // The refund above has to come before this switch, because the failing cases leave the method
  // through Fail.
  switch (change.outcome) {
    case storage::CurrencyOutcome::kApplied:
      break;
    case storage::CurrencyOutcome::kInsufficientFunds:
      Fail(ErrorCode::kInsufficientFunds, "the balance of " + code + " is " + std::to_string(change.balance) +
                                              ", less than " + std::to_string(*amount));
    case storage::CurrencyOutcome::kOverflow:
      Fail(ErrorCode::kCurrencyOverflow,
           "the balance of " + code + " may be at most " + std::to_string(limits.maxBalance));
    case storage::CurrencyOutcome::kNoAccount:
      Fail(ErrorCode::kAccountNotFound, "the account is gone");
  }
  return {{"currency", code}, {"balance", change.balance}, {"changedBy", subtract ? -*amount : *amount}};
}

}  // namespace ruvo::backend
