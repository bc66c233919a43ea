// The SQLite implementation of the backend store: one database file in WAL mode. Writes run on the
// store's own writing thread: callers queue them and wait. The thread takes every write queued at that
// moment into one transaction, each in a savepoint of its own (so one call's failure undoes only that
// call), commits it with one fsync and only then tells the callers; writes queued during the fsync form
// the next transaction (group commit). No caller's lock is held through the fsync. Reads run on the
// caller's thread, on read-only connections that see only committed transactions.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "services/storage/store.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace ruvo::storage {

struct StoredAdView;

struct SqliteOptions {
  std::string path;          // database file; created when missing
  int busyTimeoutMs = 5000;  // how long a call waits for a lock held by another process
  bool fullSync = true;      // fsync on every commit: durable across power loss, not only a crash
  // The write-ahead log is checkpointed and cut back to this size while the server runs.
  int64_t walLimitBytes = 64LL << 20;
  // Tests only: called on the writing thread after a write's statements ran; true makes the store act as
  // SQLite does after a disk-full or I/O error, which rolls back the whole open transaction by itself.
  std::function<bool(const char* what)> failTransaction;
};

class SqliteStore final : public Store {
 public:
  // Opens (and if needed creates) the database. Throws StoreUnavailable when it cannot.
  explicit SqliteStore(const SqliteOptions& options);
  ~SqliteStore() override;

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
  struct Connection {
    std::mutex mutex;
    std::unique_ptr<SQLite::Database> db;
    std::unordered_map<const char*, std::unique_ptr<SQLite::Statement>> statements;
  };
  // A reading connection, in turn; the writer's own for an in-memory database, which cannot be shared.
  Connection& Reader() {
    if (!readers_[0]) return writer_;
    return *readers_[nextReader_.fetch_add(1, std::memory_order_relaxed) % readers_.size()];
  }
  template <typename F>
  auto Run(Connection& c, const char* what, F&& body) -> decltype(body());
  // A prepared statement from the connection's cache, reset and with its bindings cleared.
  static SQLite::Statement& Prepare(Connection& c, const char* sql);
  bool AccountExists(const std::string& playerId);
  // On the writer, inside a write.
  std::optional<int64_t> ReadWheelStart(const std::string& playerId);
  void PutWheelStart(const std::string& playerId, int64_t startedMs);
  // In the writer's transaction.
  std::optional<StoredAdView> ReadAdView(const std::string& viewId);
  void MarkAdViewPaid(const std::string& viewId);
  int64_t CountRecords(const std::string& playerId);
  void ApplyGamesWon(const std::string& playerId, const std::string& newValue, int64_t nowMs);

  // One queued write. Its fields change under queueMutex_ only.
  struct WriteJob {
    const char* what = "";
    std::function<void()> run;  // the call's statements, on the writing thread; throws on failure
    bool finished = false;      // its transaction committed (or it failed)
    std::exception_ptr failure;
  };
  // Queues the call's statements and returns their result once the transaction holding them committed.
  template <typename F>
  auto Write(const char* what, F&& body) -> decltype(body());
  // Queues statements nobody waits for (their loss harms nobody); `body` owns what it uses.
  void WriteLater(const char* what, std::function<void()> body);
  // Write() of the player's call, once per idempotency key (none: every time).
  template <typename F>
  auto WriteOnce(const char* what, const std::string& playerId, RequestKey* key, F&& body)
      -> decltype(body());
  void WriterLoop();
  void RunBatch(const std::vector<std::shared_ptr<WriteJob>>& jobs);
  void Finish(WriteJob& job, std::exception_ptr failure);
  void CheckpointLoop();

  SqliteOptions options_;
  Connection writer_;  // used by the writing thread (and, for an in-memory database, by the readers)
  std::array<std::unique_ptr<Connection>, 4> readers_;  // reads run in parallel, one per connection
  std::atomic<unsigned> nextReader_{0};
  std::mutex queueMutex_;
  std::condition_variable queueWake_;  // a write was queued, or the store stops
  std::condition_variable jobDone_;    // writes finished
  std::deque<std::shared_ptr<WriteJob>> queue_;
  bool stopWrites_ = false;
  int64_t nextKeyPurgeMs_ = 0;  // writing thread only
  int logFrames_ = 0;           // frames in the log after the last commit; writing thread only
  std::thread writerThread_;
  std::unique_ptr<SQLite::Database> checkpointDb_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace ruvo::storage
