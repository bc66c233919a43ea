// A store that times every call of the store it wraps into the process's metrics
// (ruvo_store_call_seconds by operation, and ruvo_store_failures_total for calls the database could not
// serve), and otherwise passes everything through unchanged.
#pragma once

#include <memory>

#include "services/metrics/metrics.h"
#include "services/storage/store.h"

namespace ruvo::storage {

// Each override wraps the matching call of the inner store in a lambda and hands it to Timed with
// a fixed operation label. The RequestKey pointer goes through as it came, so what the inner store
// writes into the key reaches the caller. A method added to Store needs an override of the same
// kind here to be measured.
class MeteredStore final : public Store {
 public:
  // Shares ownership of the wrapped store, which must not be null: the calls dereference it
  // unchecked.
  explicit MeteredStore(std::shared_ptr<Store> inner) : inner_(std::move(inner)) {}

  std::optional<LoginOutcome> LoginWithCustomId(const std::string& customId, bool create,
                                                const std::map<std::string, int64_t>& startingBalances,
                                                int64_t nowMs) override {
    // One label covers both the login of a known player and, with `create`, the making of an
    // account, so their times land in the same series.
    return Timed("login",
                 [&] { return inner_->LoginWithCustomId(customId, create, startingBalances, nowMs); });
  }
  std::optional<Account> GetAccount(const std::string& playerId) override {
    return Timed("account", [&] { return inner_->GetAccount(playerId); });
  }
  bool SetDisplayName(const std::string& playerId, const std::string& name, RequestKey* key) override {
    return Timed("display_name", [&] { return inner_->SetDisplayName(playerId, name, key); });
  }
  bool SetAvatarUrl(const std::string& playerId, const std::string& url, RequestKey* key) override {
    return Timed("avatar_url", [&] { return inner_->SetAvatarUrl(playerId, url, key); });
  }
  std::map<std::string, DataRecord> GetPlayerData(const std::string& playerId, bool publicOnly,
                                                  const std::vector<std::string>& keys,
                                                  size_t maxBytes) override {
    return Timed("read_data", [&] { return inner_->GetPlayerData(playerId, publicOnly, keys, maxBytes); });
  }
  bool UpdatePlayerData(const std::string& playerId, const std::vector<DataWrite>& writes, int64_t nowMs,
                        size_t maxKeys, RequestKey* key) override {
    return Timed("write_data",
                 [&] { return inner_->UpdatePlayerData(playerId, writes, nowMs, maxKeys, key); });
  }
  std::map<std::string, int64_t> GetBalances(const std::string& playerId) override {
    return Timed("balances", [&] { return inner_->GetBalances(playerId); });
  }
  CurrencyChange ChangeBalance(const std::string& playerId, const std::string& code, int64_t delta,
                               int64_t maxBalance, RequestKey* key) override {
    // A refusal such as insufficient funds comes back as a value, so it is timed like an applied
    // change and does not count as a failure.
    return Timed("currency", [&] { return inner_->ChangeBalance(playerId, code, delta, maxBalance, key); });
  }
  std::vector<Statistic> GetStatistics(const std::string& playerId, int64_t nowMs) override {
    return Timed("statistics", [&] { return inner_->GetStatistics(playerId, nowMs); });
  }
  std::vector<LeaderboardRow> GetLeaderboard(const std::string& statistic, int start, int count,
                                             int64_t nowMs) override {
    return Timed("leaderboard", [&] { return inner_->GetLeaderboard(statistic, start, count, nowMs); });
  }
  FriendOutcome AddFriend(const std::string& playerId, const std::string& friendId, int64_t nowMs,
                          RequestKey* key) override {
    return Timed("add_friend", [&] { return inner_->AddFriend(playerId, friendId, nowMs, key); });
  }
  std::vector<Friend> GetFriends(const std::string& playerId) override {
    return Timed("friends", [&] { return inner_->GetFriends(playerId); });
  }
  std::vector<AchievementProgress> GetAchievements(const std::string& playerId) override {
    return Timed("achievements", [&] { return inner_->GetAchievements(playerId); });
  }
  AchievementAdvance AdvanceAchievement(const std::string& playerId, const AchievementStep& step,
                                        int64_t nowMs, RequestKey* key) override {
    return Timed("advance_achievement",
                 [&] { return inner_->AdvanceAchievement(playerId, step, nowMs, key); });
  }
  bool StartAdView(const AdView& view) override {
    return Timed("start_ad_view", [&] { return inner_->StartAdView(view); });
  }
  AdViewCompletion CompleteAdView(const std::string& playerId, const std::string& viewId, int64_t nowMs,
                                  int64_t maxBalance, RequestKey* key,
                                  const std::string& unpaidPlacement) override {
    return Timed("complete_ad_view", [&] {
      return inner_->CompleteAdView(playerId, viewId, nowMs, maxBalance, key, unpaidPlacement);
    });
  }
  std::optional<int64_t> WheelWaitStart(const std::string& playerId, int64_t nowMs) override {
    // With PostgresStore inside, this is one query once the player's wait is known, and a second,
    // locking transaction before that.
    return Timed("wheel", [&] { return inner_->WheelWaitStart(playerId, nowMs); });
  }
  WheelResult SpinWheel(const std::string& playerId, const WheelSpin& spin, int64_t nowMs,
                        RequestKey* key) override {
    return Timed("wheel_spin", [&] { return inner_->SpinWheel(playerId, spin, nowMs, key); });
  }
  DailyRewardResult ClaimDailyReward(const std::string& playerId, const DailyRewardClaim& claim,
                                     int64_t nowMs, RequestKey* key) override {
    return Timed("claim_daily_reward", [&] { return inner_->ClaimDailyReward(playerId, claim, nowMs, key); });
  }

 private:
  // Makes the call once and returns its result. A call that returns is observed in the histogram;
  // one that throws StoreUnavailable adds to the failure counter only, and an exception of another
  // type touches neither. The call must return a value, because the result is held in a variable
  // while its time is recorded.
  template <typename F>
  auto Timed(const char* operation, F&& call) -> decltype(call()) {
    auto& registry = metrics::Registry::Global();
    // The steady clock does not jump when the system time is set. The span includes whatever the
    // inner store spends on waiting for a connection or on further attempts.
    const auto started = std::chrono::steady_clock::now();
    try {
      auto result = call();
      registry
          .HistogramOf("ruvo_store_call_seconds", "Time of a backend store call", {{"operation", operation}})
          .Observe(std::chrono::steady_clock::now() - started);
      return result;
    } catch (const StoreUnavailable&) {
      registry
          .CounterOf("ruvo_store_failures_total", "Backend store calls the database could not serve",
                     {{"operation", operation}})
          .Add();
      // Rethrows the same exception, so the caller handles it as it would with the inner store
      // alone.
      throw;
    }
  }

  std::shared_ptr<Store> inner_;
};

}  // namespace ruvo::storage
