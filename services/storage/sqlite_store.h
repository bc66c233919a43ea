// The SQLite implementation of the backend store: one database file in WAL mode, a writing and a reading
// connection each guarded by a mutex. Every write call returns only after the transaction holding it has
// committed; calls that arrive together share one transaction and one fsync (group commit), each in a
// savepoint of its own, so one call's failure undoes only that call.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "services/storage/store.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace ruvo::storage {

struct SqliteOptions {
  std::string path;          // database file; created when missing
  int busyTimeoutMs = 5000;  // how long a call waits for a lock held by another process
  bool fullSync = true;      // fsync on every commit: durable across power loss, not only a crash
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
  bool SetDisplayName(const std::string& playerId, const std::string& name) override;
  bool SetAvatarUrl(const std::string& playerId, const std::string& url) override;
  std::map<std::string, DataRecord> GetPlayerData(const std::string& playerId, bool publicOnly,
                                                  const std::vector<std::string>& keys,
                                                  size_t maxBytes = kNoByteLimit) override;
  bool UpdatePlayerData(const std::string& playerId, const std::vector<DataWrite>& writes, int64_t nowMs,
                        size_t maxKeys = kNoKeyLimit) override;
  std::map<std::string, int64_t> GetBalances(const std::string& playerId) override;
  CurrencyChange ChangeBalance(const std::string& playerId, const std::string& code, int64_t delta,
                               int64_t maxBalance = kNoBalanceLimit) override;
  std::vector<Statistic> GetStatistics(const std::string& playerId, int64_t nowMs) override;
  std::vector<LeaderboardRow> GetLeaderboard(const std::string& statistic, int start, int count,
                                             int64_t nowMs) override;
  FriendOutcome AddFriend(const std::string& playerId, const std::string& friendId, int64_t nowMs) override;
  std::vector<Friend> GetFriends(const std::string& playerId) override;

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
  int64_t CountRecords(const std::string& playerId);
  void ApplyGamesWon(const std::string& playerId, const std::string& newValue, int64_t nowMs);

  // Writes share transactions: each call runs in a savepoint of the open batch and returns once the
  // batch's COMMIT (one fsync for every call waiting at that moment) has succeeded.
  struct Batch {
    int members = 0;
    bool done = false;
    bool ok = false;
    std::string error;
  };
  // `awaitCommit` false: returns once the call's part is in the batch (for writes nobody relies on).
  template <typename F>
  auto Write(const char* what, F&& body, bool awaitCommit = true) -> decltype(body());
  void CommitLoop();
  void CheckpointLoop();

  Connection writer_;
  std::array<std::unique_ptr<Connection>, 4> readers_;  // reads run in parallel, one per connection
  std::atomic<unsigned> nextReader_{0};
  std::shared_ptr<Batch> batch_;  // the open transaction, under writer_.mutex
  std::condition_variable commitWake_;
  std::condition_variable committed_;
  bool stopCommits_ = false;
  std::thread committer_;
  std::unique_ptr<SQLite::Database> checkpointDb_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace ruvo::storage
