#include "services/storage/sqlite_store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace ruvo::storage {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  player_id TEXT PRIMARY KEY,
  custom_id TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '',
  created_ms INTEGER NOT NULL,
  last_login_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS player_data(
  player_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  is_public INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL,
  PRIMARY KEY(player_id, key)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS currency(
  player_id TEXT NOT NULL,
  code TEXT NOT NULL,
  balance INTEGER NOT NULL,
  PRIMARY KEY(player_id, code)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS statistics(
  player_id TEXT NOT NULL,
  name TEXT NOT NULL,
  period INTEGER NOT NULL,
  value INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL,
  PRIMARY KEY(player_id, name, period)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS statistics_board ON statistics(name, period, value DESC, updated_ms);
CREATE TABLE IF NOT EXISTS friends(
  player_id TEXT NOT NULL,
  friend_id TEXT NOT NULL,
  added_ms INTEGER NOT NULL,
  PRIMARY KEY(player_id, friend_id)
) WITHOUT ROWID;
)sql";

// Player ids: 16 upper-case hex digits from the system's random source, like the ids players already see.
std::string NewPlayerId() {
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw StoreUnavailable("no random source for a player id");
  char text[17];
  for (int i = 0; i < 8; ++i)
    std::snprintf(text + 2 * i, 3, "%02X", bytes[i]);
  return std::string(text, 16);
}

std::optional<int64_t> ParseCounter(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Runs a store call, turning every database failure into StoreUnavailable.
template <typename F>
auto Guarded(const char* what, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const SQLite::Exception& e) {
    throw StoreUnavailable(std::string(what) + ": " + e.what());
  }
}

}  // namespace

SqliteStore::SqliteStore(const SqliteOptions& options) {
  Guarded("open", [&] {
    writer_.db = std::make_unique<SQLite::Database>(
        options.path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, options.busyTimeoutMs);
    writer_.db->exec("PRAGMA journal_mode=WAL");
    writer_.db->exec(options.fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    writer_.db->exec("PRAGMA foreign_keys=ON");
    writer_.db->exec(kSchema);
    // Readers get a connection of their own: in WAL mode it reads the last commit while a write (and its
    // fsync) goes on, and never sees a write that has not been committed and acknowledged.
    if (options.path != ":memory:" && !options.path.empty()) {
      for (auto& reader : readers_) {
        reader = std::make_unique<Connection>();
        reader->db =
            std::make_unique<SQLite::Database>(options.path, SQLite::OPEN_READONLY, options.busyTimeoutMs);
      }
      // Checkpoints copy the log into the database file with fsyncs of their own; inside a commit they would
      // stall every write behind it, so a background connection does them passively instead.
      writer_.db->exec("PRAGMA wal_autocheckpoint=0");
      checkpointDb_ =
          std::make_unique<SQLite::Database>(options.path, SQLite::OPEN_READWRITE, options.busyTimeoutMs);
    }
    return 0;
  });
  // Threads last: a constructor that throws must not leave one running.
  committer_ = std::thread([this] { CommitLoop(); });
  if (checkpointDb_) checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

void SqliteStore::CheckpointLoop() {
  std::unique_lock lock(checkpointMutex_);
  while (!stopping_) {
    checkpointWake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; });
    if (stopping_) break;
    lock.unlock();
    checkpointDb_->tryExec("PRAGMA wal_checkpoint(PASSIVE)");  // a failed round is retried by the next
    lock.lock();
  }
}

SqliteStore::~SqliteStore() {
  if (committer_.joinable()) {
    {
      std::lock_guard lock(writer_.mutex);
      stopCommits_ = true;
    }
    commitWake_.notify_all();
    committer_.join();
  }
  if (checkpointer_.joinable()) {
    {
      std::lock_guard lock(checkpointMutex_);
      stopping_ = true;
    }
    checkpointWake_.notify_all();
    checkpointer_.join();
    checkpointDb_->tryExec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  // Statements before the databases they belong to.
  for (auto& reader : readers_) {
    if (reader) reader->statements.clear();
  }
  writer_.statements.clear();
}

template <typename F>
auto SqliteStore::Run(Connection& c, const char* what, F&& body) -> decltype(body()) {
  std::lock_guard lock(c.mutex);
  // Every statement is reset when the call ends, so no read transaction stays open between calls.
  struct ResetAll {
    Connection& c;
    ~ResetAll() {
      for (auto& [sql, statement] : c.statements)
        statement->tryReset();
    }
  } reset{c};
  return Guarded(what, std::forward<F>(body));
}

template <typename F>
auto SqliteStore::Write(const char* what, F&& body, bool awaitCommit) -> decltype(body()) {
  std::unique_lock lock(writer_.mutex);
  auto result = Guarded(what, [&] {
    if (!batch_) {
      writer_.db->exec("BEGIN IMMEDIATE");
      batch_ = std::make_shared<Batch>();
    }
    writer_.db->exec("SAVEPOINT one_write");
    auto resetAll = [&] {
      for (auto& [sql, statement] : writer_.statements)
        statement->tryReset();
    };
    try {
      auto r = body();
      resetAll();
      writer_.db->exec("RELEASE one_write");
      return r;
    } catch (...) {
      // Undo this call's part only; the batch's other writes stay.
      resetAll();
      writer_.db->tryExec("ROLLBACK TO one_write");
      writer_.db->tryExec("RELEASE one_write");
      throw;
    }
  });
  std::shared_ptr<Batch> batch = batch_;
  ++batch->members;
  commitWake_.notify_one();
  if (!awaitCommit) return result;
  committed_.wait(lock, [&] { return batch->done; });
  if (!batch->ok) throw StoreUnavailable(std::string(what) + ": " + batch->error);
  return result;
}

void SqliteStore::CommitLoop() {
  std::unique_lock lock(writer_.mutex);
  for (;;) {
    commitWake_.wait(lock, [&] { return stopCommits_ || (batch_ && batch_->members > 0); });
    if (batch_ && batch_->members > 0) {
      // Holding the mutex through the fsync is what gathers the next batch: writers queue meanwhile.
      std::shared_ptr<Batch> batch = std::move(batch_);
      try {
        writer_.db->exec("COMMIT");
        batch->ok = true;
      } catch (const SQLite::Exception& e) {
        batch->error = e.what();
        writer_.db->tryExec("ROLLBACK");
      }
      batch->done = true;
      committed_.notify_all();
      continue;
    }
    if (stopCommits_) break;
  }
  if (batch_) writer_.db->tryExec("ROLLBACK");  // opened by a call that failed before joining it
  batch_.reset();
}

SQLite::Statement& SqliteStore::Prepare(Connection& c, const char* sql) {
  auto& slot = c.statements[sql];
  if (!slot) {
    slot = std::make_unique<SQLite::Statement>(*c.db, sql);
  } else {
    slot->tryReset();
    slot->clearBindings();
  }
  return *slot;
}

bool SqliteStore::AccountExists(const std::string& playerId) {
  auto& q = Prepare(writer_, "SELECT 1 FROM accounts WHERE player_id=?");
  q.bind(1, playerId);
  return q.executeStep();
}

static Account ReadAccount(SQLite::Statement& q) {
  Account a;
  a.playerId = q.getColumn(0).getString();
  a.customId = q.getColumn(1).getString();
  a.displayName = q.getColumn(2).getString();
  a.avatarUrl = q.getColumn(3).getString();
  a.createdMs = q.getColumn(4).getInt64();
  a.lastLoginMs = q.getColumn(5).getInt64();
  return a;
}

std::optional<LoginOutcome> SqliteStore::LoginWithCustomId(
    const std::string& customId, bool create, const std::map<std::string, int64_t>& startingBalances,
    int64_t nowMs) {
  // A returning player (committed, so the reader sees it) does not wait for a commit: its login time is
  // the one write whose loss harms nobody, so it joins the next batch and the answer goes at once.
  Connection& reader = Reader();
  auto committed = Run(reader, "login", [&]() -> std::optional<Account> {
    auto& find = Prepare(
        reader,
        "SELECT player_id, custom_id, display_name, avatar_url, created_ms, last_login_ms FROM accounts "
        "WHERE custom_id=?");
    find.bind(1, customId);
    if (!find.executeStep()) return std::nullopt;
    return ReadAccount(find);
  });
  if (committed) {
    const std::string playerId = committed->playerId;
    try {
      Write(
          "login time",
          [&] {
            auto& touch = Prepare(writer_, "UPDATE accounts SET last_login_ms=? WHERE player_id=?");
            touch.bind(1, nowMs);
            touch.bind(2, playerId);
            return touch.exec();
          },
          false);
    } catch (const StoreUnavailable&) {
      // The login itself stands; only its time is not recorded.
    }
    committed->lastLoginMs = nowMs;
    return LoginOutcome{*committed, false};
  }
  return Write("login", [&]() -> std::optional<LoginOutcome> {
    // Only this connection writes, under its mutex, so what this read finds stays true until the write
    // (it also sees an account created by a batch not yet committed).
    std::optional<LoginOutcome> found;
    {
      auto& find = Prepare(
          writer_,
          "SELECT player_id, custom_id, display_name, avatar_url, created_ms, last_login_ms FROM accounts "
          "WHERE custom_id=?");
      find.bind(1, customId);
      if (find.executeStep()) found = LoginOutcome{ReadAccount(find), false};
      find.tryReset();
    }
    if (found) {
      auto& touch = Prepare(writer_, "UPDATE accounts SET last_login_ms=? WHERE player_id=?");
      touch.bind(1, nowMs);
      touch.bind(2, found->account.playerId);
      touch.exec();
      found->account.lastLoginMs = nowMs;
      return found;
    }
    if (!create) return std::nullopt;
    LoginOutcome out;
    out.created = true;
    out.account.customId = customId;
    out.account.createdMs = out.account.lastLoginMs = nowMs;
    do {
      out.account.playerId = NewPlayerId();
    } while (AccountExists(out.account.playerId));
    auto& insert = Prepare(
        writer_, "INSERT INTO accounts(player_id, custom_id, created_ms, last_login_ms) VALUES(?, ?, ?, ?)");
    insert.bind(1, out.account.playerId);
    insert.bind(2, customId);
    insert.bind(3, nowMs);
    insert.bind(4, nowMs);
    insert.exec();
    for (const auto& [code, balance] : startingBalances) {
      auto& fund = Prepare(writer_, "INSERT INTO currency(player_id, code, balance) VALUES(?, ?, ?)");
      fund.bind(1, out.account.playerId);
      fund.bind(2, code);
      fund.bind(3, balance);
      fund.exec();
    }
    return out;
  });
}

std::optional<Account> SqliteStore::GetAccount(const std::string& playerId) {
  Connection& reader = Reader();
  return Run(reader, "account", [&]() -> std::optional<Account> {
    auto& q = Prepare(
        reader,
        "SELECT player_id, custom_id, display_name, avatar_url, created_ms, last_login_ms FROM accounts "
        "WHERE player_id=?");
    q.bind(1, playerId);
    if (!q.executeStep()) return std::nullopt;
    return ReadAccount(q);
  });
}

bool SqliteStore::SetDisplayName(const std::string& playerId, const std::string& name) {
  return Write("display name", [&] {
    auto& q = Prepare(writer_, "UPDATE accounts SET display_name=? WHERE player_id=?");
    q.bind(1, name);
    q.bind(2, playerId);
    return q.exec() == 1;
  });
}

bool SqliteStore::SetAvatarUrl(const std::string& playerId, const std::string& url) {
  return Write("avatar url", [&] {
    auto& q = Prepare(writer_, "UPDATE accounts SET avatar_url=? WHERE player_id=?");
    q.bind(1, url);
    q.bind(2, playerId);
    return q.exec() == 1;
  });
}

std::map<std::string, DataRecord> SqliteStore::GetPlayerData(const std::string& playerId, bool publicOnly,
                                                             const std::vector<std::string>& keys,
                                                             size_t maxBytes) {
  Connection& reader = Reader();
  return Run(reader, "read data", [&] {
    // Only the rows asked for leave the database: a read of one small key of a player with large records
    // costs that key, and another player's private records are never read at all.
    std::map<std::string, DataRecord> out;
    size_t bytes = 0;
    auto take = [&](SQLite::Statement& q) {
      while (q.executeStep()) {
        bytes +=
            static_cast<size_t>(q.getColumn(0).getBytes()) + static_cast<size_t>(q.getColumn(1).getBytes());
        if (bytes > maxBytes) throw ResultTooLarge("records above " + std::to_string(maxBytes) + " bytes");
        out.insert_or_assign(
            q.getColumn(0).getString(),
            DataRecord{q.getColumn(1).getString(), q.getColumn(2).getInt() != 0, q.getColumn(3).getInt64()});
      }
    };
    if (keys.empty()) {
      auto& q = Prepare(reader,
                        "SELECT key, value, is_public, updated_ms FROM player_data WHERE player_id=? AND "
                        "(is_public=1 OR ?=0)");
      q.bind(1, playerId);
      q.bind(2, publicOnly ? 1 : 0);
      take(q);
      return out;
    }
    for (const auto& key : keys) {
      auto& q =
          Prepare(reader,
                  "SELECT key, value, is_public, updated_ms FROM player_data WHERE player_id=? AND key=? "
                  "AND (is_public=1 OR ?=0)");
      q.bind(1, playerId);
      q.bind(2, key);
      q.bind(3, publicOnly ? 1 : 0);
      take(q);
    }
    return out;
  });
}

void SqliteStore::ApplyGamesWon(const std::string& playerId, const std::string& newValue, int64_t nowMs) {
  const auto next = ParseCounter(newValue);
  if (!next) return;
  const int64_t week = WeekStart(nowMs / 1000);
  auto read = [&](const char* name, int64_t period) -> std::optional<int64_t> {
    auto& q = Prepare(writer_, "SELECT value FROM statistics WHERE player_id=? AND name=? AND period=?");
    q.bind(1, playerId);
    q.bind(2, name);
    q.bind(3, period);
    std::optional<int64_t> value;
    if (q.executeStep()) value = q.getColumn(0).getInt64();
    q.tryReset();
    return value;
  };
  // Raises a statistic to `value`; its time changes only when it rises, so ties rank who got there first.
  auto raise = [&](const char* name, int64_t period, int64_t value) {
    auto& q =
        Prepare(writer_,
                "INSERT INTO statistics(player_id, name, period, value, updated_ms) VALUES(?, ?, ?, ?, ?) "
                "ON CONFLICT(player_id, name, period) DO UPDATE SET value=excluded.value, "
                "updated_ms=excluded.updated_ms WHERE excluded.value > statistics.value");
    q.bind(1, playerId);
    q.bind(2, name);
    q.bind(3, period);
    q.bind(4, value);
    q.bind(5, nowMs);
    q.exec();
  };
  const int64_t best = read(kAllTimeStatistic, 0).value_or(0);
  std::optional<int64_t> base = read(kWeekBaseStatistic, week);
  if (!base) {
    base = best;
    raise(kWeekBaseStatistic, week, best);
  }
  if (*next > best) raise(kAllTimeStatistic, 0, *next);
  if (*next > *base) raise(kWeeklyStatistic, week, *next - *base);
}

int64_t SqliteStore::CountRecords(const std::string& playerId) {
  auto& q = Prepare(writer_, "SELECT count(*) FROM player_data WHERE player_id=?");
  q.bind(1, playerId);
  q.executeStep();
  const int64_t count = q.getColumn(0).getInt64();
  q.tryReset();
  return count;
}

bool SqliteStore::UpdatePlayerData(const std::string& playerId, const std::vector<DataWrite>& writes,
                                   int64_t nowMs, size_t maxKeys) {
  return Write("write data", [&] {
    if (!AccountExists(playerId)) return false;
    const int64_t before = maxKeys == kNoKeyLimit ? 0 : CountRecords(playerId);
    for (const auto& w : writes) {
      if (!w.value) {
        auto& del = Prepare(writer_, "DELETE FROM player_data WHERE player_id=? AND key=?");
        del.bind(1, playerId);
        del.bind(2, w.key);
        del.exec();
        continue;
      }
      if (w.keepHigher) {
        auto& q = Prepare(writer_, "SELECT value FROM player_data WHERE player_id=? AND key=?");
        q.bind(1, playerId);
        q.bind(2, w.key);
        std::optional<int64_t> stored;
        if (q.executeStep()) stored = ParseCounter(q.getColumn(0).getString());
        q.tryReset();
        const auto next = ParseCounter(*w.value);
        if (stored && next && *next < *stored) continue;
      }
      if (w.key == kGamesWonKey) ApplyGamesWon(playerId, *w.value, nowMs);
      auto& put = Prepare(
          writer_,
          "INSERT INTO player_data(player_id, key, value, is_public, updated_ms) VALUES(?, ?, ?, ?, ?) "
          "ON CONFLICT(player_id, key) DO UPDATE SET value=excluded.value, is_public=excluded.is_public, "
          "updated_ms=excluded.updated_ms");
      put.bind(1, playerId);
      put.bind(2, w.key);
      put.bind(3, *w.value);
      put.bind(4, w.isPublic ? 1 : 0);
      put.bind(5, nowMs);
      put.exec();
    }
    if (maxKeys != kNoKeyLimit) {
      // Only a write that adds records is refused: a player above the limit (it was lower once) can still
      // change or delete what it has.
      const int64_t after = CountRecords(playerId);
      if (after > before && after > static_cast<int64_t>(maxKeys))
        throw DataQuotaExceeded("more than " + std::to_string(maxKeys) + " records");
    }
    return true;
  });
}

std::map<std::string, int64_t> SqliteStore::GetBalances(const std::string& playerId) {
  Connection& reader = Reader();
  return Run(reader, "balances", [&] {
    std::map<std::string, int64_t> out;
    auto& q = Prepare(reader, "SELECT code, balance FROM currency WHERE player_id=?");
    q.bind(1, playerId);
    while (q.executeStep())
      out[q.getColumn(0).getString()] = q.getColumn(1).getInt64();
    return out;
  });
}

CurrencyChange SqliteStore::ChangeBalance(const std::string& playerId, const std::string& code, int64_t delta,
                                          int64_t maxBalance) {
  return Write("currency", [&] {
    if (!AccountExists(playerId)) return CurrencyChange{CurrencyOutcome::kNoAccount, 0};
    int64_t balance = 0;
    {
      auto& q = Prepare(writer_, "SELECT balance FROM currency WHERE player_id=? AND code=?");
      q.bind(1, playerId);
      q.bind(2, code);
      if (q.executeStep()) balance = q.getColumn(0).getInt64();
    }
    int64_t next = 0;
    if (__builtin_add_overflow(balance, delta, &next) || (delta > 0 && next > maxBalance))
      return CurrencyChange{CurrencyOutcome::kOverflow, balance};
    if (next < 0) return CurrencyChange{CurrencyOutcome::kInsufficientFunds, balance};
    auto& put = Prepare(writer_,
                        "INSERT INTO currency(player_id, code, balance) VALUES(?, ?, ?) "
                        "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance");
    put.bind(1, playerId);
    put.bind(2, code);
    put.bind(3, next);
    put.exec();
    return CurrencyChange{CurrencyOutcome::kApplied, next};
  });
}

std::vector<Statistic> SqliteStore::GetStatistics(const std::string& playerId, int64_t nowMs) {
  Connection& reader = Reader();
  return Run(reader, "statistics", [&] {
    const int64_t week = WeekStart(nowMs / 1000);
    Statistic allTime{kAllTimeStatistic, 0, 0};
    Statistic weekly{kWeeklyStatistic, 0, week};
    auto& q = Prepare(reader, "SELECT name, period, value FROM statistics WHERE player_id=?");
    q.bind(1, playerId);
    while (q.executeStep()) {
      const std::string name = q.getColumn(0).getString();
      if (name == kAllTimeStatistic) allTime.value = q.getColumn(2).getInt64();
      if (name == kWeeklyStatistic && q.getColumn(1).getInt64() == week)
        weekly.value = q.getColumn(2).getInt64();
    }
    return std::vector<Statistic>{allTime, weekly};
  });
}

std::vector<LeaderboardRow> SqliteStore::GetLeaderboard(const std::string& statistic, int start, int count,
                                                        int64_t nowMs) {
  Connection& reader = Reader();
  return Run(reader, "leaderboard", [&] {
    const int64_t period = statistic == kWeeklyStatistic ? WeekStart(nowMs / 1000) : 0;
    auto& q = Prepare(reader,
                      "SELECT s.player_id, a.display_name, a.avatar_url, s.value FROM statistics s "
                      "JOIN accounts a ON a.player_id = s.player_id WHERE s.name=? AND s.period=? "
                      "ORDER BY s.value DESC, s.updated_ms ASC, s.player_id ASC LIMIT ? OFFSET ?");
    q.bind(1, statistic);
    q.bind(2, period);
    q.bind(3, count);
    q.bind(4, start);
    std::vector<LeaderboardRow> rows;
    while (q.executeStep()) {
      rows.push_back({start + static_cast<int>(rows.size()), q.getColumn(0).getString(),
                      q.getColumn(1).getString(), q.getColumn(2).getString(), q.getColumn(3).getInt64()});
    }
    return rows;
  });
}

FriendOutcome SqliteStore::AddFriend(const std::string& playerId, const std::string& friendId,
                                     int64_t nowMs) {
  return Write("add friend", [&] {
    if (!AccountExists(playerId) || !AccountExists(friendId)) return FriendOutcome::kNoSuchPlayer;
    auto& q =
        Prepare(writer_, "INSERT OR IGNORE INTO friends(player_id, friend_id, added_ms) VALUES(?, ?, ?)");
    q.bind(1, playerId);
    q.bind(2, friendId);
    q.bind(3, nowMs);
    const bool added = q.exec() == 1;
    return added ? FriendOutcome::kAdded : FriendOutcome::kAlreadyFriends;
  });
}

std::vector<Friend> SqliteStore::GetFriends(const std::string& playerId) {
  Connection& reader = Reader();
  return Run(reader, "friends", [&] {
    auto& q = Prepare(
        reader,
        "SELECT f.friend_id, a.display_name, a.avatar_url FROM friends f "
        "JOIN accounts a ON a.player_id = f.friend_id WHERE f.player_id=? ORDER BY f.added_ms, f.friend_id");
    q.bind(1, playerId);
    std::vector<Friend> out;
    while (q.executeStep()) {
      out.push_back({q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getString()});
    }
    return out;
  });
}

}  // namespace ruvo::storage
