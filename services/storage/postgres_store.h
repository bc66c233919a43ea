// The PostgreSQL implementation of the backend store, for several ruvo-server nodes sharing one database.
// Every write is one transaction on a pooled connection and is answered once PostgreSQL committed it
// (PostgreSQL groups concurrent commits into one WAL flush itself). The writes of one player are serialised
// by a row lock on the player's account, so balance changes, record counts and idempotency keys see the
// latest committed state whichever node wrote it. The schema is created and migrated at start, under an
// advisory lock, so nodes that start together migrate once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/storage/store.h"

namespace ruvo::storage {

struct PostgresOptions {
  // libpq connection URI, e.g. postgresql://ruvo@127.0.0.1:5432/ruvo (parameters such as connect_timeout
  // may follow after '?').
  std::string url;
  int connections = 16;  // at most this many open at once; calls beyond wait for one
};

// The schema version this build creates and migrates to.
inline constexpr int kPostgresSchemaVersion = 4;

// The URI without its user information (user, password), for logs.
std::string RedactedStoreUrl(const std::string& url);

class PostgresStore final : public Store {
 public:
  // Connects, creates or migrates the schema. Throws StoreUnavailable when the database cannot be reached
  // or holds a schema newer than this build knows.
  explicit PostgresStore(const PostgresOptions& options);
  ~PostgresStore() override;

  std::optional<LoginOutcome> LoginWithCustomId(const std::string& customId, bool create,
                                                const std::map<std::string, int64_t>& startingBalances,
                                                int64_t nowMs) override;
  std::optional<Account> GetAccount(const std::string& playerId) override;
  bool SetDisplayName(const std::string& playerId, const std::string& name,
                      RequestKey* key = nullptr) override;
  bool SetAvatarUrl(const std::string& playerId, const std::string& url, RequestKey* key = nullptr) override;
  std::map<std::string, DataRecord> GetPlayerData(const std::string& playerId, bool publicOnly,
                                                  const std::vector<std::string>& keys,
                                                  size_t maxBytes = kNoByteLimit) override;
  bool UpdatePlayerData(const std::string& playerId, const std::vector<DataWrite>& writes, int64_t nowMs,
                        size_t maxKeys = kNoKeyLimit, RequestKey* key = nullptr) override;
  std::map<std::string, int64_t> GetBalances(const std::string& playerId) override;
  CurrencyChange ChangeBalance(const std::string& playerId, const std::string& code, int64_t delta,
                               int64_t maxBalance = kNoBalanceLimit, RequestKey* key = nullptr) override;
  std::vector<Statistic> GetStatistics(const std::string& playerId, int64_t nowMs) override;
  std::vector<LeaderboardRow> GetLeaderboard(const std::string& statistic, int start, int count,
                                             int64_t nowMs) override;
  FriendOutcome AddFriend(const std::string& playerId, const std::string& friendId, int64_t nowMs,
                          RequestKey* key = nullptr) override;
  std::vector<Friend> GetFriends(const std::string& playerId) override;
  std::vector<AchievementProgress> GetAchievements(const std::string& playerId) override;
  AchievementAdvance AdvanceAchievement(const std::string& playerId, const AchievementStep& step,
                                        int64_t nowMs, RequestKey* key = nullptr) override;
  bool StartAdView(const AdView& view) override;
  AdViewCompletion CompleteAdView(const std::string& playerId, const std::string& viewId, int64_t nowMs,
                                  int64_t maxBalance = kNoBalanceLimit, RequestKey* key = nullptr,
                                  const std::string& unpaidPlacement = {}) override;
  std::optional<int64_t> WheelWaitStart(const std::string& playerId, int64_t nowMs) override;
  WheelResult SpinWheel(const std::string& playerId, const WheelSpin& spin, int64_t nowMs,
                        RequestKey* key = nullptr) override;
  DailyRewardResult ClaimDailyReward(const std::string& playerId, const DailyRewardClaim& claim,
                                     int64_t nowMs, RequestKey* key = nullptr) override;

 private:
  struct Connection;  // one libpq connection
  // A pooled connection, handed back when the lease ends; a broken one is dropped instead.
  class Lease;
  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> connection);

  // Runs `body(transaction)` in one transaction and commits it: retried on a serialisation failure, a
  // deadlock or a key another transaction inserted at the same moment, and once on a fresh connection
  // when the connection broke before the commit. Database failures surface as StoreUnavailable.
  template <typename Transaction, typename F>
  auto Run(const char* what, F&& body);
  // A write of the player's: its account row locked first; once per idempotency key (none: every time).
  template <typename F>
  auto WriteOnce(const char* what, const std::string& playerId, RequestKey* key, F&& body);

  PostgresOptions options_;
  std::mutex poolMutex_;
  std::condition_variable poolFree_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;  // connections handed out or idle
  std::atomic<int64_t> nextKeyPurgeMs_{0};
};

}  // namespace ruvo::storage
