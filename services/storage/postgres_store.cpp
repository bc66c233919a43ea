/*
 * Keeps the players' accounts, data, balances and game progress in PostgreSQL, for several server
 * nodes at once. A call goes through Run, which leases a pooled connection, executes a body in a
 * transaction, commits, and starts over after a lost race. Writes that may carry an idempotency
 * key go through WriteOnce, which adds the lock on the player's account row and the replay of
 * recorded outcomes. The constructor brings the schema up to date before any other call. Since a
 * body can run more than once, its effects belong in the transaction or in locals it builds
 * afresh.
 */
#include "services/storage/postgres_store.h"

#include <algorithm>
#include <pqxx/pqxx>

#include "platform/wire/daily_rewards.h"
#include "services/storage/store_rules.h"

namespace ruvo::storage {
namespace {

// Migration i takes the schema from version i to i + 1; a database is at the version its schema_version
// row names (none: an empty database).
constexpr const char* kMigrations[kPostgresSchemaVersion] = {
    R"sql(
CREATE TABLE accounts(
  player_id TEXT PRIMARY KEY,
  custom_id TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '',
  created_ms BIGINT NOT NULL,
  last_login_ms BIGINT NOT NULL
);
CREATE TABLE player_data(
  player_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value BYTEA NOT NULL,
  is_public BOOLEAN NOT NULL,
  updated_ms BIGINT NOT NULL,
  PRIMARY KEY(player_id, key)
);
CREATE TABLE currency(
  player_id TEXT NOT NULL,
  code TEXT NOT NULL,
  balance BIGINT NOT NULL,
  PRIMARY KEY(player_id, code)
);
CREATE TABLE statistics(
  player_id TEXT NOT NULL,
  name TEXT NOT NULL,
  period BIGINT NOT NULL,
  value BIGINT NOT NULL,
  updated_ms BIGINT NOT NULL,
  PRIMARY KEY(player_id, name, period)
);
CREATE INDEX statistics_board ON statistics(name, period, value DESC, updated_ms);
CREATE TABLE friends(
  player_id TEXT NOT NULL,
  friend_id TEXT NOT NULL,
  added_ms BIGINT NOT NULL,
  PRIMARY KEY(player_id, friend_id)
);
CREATE TABLE request_keys(
  player_id TEXT NOT NULL,
  key TEXT NOT NULL,
  request TEXT NOT NULL,
  outcome TEXT NOT NULL,
  created_ms BIGINT NOT NULL,
  PRIMARY KEY(player_id, key)
);
CREATE INDEX request_keys_age ON request_keys(created_ms);
)sql",
    R"sql(
CREATE TABLE achievements(
  player_id TEXT NOT NULL,
  achievement_id TEXT NOT NULL,
  completed_steps BIGINT NOT NULL,
  completed BOOLEAN NOT NULL,
  updated_ms BIGINT NOT NULL,
  PRIMARY KEY(player_id, achievement_id)
);
)sql",
    R"sql(
CREATE TABLE ad_views(
  view_id TEXT PRIMARY KEY,
  player_id TEXT NOT NULL,
  placement TEXT NOT NULL,
  reward BIGINT NOT NULL,
  currency TEXT NOT NULL,
  started_ms BIGINT NOT NULL,
  ready_ms BIGINT NOT NULL,
  state INTEGER NOT NULL
);
CREATE INDEX ad_views_player ON ad_views(player_id, state);
)sql",
    R"sql(
CREATE TABLE wheel(
  player_id TEXT PRIMARY KEY,
  wait_started_ms BIGINT NOT NULL
);
CREATE TABLE wheel_spins(
  player_id TEXT NOT NULL,
  spun_ms BIGINT NOT NULL,
  free BOOLEAN NOT NULL,
  price BIGINT NOT NULL,
  sector INTEGER NOT NULL,
  prize BIGINT NOT NULL
);
CREATE INDEX wheel_spins_player ON wheel_spins(player_id, spun_ms);
)sql",
};

// Taken by every node that migrates, for the migration's transaction: "ruvo" and the schema's purpose.
constexpr int64_t kMigrationLockId = 0x7275766f0001;
// Tries of a transaction that lost a race (serialisation failure, deadlock, a key inserted at the same
// moment) before the call gives up.
constexpr int kMaxAttempts = 8;

// AccountOfRow reads these columns by position, so a column added or moved here has to be added or
// moved there too.
constexpr const char* kAccountColumns =
    "player_id, custom_id, display_name, avatar_url, created_ms, last_login_ms";

// Expects the row in the order of kAccountColumns. Those columns are all NOT NULL in the schema,
// so no conversion here meets a null.
Account AccountOfRow(const pqxx::row& row) {
  Account a;
  a.playerId = row[0].as<std::string>();
  a.customId = row[1].as<std::string>();
  a.displayName = row[2].as<std::string>();
  a.avatarUrl = row[3].as<std::string>();
  a.createdMs = row[4].as<int64_t>();
  a.lastLoginMs = row[5].as<int64_t>();
  return a;
}

// Data values are bytes (a JSON string may hold a NUL, which a text column refuses).
pqxx::binarystring Bytes(const std::string& value) {
  // The length comes from the string, so a NUL inside the value does not cut it short.
  return pqxx::binarystring(value.data(), value.size());
}
// Decodes the escaped text in which PostgreSQL returns a BYTEA; reading the field as a plain
// string would give the escaped form.
std::string BytesOf(const pqxx::field& field) {
  return pqxx::binarystring(field).str();
}

}  // namespace

// Returns the URL without its user part and its query, keeping scheme, host, port and path. The
// authority ends at the first slash or question mark after the scheme; an authority of
// name:word@db:5432 becomes db:5432. Text without a scheme gives a fixed phrase, so none of it is
// echoed.
std::string RedactedStoreUrl(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return "(not a URI)";
  const size_t authorityStart = scheme + 3;
  // The search gives npos when neither character follows. Taking the minimum turns that into the
  // string's length, which keeps the later substr calls in range.
  const size_t authorityEnd = std::min(url.find_first_of("/?", authorityStart), url.size());
  const std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
  // The last @ ends the user part, so an earlier, unescaped one does not leave a piece of it in
  // the host.
  const size_t at = authority.rfind('@');
  const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
  // The query may carry a password too: only the path stays.
  const size_t query = std::min(url.find('?', authorityEnd), url.size());
  return url.substr(0, authorityStart) + host + url.substr(authorityEnd, query - authorityEnd);
}

// The constructor opens the database connection, so creating one can take time and can throw.
struct PostgresStore::Connection {
  explicit Connection(const std::string& url) : db(url) {}
  pqxx::connection db;
};

// Holds one pooled connection for a single attempt of Run. Construction may wait for a free one,
// and destruction gives it back, also when an exception ends the attempt. After Drop() the pointer
// is empty: the destructor returns nothing and Db() must not be called.
class PostgresStore::Lease {
 public:
  explicit Lease(PostgresStore& store) : store_(store), connection_(store.Acquire()) {}
  ~Lease() {
    if (connection_) store_.Release(std::move(connection_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  pqxx::connection& Db() { return connection_->db; }
  // The connection broke: it is closed instead of going back to the pool, and so are the idle ones, which
  // most likely broke with it (a restart of the database ends them all).
  void Drop() {
    connection_.reset();
    // Declared before the lock and therefore destroyed after it: the idle connections are closed
    // when the mutex is free again.
    std::vector<std::unique_ptr<Connection>> idle;
    std::lock_guard lock(store_.poolMutex_);
    idle.swap(store_.idle_);
    // The count covers leased and idle connections alike. With this one and three idle it falls by
    // four, and all waiters are woken because several slots may have come free.
    store_.open_ -= 1 + static_cast<int>(idle.size());
    store_.poolFree_.notify_all();
  }

 private:
  PostgresStore& store_;
  std::unique_ptr<Connection> connection_;
};

// Returns an idle connection or opens a new one. While options_.connections are in use it blocks,
// with no time limit, until one is released or dropped.
std::unique_ptr<PostgresStore::Connection> PostgresStore::Acquire() {
  {
    std::unique_lock lock(poolMutex_);
    poolFree_.wait(lock, [&] { return !idle_.empty() || open_ < options_.connections; });
    if (!idle_.empty()) {
      // The connection returned last is taken first, so under light load the same few are reused.
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
    // The slot is taken before connecting; otherwise threads that connect at the same time could
    // together go above options_.connections.
    ++open_;
  }
  // Connecting takes a round trip or more: not under the pool's lock.
  try {
    return std::make_unique<Connection>(options_.url);
  } catch (const std::exception& e) {
    // Gives the slot back and wakes one waiter, which may then try to connect itself. Without this
    // each failed connect would make the pool smaller for good.
    std::lock_guard lock(poolMutex_);
    --open_;
    poolFree_.notify_one();
    throw StoreUnavailable(std::string("cannot connect to PostgreSQL: ") + e.what());
  }
}

// The count of open connections stays as it is, since this one only goes from leased to idle.
void PostgresStore::Release(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(poolMutex_);
  idle_.push_back(std::move(connection));
  poolFree_.notify_one();
}

// Executes the body in a transaction of the given type, commits, and returns the body's result,
// which must not be void. After a lost race the body runs again from its start on a newly leased
// connection, up to kMaxAttempts times in all. Exceptions without a handler here, such as
// KeyReused, leave at once, and a transaction left uncommitted is rolled back.
template <typename Transaction, typename F>
auto PostgresStore::Run(const char* what, F&& body) {
  auto unavailable = [what](const std::exception& e) {
    return StoreUnavailable(std::string(what) + ": " + e.what());
  };
  for (int attempt = 1;; ++attempt) {
    // Outside the try block, so a failed connect leaves as StoreUnavailable without another
    // attempt. The lease also outlives the transaction object, which has to be gone before its
    // connection is dropped or returned.
    Lease lease(*this);
    try {
      Transaction transaction(lease.Db());
      auto result = body(transaction);
      transaction.commit();
      return result;
    } catch (const pqxx::in_doubt_error& e) {
      // The commit went out but its answer did not come back: the write may have been applied. Callers
      // that must not apply it twice carry an idempotency key.
      lease.Drop();
      throw unavailable(e);
    } catch (const pqxx::broken_connection& e) {
      // Nothing was committed; a connection of the pool may have died with a restart of the database.
      lease.Drop();
      // Allows one more try, which no longer meets the idle connections that Drop() closed. The
      // counter is shared with the lost races below, so a connection that breaks on the second
      // attempt or later ends the call.
      if (attempt >= 2) throw unavailable(e);
    } catch (const pqxx::statement_completion_unknown& e) {
      // libpqxx derives this type from transaction_rollback, so it must be caught first: the
      // statement may have taken effect, and the next handler would run it again.
      throw unavailable(e);
    } catch (const pqxx::transaction_rollback& e) {
      // A rollback left nothing behind, so the whole body can simply run again. The eighth loss is
      // reported to the caller.
      if (attempt >= kMaxAttempts) throw unavailable(e);
    } catch (const pqxx::unique_violation& e) {
      // Another transaction inserted the same key first. On its next run the body can find that
      // row, which is how the later of two calls with one idempotency key gets to the recorded
      // outcome.
      if (attempt >= kMaxAttempts) throw unavailable(e);
    } catch (const pqxx::failure& e) {
      // Base class of the database errors above, so it has to stand after them, or their retries
      // would never be reached.
      throw unavailable(e);
    } catch (const pqxx::usage_error& e) {
      // This type and conversion_error do not derive from pqxx::failure, so they need handlers of
      // their own to reach the caller as StoreUnavailable.
      throw unavailable(e);
    } catch (const pqxx::conversion_error& e) {
      throw unavailable(e);
    }
  }
}

// Migrates the schema in a single transaction. If a step fails, the constructor throws and the
// database keeps the schema and version it had.
PostgresStore::PostgresStore(const PostgresOptions& options) : options_(options) {
  // With a limit of 0, Acquire would find no idle connection and no slot below the limit, and the
  // first Run would wait forever.
  if (options_.connections < 1) options_.connections = 1;
  Run<pqxx::work>("schema", [](pqxx::work& tx) {
    // Nodes that start together wait for each other here, so only the first migrates.
    tx.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLockId) + ")");
    tx.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    const pqxx::result row = tx.exec("SELECT version FROM schema_version");
    // No row counts as version 0, so the migrations run from the first. A database at version 2
    // starts with kMigrations[2].
    const int version = row.empty() ? 0 : row[0][0].as<int>();
    // An older server stops here, before it works on tables whose shape it does not know.
    if (version > kPostgresSchemaVersion) {
      throw StoreUnavailable("the database's schema is version " + std::to_string(version) +
                             ", newer than this server's " + std::to_string(kPostgresSchemaVersion));
    }
    for (int v = version; v < kPostgresSchemaVersion; ++v)
      tx.exec(kMigrations[v]);
    // The table holds a single row: inserted the first time, updated after a migration, and left
    // alone when the version already matches.
    if (row.empty()) {
      tx.exec_params("INSERT INTO schema_version(version) VALUES($1)", kPostgresSchemaVersion);
    } else if (version != kPostgresSchemaVersion) {
      tx.exec_params("UPDATE schema_version SET version=$1", kPostgresSchemaVersion);
    }
    // Run stores and returns the body's result, so the body has to yield some value.
    return 0;
  });
}

// No call may still be running at this point: its Lease refers to this store and would hand its
// connection back to it.
PostgresStore::~PostgresStore() {
  std::lock_guard lock(poolMutex_);
  idle_.clear();
}

// Commits a player's write and the record of its idempotency key together, or neither. The body is
// told whether the account exists and chooses the answer itself. What it returns is recorded,
// refusals included, so a repeated key gets the same answer even if the balance has changed since.
// A body that throws leaves no record. With a null key only the account lock applies.
template <typename F>
auto PostgresStore::WriteOnce(const char* what, const std::string& playerId, RequestKey* key, F&& body) {
  using Result = decltype(body(std::declval<pqxx::work&>(), true));
  return Run<pqxx::work>(what, [&](pqxx::work& tx) -> Result {
    // Every write of a player takes its account row first: they follow one another, on whichever node.
    const bool accountExists =
        !tx.exec_params("SELECT 1 FROM accounts WHERE player_id=$1 FOR UPDATE", playerId).empty();
    if (key) {
      // Reset on each attempt, because the caller's object outlives an attempt that was rolled
      // back.
      key->replayed = false;
      const pqxx::result found = tx.exec_params(
          "SELECT request, outcome FROM request_keys WHERE player_id=$1 AND key=$2", playerId, key->key);
      if (!found.empty()) {
        // Replaying the outcome of a different request would tell the caller that something was
        // done which it did not ask for now.
        if (found[0][0].as<std::string>() != key->request)
          throw KeyReused("the idempotency key was used for another request");
        // The stored text is turned back into a result and the body is not called, so nothing is
        // applied a second time.
        Result recorded{};
        ParseOutcome(found[0][1].as<std::string>(), &recorded);
        key->replayed = true;
        return recorded;
      }
    }
    Result outcome = body(tx, accountExists);
    if (key) {
      // Without an account there is no row to lock: two calls with the same key meet at this insert, and
      // the later one is tried again and finds the key.
      tx.exec_params(
          "INSERT INTO request_keys(player_id, key, request, outcome, created_ms) VALUES($1, $2, $3, $4, $5)",
          playerId, key->key, key->request, OutcomeText(outcome), key->nowMs);
      // Old keys, of all players, are removed in passing. Several threads may find the purge due,
      // but the exchange succeeds for one of them and moves the due time on. With an interval of
      // 1000, a key at time 5000 would move it to 6000.
      int64_t due = nextKeyPurgeMs_.load();
      if (key->nowMs >= due && nextKeyPurgeMs_.compare_exchange_strong(due, key->nowMs + kKeyPurgeIntervalMs))
        tx.exec_params("DELETE FROM request_keys WHERE created_ms < $1", key->nowMs - kRequestKeyLifetimeMs);
    }
    return outcome;
  });
}

// Finds the account and sets its login time in one statement, or with `create` inserts the
// account. An unknown id without `create` gives an empty result. WriteOnce does not fit here, as
// there is no player id to lock yet; the UPDATE itself locks the row it finds.
std::optional<LoginOutcome> PostgresStore::LoginWithCustomId(
    const std::string& customId, bool create, const std::map<std::string, int64_t>& startingBalances,
    int64_t nowMs) {
  return Run<pqxx::work>("login", [&](pqxx::work& tx) -> std::optional<LoginOutcome> {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
      const pqxx::result found = tx.exec_params(
          std::string("UPDATE accounts SET last_login_ms=$2 WHERE custom_id=$1 RETURNING ") + kAccountColumns,
          customId, nowMs);
      if (!found.empty()) {
        // The login time is the one write whose loss harms nobody: its commit does not wait for the flush.
        tx.exec("SET LOCAL synchronous_commit TO OFF");
        // SET LOCAL ends with this transaction, so the pooled connection does not carry the
        // relaxed setting into its next call.
        return LoginOutcome{AccountOfRow(found[0]), false};
      }
      if (!create) return std::nullopt;
      LoginOutcome out;
      out.created = true;
      // Drawn anew in each round, so that a clash with an existing player id is not simply
      // repeated.
      out.account.playerId = NewPlayerId();
      out.account.customId = customId;
      out.account.createdMs = out.account.lastLoginMs = nowMs;
      // Another node creating the same custom id at this moment makes this insert wait for it and then do
      // nothing; the next round finds its account. So does the rare clash of a new player id.
      const pqxx::result inserted = tx.exec_params(
          "INSERT INTO accounts(player_id, custom_id, created_ms, last_login_ms) VALUES($1, $2, $3, $3) "
          "ON CONFLICT DO NOTHING RETURNING player_id",
          out.account.playerId, customId, nowMs);
      if (inserted.empty()) continue;
      // Same transaction as the account, so no other call can see the new account without its
      // starting balances.
      for (const auto& [code, balance] : startingBalances) {
        tx.exec_params("INSERT INTO currency(player_id, code, balance) VALUES($1, $2, $3)",
                       out.account.playerId, code, balance);
      }
      return out;
    }
    throw StoreUnavailable("login: no free player id");
  });
}

std::optional<Account> PostgresStore::GetAccount(const std::string& playerId) {
  // A single SELECT needs no transaction block, and pqxx::nontransaction saves the BEGIN and
  // COMMIT. The other one-statement reads do the same.
  return Run<pqxx::nontransaction>("account", [&](pqxx::nontransaction& tx) -> std::optional<Account> {
    const pqxx::result r = tx.exec_params(
        std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE player_id=$1", playerId);
    if (r.empty()) return std::nullopt;
    return AccountOfRow(r[0]);
  });
}

bool PostgresStore::SetDisplayName(const std::string& playerId, const std::string& name, RequestKey* key) {
  return WriteOnce("display name", playerId, key, [&](pqxx::work& tx, bool exists) {
    // The refusal is an outcome like any other: with a key it is recorded, and a repeat returns
    // false again.
    if (!exists) return false;
    tx.exec_params("UPDATE accounts SET display_name=$1 WHERE player_id=$2", name, playerId);
    return true;
  });
}

bool PostgresStore::SetAvatarUrl(const std::string& playerId, const std::string& url, RequestKey* key) {
  return WriteOnce("avatar url", playerId, key, [&](pqxx::work& tx, bool exists) {
    if (!exists) return false;
    tx.exec_params("UPDATE accounts SET avatar_url=$1 WHERE player_id=$2", url, playerId);
    return true;
  });
}

// Reads all of a player's records or just those in `keys`. A record that is missing, or private
// while `publicOnly` is set, is left out without an error.
std::map<std::string, DataRecord> PostgresStore::GetPlayerData(const std::string& playerId, bool publicOnly,
                                                               const std::vector<std::string>& keys,
                                                               size_t maxBytes) {
  return Run<pqxx::read_transaction>("read data", [&](pqxx::read_transaction& tx) {
    std::map<std::string, DataRecord> out;
    size_t bytes = 0;
    auto take = [&](const pqxx::result& r) {
      for (const auto& row : r) {
        std::string key = row[0].as<std::string>();
        std::string value = BytesOf(row[1]);
        // The sum runs over all the queries of one call and includes the names: a 5-byte key with
        // a 20-byte value adds 25. A total equal to the limit passes; above it the call throws
        // instead of returning part of the records.
        bytes += key.size() + value.size();
        if (bytes > maxBytes) throw ResultTooLarge("records above " + std::to_string(maxBytes) + " bytes");
        out.insert_or_assign(std::move(key),
                             DataRecord{std::move(value), row[2].as<bool>(), row[3].as<int64_t>()});
      }
    };
    // An empty list asks for all records, not for none.
    if (keys.empty()) {
      take(
          tx.exec_params("SELECT key, value, is_public, updated_ms FROM player_data WHERE player_id=$1 AND "
                         "(is_public OR NOT $2::boolean)",
                         playerId, publicOnly));
      return out;
    }
    // One key at a time, as the SQLite store reads them: only the rows asked for leave the database.
    for (const auto& key : keys) {
      take(
          tx.exec_params("SELECT key, value, is_public, updated_ms FROM player_data WHERE player_id=$1 AND "
                         "key=$2 AND (is_public OR NOT $3::boolean)",
                         playerId, key, publicOnly));
    }
    return out;
  });
}

namespace {

// The statistics fed by a write of the games-won counter; the player's account row is locked.
void ApplyGamesWon(pqxx::work& tx, const std::string& playerId, const std::string& newValue, int64_t nowMs) {
  // Text that does not parse as a counter feeds no statistic, though the caller still stores the
  // record.
  const auto next = ParseCounter(newValue);
  if (!next) return;
  // WeekStart is given seconds, while the store's times are in milliseconds.
  const int64_t week = WeekStart(nowMs / 1000);
  auto read = [&](const char* name, int64_t period) -> std::optional<int64_t> {
    const pqxx::result r = tx.exec_params(
        "SELECT value FROM statistics WHERE player_id=$1 AND name=$2 AND period=$3", playerId, name, period);
    if (r.empty()) return std::nullopt;
    return r[0][0].as<int64_t>();
  };
  // Raises a statistic to `value`; its time changes only when it rises, so ties rank who got there first.
  auto raise = [&](const char* name, int64_t period, int64_t value) {
    tx.exec_params(
        "INSERT INTO statistics(player_id, name, period, value, updated_ms) VALUES($1, $2, $3, $4, $5) "
        "ON CONFLICT(player_id, name, period) DO UPDATE SET value=excluded.value, "
        "updated_ms=excluded.updated_ms WHERE excluded.value > statistics.value",
        playerId, name, period, value, nowMs);
  };
  // Read before anything is raised, because the week's base has to be the best from before this
  // write.
  const int64_t best = read(kAllTimeStatistic, 0).value_or(0);
  // The base is the all-time best at the first write of the week, and the week's wins count from
  // it. With a best of 10, a first write of 12 records base 10, raises the best to 12 and sets the
  // week to 2. A later 15 finds base 10 and raises the week to 5. A lower value such as 8 raises
  // neither.
  std::optional<int64_t> base = read(kWeekBaseStatistic, week);
  if (!base) {
    base = best;
    raise(kWeekBaseStatistic, week, best);
  }
  if (*next > best) raise(kAllTimeStatistic, 0, *next);
  if (*next > *base) raise(kWeeklyStatistic, week, *next - *base);
}

// Runs inside the write's transaction, so it sees the inserts and deletes the batch has made so
// far.
int64_t CountRecords(pqxx::work& tx, const std::string& playerId) {
  return tx.exec_params("SELECT count(*) FROM player_data WHERE player_id=$1", playerId)[0][0].as<int64_t>();
}

}  // namespace

// Applies the writes in list order and commits them all or none, so a later write to the same key
// sees the earlier one.
bool PostgresStore::UpdatePlayerData(const std::string& playerId, const std::vector<DataWrite>& writes,
                                     int64_t nowMs, size_t maxKeys, RequestKey* key) {
  return WriteOnce("write data", playerId, key, [&](pqxx::work& tx, bool exists) {
    if (!exists) return false;
    const int64_t before = maxKeys == kNoKeyLimit ? 0 : CountRecords(tx, playerId);
    for (const auto& w : writes) {
      // No value means delete. Deleting the games-won counter leaves the statistics it fed as they
      // are.
      if (!w.value) {
        tx.exec_params("DELETE FROM player_data WHERE player_id=$1 AND key=$2", playerId, w.key);
        continue;
      }
      // Skips a write only when both values parse as counters and the new one is lower: 7 over 9
      // is skipped, while 9 over 9 is written and renews the time. The test stands before
      // ApplyGamesWon, so a skipped value feeds no statistic.
      if (w.keepHigher) {
        const pqxx::result r =
            tx.exec_params("SELECT value FROM player_data WHERE player_id=$1 AND key=$2", playerId, w.key);
        const auto stored = r.empty() ? std::nullopt : ParseCounter(BytesOf(r[0][0]));
        const auto next = ParseCounter(*w.value);
        if (stored && next && *next < *stored) continue;
      }
      if (w.key == kGamesWonKey) ApplyGamesWon(tx, playerId, *w.value, nowMs);
      tx.exec_params(
          "INSERT INTO player_data(player_id, key, value, is_public, updated_ms) VALUES($1, $2, $3, $4, $5) "
          "ON CONFLICT(player_id, key) DO UPDATE SET value=excluded.value, is_public=excluded.is_public, "
          "updated_ms=excluded.updated_ms",
          playerId, w.key, Bytes(*w.value), w.isPublic, nowMs);
    }
    if (maxKeys != kNoKeyLimit) {
      // Only a write that adds records is refused: a player above the limit (it was lower once) can still
      // change or delete what it has.
      const int64_t after = CountRecords(tx, playerId);
      // With a limit of 100 and 120 records before, ending at 120 or 119 passes and 121 is
      // refused. The exception rolls back the whole batch, deletes included.
      if (after > before && after > static_cast<int64_t>(maxKeys))
        throw DataQuotaExceeded("more than " + std::to_string(maxKeys) + " records");
    }
    return true;
  });
}

std::map<std::string, int64_t> PostgresStore::GetBalances(const std::string& playerId) {
  return Run<pqxx::nontransaction>("balances", [&](pqxx::nontransaction& tx) {
    std::map<std::string, int64_t> out;
    for (const auto& row : tx.exec_params("SELECT code, balance FROM currency WHERE player_id=$1", playerId))
      out[row[0].as<std::string>()] = row[1].as<int64_t>();
    return out;
  });
}

CurrencyChange PostgresStore::ChangeBalance(const std::string& playerId, const std::string& code,
                                            int64_t delta, int64_t maxBalance, RequestKey* key) {
  return WriteOnce("currency", playerId, key, [&](pqxx::work& tx, bool exists) {
    if (!exists) return CurrencyChange{CurrencyOutcome::kNoAccount, 0};
    const pqxx::result r =
        tx.exec_params("SELECT balance FROM currency WHERE player_id=$1 AND code=$2", playerId, code);
    // A currency the player has never held has no row and counts as 0.
    const int64_t balance = r.empty() ? 0 : r[0][0].as<int64_t>();
    int64_t next = 0;
    // The built-in reports an int64 overflow, so a wrapped sum is never stored. The limit binds
    // increases only: with a limit of 100, a balance of 150 may still fall to 140. A refusal
    // returns the unchanged balance.
    if (__builtin_add_overflow(balance, delta, &next) || (delta > 0 && next > maxBalance))
      return CurrencyChange{CurrencyOutcome::kOverflow, balance};
    // A balance of 50 with a delta of -80 gives -30, so the change is refused and 50 is reported.
    if (next < 0) return CurrencyChange{CurrencyOutcome::kInsufficientFunds, balance};
    // Stores the finished sum, not the delta. That works because the account lock keeps other
    // writes of this player away between the read and this statement.
    tx.exec_params(
        "INSERT INTO currency(player_id, code, balance) VALUES($1, $2, $3) "
        "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance",
        playerId, code, next);
    return CurrencyChange{CurrencyOutcome::kApplied, next};
  });
}

std::vector<Statistic> PostgresStore::GetStatistics(const std::string& playerId, int64_t nowMs) {
  return Run<pqxx::nontransaction>("statistics", [&](pqxx::nontransaction& tx) {
    const int64_t week = WeekStart(nowMs / 1000);
    // Both entries start at 0, so the caller gets the two of them even for a player without rows.
    // Rows of earlier weeks and the week's base are read as well but match neither test below.
    Statistic allTime{kAllTimeStatistic, 0, 0};
    Statistic weekly{kWeeklyStatistic, 0, week};
    for (const auto& row :
         tx.exec_params("SELECT name, period, value FROM statistics WHERE player_id=$1", playerId)) {
      const std::string name = row[0].as<std::string>();
      if (name == kAllTimeStatistic) allTime.value = row[2].as<int64_t>();
      if (name == kWeeklyStatistic && row[1].as<int64_t>() == week) weekly.value = row[2].as<int64_t>();
    }
    return std::vector<Statistic>{allTime, weekly};
  });
}

std::vector<LeaderboardRow> PostgresStore::GetLeaderboard(const std::string& statistic, int start, int count,
                                                          int64_t nowMs) {
  return Run<pqxx::nontransaction>("leaderboard", [&](pqxx::nontransaction& tx) {
    // Weekly rows are stored under the start of their week; ApplyGamesWon stores the all-time row
    // under period 0.
    const int64_t period = statistic == kWeeklyStatistic ? WeekStart(nowMs / 1000) : 0;
    // Equal values rank by the earlier time, then by player id in byte order whatever the
    // database's locale. That makes the order complete, so consecutive pages of an unchanged board
    // neither repeat nor skip a row.
    const pqxx::result r = tx.exec_params(
        "SELECT s.player_id, a.display_name, a.avatar_url, s.value FROM statistics s "
        "JOIN accounts a ON a.player_id = s.player_id WHERE s.name=$1 AND s.period=$2 "
        "ORDER BY s.value DESC, s.updated_ms ASC, s.player_id COLLATE \"C\" ASC LIMIT $3 OFFSET $4",
        statistic, period, count, start);
    std::vector<LeaderboardRow> rows;
    for (const auto& row : r) {
      // Positions count from zero across pages: with a start of 20 the first row gets 20 and the
      // next 21.
      rows.push_back({start + static_cast<int>(rows.size()), row[0].as<std::string>(),
                      row[1].as<std::string>(), row[2].as<std::string>(), row[3].as<int64_t>()});
    }
    return rows;
  });
}

FriendOutcome PostgresStore::AddFriend(const std::string& playerId, const std::string& friendId,
                                       int64_t nowMs, RequestKey* key) {
  return WriteOnce("add friend", playerId, key, [&](pqxx::work& tx, bool exists) {
    // The friend's account is looked up without a lock, so two players who add each other at once
    // do not wait for one another.
    if (!exists || tx.exec_params("SELECT 1 FROM accounts WHERE player_id=$1", friendId).empty())
      return FriendOutcome::kNoSuchPlayer;
    // The row is one-way: the friend's own list is not touched. On a conflict RETURNING yields no
    // row, which tells an existing friend from a new one, and the first time of adding stays.
    const pqxx::result added = tx.exec_params(
        "INSERT INTO friends(player_id, friend_id, added_ms) VALUES($1, $2, $3) ON CONFLICT DO NOTHING "
        "RETURNING 1",
        playerId, friendId, nowMs);
    return added.empty() ? FriendOutcome::kAlreadyFriends : FriendOutcome::kAdded;
  });
}

std::vector<Friend> PostgresStore::GetFriends(const std::string& playerId) {
  return Run<pqxx::nontransaction>("friends", [&](pqxx::nontransaction& tx) {
    std::vector<Friend> out;
    // Oldest additions come first. Name and picture are taken from the friend's account at the
    // time of the read, so a later change of them shows up here.
    for (const auto& row : tx.exec_params("SELECT f.friend_id, a.display_name, a.avatar_url FROM friends f "
                                          "JOIN accounts a ON a.player_id = f.friend_id WHERE f.player_id=$1 "
                                          "ORDER BY f.added_ms, f.friend_id COLLATE \"C\"",
                                          playerId)) {
      out.push_back({row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>()});
    }
    return out;
  });
}

std::vector<AchievementProgress> PostgresStore::GetAchievements(const std::string& playerId) {
  return Run<pqxx::nontransaction>("achievements", [&](pqxx::nontransaction& tx) {
    std::vector<AchievementProgress> out;
    // Lists achievements that have a stored row; one the player never advanced is absent rather
    // than shown with 0 steps.
    for (const auto& row :
         tx.exec_params("SELECT achievement_id, completed_steps, completed FROM achievements "
                        "WHERE player_id=$1 ORDER BY achievement_id COLLATE \"C\"",
                        playerId)) {
      out.push_back({row[0].as<std::string>(), row[1].as<int64_t>(), row[2].as<bool>()});
    }
    return out;
  });
}

AchievementAdvance PostgresStore::AdvanceAchievement(const std::string& playerId, const AchievementStep& step,
                                                     int64_t nowMs, RequestKey* key) {
  return WriteOnce("achievement", playerId, key, [&](pqxx::work& tx, bool exists) {
    if (!exists) return AchievementAdvance{AchievementOutcome::kNoAccount};
    // The account row is locked: the progress, the friends, the records and the balance read here stay as
    // read until the commit, whichever node writes next.
    AchievementProgress current;
    const pqxx::result found = tx.exec_params(
        "SELECT achievement_id, completed_steps, completed FROM achievements WHERE player_id=$1 AND "
        "achievement_id=$2",
        playerId, step.id);
    if (!found.empty())
      current = {found[0][0].as<std::string>(), found[0][1].as<int64_t>(), found[0][2].as<bool>()};
    AchievementEvidence evidence;
    evidence.friends =
        tx.exec_params("SELECT count(*) FROM friends WHERE player_id=$1", playerId)[0][0].as<int64_t>();
    // A counter without a record is left out of the evidence, while a record that does not parse
    // as a counter goes in as 0.
    for (const auto& name : step.counters) {
      const pqxx::result r =
          tx.exec_params("SELECT value FROM player_data WHERE player_id=$1 AND key=$2", playerId, name);
      if (!r.empty()) evidence.counters[name] = ParseCounter(BytesOf(r[0][0])).value_or(0);
    }
    const pqxx::result held = tx.exec_params("SELECT balance FROM currency WHERE player_id=$1 AND code=$2",
                                             playerId, step.currency);
    const int64_t balance = held.empty() ? 0 : held[0][0].as<int64_t>();
    // PlanAchievementStep decides from the values read above; the statements after it only store
    // what it planned.
    const AchievementAdvance plan = PlanAchievementStep(step, current, evidence, balance);
    // The state from before the call is tested too, so repeating a finished achievement returns
    // the plan but writes no progress and no reward.
    if (plan.outcome != AchievementOutcome::kAdvanced || current.completed) return plan;
    tx.exec_params(
        "INSERT INTO achievements(player_id, achievement_id, completed_steps, completed, updated_ms) "
        "VALUES($1, $2, $3, $4, $5) ON CONFLICT(player_id, achievement_id) DO UPDATE SET "
        "completed_steps=excluded.completed_steps, completed=excluded.completed, "
        "updated_ms=excluded.updated_ms",
        playerId, step.id, plan.completedSteps, plan.completed, nowMs);
    // plan.balance is the whole new balance and replaces the stored one. Without a reward the
    // currency row stays untouched.
    if (plan.rewardPaid > 0) {
      tx.exec_params(
          "INSERT INTO currency(player_id, code, balance) VALUES($1, $2, $3) "
          "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance",
          playerId, step.currency, plan.balance);
    }
    return plan;
  });
}

bool PostgresStore::StartAdView(const AdView& view) {
  // The null key means that nothing is recorded for replay. The call still takes the account lock,
  // which keeps the three statements below apart from other uses of the player's views.
  return WriteOnce("start ad view", view.playerId, nullptr, [&](pqxx::work& tx, bool exists) {
    if (!exists) return false;
    // Old views are cleared when the player starts a new one, measured from the new view's start
    // time.
    tx.exec_params("DELETE FROM ad_views WHERE player_id=$1 AND started_ms < $2", view.playerId,
                   view.startedMs - kAdViewLifetimeMs);
    // Has to come before the insert, or it would supersede the new view as well. The two together
    // leave the player with one open view.
    tx.exec_params("UPDATE ad_views SET state=$1 WHERE player_id=$2 AND state=$3", kAdViewSuperseded,
                   view.playerId, kAdViewOpen);
    tx.exec_params(
        "INSERT INTO ad_views(view_id, player_id, placement, reward, currency, started_ms, ready_ms, state) "
        "VALUES($1, $2, $3, $4, $5, $6, $7, $8)",
        view.viewId, view.playerId, view.placement, view.reward, view.currency, view.startedMs, view.readyMs,
        kAdViewOpen);
    return true;
  });
}

namespace {

// Takes no lock on the view's row; the callers already hold the lock on the calling player's
// account. An unknown id gives an empty result.
std::optional<StoredAdView> ReadAdView(pqxx::work& tx, const std::string& viewId) {
  const pqxx::result found = tx.exec_params(
      "SELECT player_id, placement, started_ms, ready_ms, state FROM ad_views WHERE view_id=$1", viewId);
  if (found.empty()) return std::nullopt;
  const pqxx::row row = found[0];
  return StoredAdView{row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<int64_t>(),
                      row[3].as<int64_t>(), row[4].as<int>()};
}

}  // namespace

AdViewCompletion PostgresStore::CompleteAdView(const std::string& playerId, const std::string& viewId,
                                               int64_t nowMs, int64_t maxBalance, RequestKey* key,
                                               const std::string& unpaidPlacement) {
  return WriteOnce("complete ad view", playerId, key, [&](pqxx::work& tx, bool exists) {
    if (!exists) return AdViewCompletion{AdViewOutcome::kNoAccount};
    // The caller's account row is locked, and a view is only ever paid to its owner (or spent on its
    // owner's spin): two uses of one view on two nodes follow one another here.
    const std::optional<StoredAdView> view = ReadAdView(tx, viewId);
    // An empty unpaidPlacement excludes nothing. A missing view counts as fitting, so it is left
    // to CheckAdView, which gets the empty optional, and is not reported as a wrong placement.
    const bool fits = !view || unpaidPlacement.empty() || view->placement != unpaidPlacement;
    const AdViewOutcome check = CheckAdView(view, playerId, fits, nowMs);
    // Also tells the caller when the view will be ready. Its state is left as it is, so the early
    // call does not use it up.
    if (check == AdViewOutcome::kTooEarly) return AdViewCompletion{check, 0, 0, view->readyMs};
    // From CheckAdView, kPaid means that the view may be paid; up to here nothing has been
    // written.
    if (check != AdViewOutcome::kPaid) return AdViewCompletion{check};
    const pqxx::row row = tx.exec_params1("SELECT reward, currency FROM ad_views WHERE view_id=$1", viewId);
    const int64_t reward = row[0].as<int64_t>();
    const std::string currency = row[1].as<std::string>();
    const pqxx::result held =
        tx.exec_params("SELECT balance FROM currency WHERE player_id=$1 AND code=$2", playerId, currency);
    const int64_t balance = held.empty() ? 0 : held[0][0].as<int64_t>();
    // What PayableReward grants need not equal the stored reward, so the new balance is built from
    // rewardPaid: 30 granted on a balance of 100 stores 130.
    AdViewCompletion out{AdViewOutcome::kPaid, PayableReward(reward, balance, maxBalance), 0, view->readyMs};
    out.balance = balance + out.rewardPaid;
    // Marked even when rewardPaid is 0. The state and the balance are committed together, so a
    // view cannot end up used without its payment being stored.
    tx.exec_params("UPDATE ad_views SET state=$1 WHERE view_id=$2", kAdViewPaid, viewId);
    tx.exec_params(
        "INSERT INTO currency(player_id, code, balance) VALUES($1, $2, $3) "
        "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance",
        playerId, currency, out.balance);
    return out;
  });
}

std::optional<int64_t> PostgresStore::WheelWaitStart(const std::string& playerId, int64_t nowMs) {
  // Tried first without a lock: once the player's wait is recorded, this one query is the whole
  // call.
  const auto known =
      Run<pqxx::nontransaction>("wheel", [&](pqxx::nontransaction& tx) -> std::optional<int64_t> {
        const pqxx::result r =
            tx.exec_params("SELECT wait_started_ms FROM wheel WHERE player_id=$1", playerId);
        if (r.empty()) return std::nullopt;
        return r[0][0].as<int64_t>();
      });
  if (known) return known;
  return Run<pqxx::work>("wheel start", [&](pqxx::work& tx) -> std::optional<int64_t> {
    // The account row is locked like any write's: the first look is recorded once, whichever node sees it.
    if (tx.exec_params("SELECT 1 FROM accounts WHERE player_id=$1 FOR UPDATE", playerId).empty())
      return std::nullopt;
    // Of two first looks at once, the later one waits for the account lock, inserts nothing here
    // and reads back the earlier time, so both return the same start.
    tx.exec_params("INSERT INTO wheel(player_id, wait_started_ms) VALUES($1, $2) ON CONFLICT DO NOTHING",
                   playerId, nowMs);
    return tx.exec_params("SELECT wait_started_ms FROM wheel WHERE player_id=$1", playerId)[0][0]
        .as<int64_t>();
  });
}

WheelResult PostgresStore::SpinWheel(const std::string& playerId, const WheelSpin& spin, int64_t nowMs,
                                     RequestKey* key) {
  return WriteOnce("wheel spin", playerId, key, [&](pqxx::work& tx, bool exists) {
    if (!exists) return WheelResult{WheelOutcome::kNoAccount};
    const pqxx::result found =
        tx.exec_params("SELECT wait_started_ms FROM wheel WHERE player_id=$1", playerId);
    // A spin without an earlier look starts the wait now. That row is committed even if the spin
    // is refused below, because refusals are returned and not thrown.
    const int64_t started = found.empty() ? nowMs : found[0][0].as<int64_t>();
    if (found.empty())
      tx.exec_params("INSERT INTO wheel(player_id, wait_started_ms) VALUES($1, $2)", playerId, started);
    const pqxx::result held = tx.exec_params("SELECT balance FROM currency WHERE player_id=$1 AND code=$2",
                                             playerId, spin.currency);
    const int64_t balance = held.empty() ? 0 : held[0][0].as<int64_t>();
    if (!spin.viewId.empty()) {
      // The account row is locked: the view cannot be spent twice, nor paid by "ads/complete" meanwhile.
      const std::optional<StoredAdView> view = ReadAdView(tx, spin.viewId);
      // Unlike in CompleteAdView, a missing view does not fit here, and the view has to belong to
      // the placement named in the spin.
      const AdViewOutcome check =
          CheckAdView(view, playerId, view && view->placement == spin.viewPlacement, nowMs);
      if (check != AdViewOutcome::kPaid) {
        // Returned before the balance, the view or the spin log is touched. It carries the current
        // balance and wait start for the caller to show.
        WheelResult refused{WheelOutcomeOf(check), spin.sector, 0, balance, started};
        if (check == AdViewOutcome::kTooEarly) refused.viewReadyMs = view->readyMs;
        return refused;
      }
    }
    const WheelResult plan = PlanWheelSpin(spin, started, balance, nowMs);
    if (plan.outcome != WheelOutcome::kSpun) return plan;
    // The view is spent only once the plan allows the spin, so a refused spin does not cost it. It
    // gets the same state that CompleteAdView sets after paying.
    if (!spin.viewId.empty())
      tx.exec_params("UPDATE ad_views SET state=$1 WHERE view_id=$2", kAdViewPaid, spin.viewId);
    // The wait is rewritten only when the plan moved it.
    if (plan.waitStartedMs != started)
      tx.exec_params("UPDATE wheel SET wait_started_ms=$1 WHERE player_id=$2", plan.waitStartedMs, playerId);
    tx.exec_params(
        "INSERT INTO currency(player_id, code, balance) VALUES($1, $2, $3) "
        "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance",
        playerId, spin.currency, plan.balance);
    // The log keeps what was charged: a free spin is stored with price 0 even if spin.price is 50.
    tx.exec_params(
        "INSERT INTO wheel_spins(player_id, spun_ms, free, price, sector, prize) VALUES($1, $2, $3, $4, $5, "
        "$6)",
        playerId, nowMs, spin.free, spin.free ? int64_t{0} : spin.price, spin.sector, plan.prizePaid);
    return plan;
  });
}

DailyRewardResult PostgresStore::ClaimDailyReward(const std::string& playerId, const DailyRewardClaim& claim,
                                                  int64_t nowMs, RequestKey* key) {
  return WriteOnce("daily reward", playerId, key, [&](pqxx::work& tx, bool exists) {
    if (!exists) return DailyRewardResult{DailyRewardOutcome::kNoAccount};
    // The account row is locked: two claims at once, on any nodes, follow one another and the later one
    // finds the first one's records.
    auto record = [&](const std::string& name) -> std::optional<std::string> {
      // An absent record and an empty one stay distinct for the plan: the first gives no value,
      // the second an empty string.
      const pqxx::result r =
          tx.exec_params("SELECT value FROM player_data WHERE player_id=$1 AND key=$2", playerId, name);
      if (r.empty()) return std::nullopt;
      return BytesOf(r[0][0]);
    };
    const auto lastDay = record(claim.lastRewardKey);
    const auto lastTime = record(claim.lastRewardTimeKey);
    const pqxx::result held = tx.exec_params("SELECT balance FROM currency WHERE player_id=$1 AND code=$2",
                                             playerId, claim.currency);
    const int64_t balance = held.empty() ? 0 : held[0][0].as<int64_t>();
    const DailyRewardResult plan = PlanDailyRewardClaim(claim, lastDay, lastTime, balance, nowMs);
    if (plan.outcome != DailyRewardOutcome::kClaimed) return plan;
    // Both records are committed with the reward, so a failure cannot leave the day claimed but
    // unpaid. They are rows of player_data written directly, and the key limit of UpdatePlayerData
    // is not applied to them.
    for (const auto& [name, value] : {std::pair{claim.lastRewardKey, std::to_string(plan.day)},
                                      std::pair{claim.lastRewardTimeKey, wire::RoundTripText(nowMs)}}) {
      // The conflict branch sets is_public to false too, so a record that was public becomes
      // private with the claim.
      tx.exec_params(
          "INSERT INTO player_data(player_id, key, value, is_public, updated_ms) VALUES($1, $2, $3, false, "
          "$4) "
          "ON CONFLICT(player_id, key) DO UPDATE SET value=excluded.value, is_public=false, "
          "updated_ms=excluded.updated_ms",
          playerId, name, Bytes(value), nowMs);
    }
    // A claim that pays nothing still counts, as its records are already written; only the balance
    // is left alone.
    if (plan.rewardPaid > 0) {
      tx.exec_params(
          "INSERT INTO currency(player_id, code, balance) VALUES($1, $2, $3) "
          "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance",
          playerId, claim.currency, plan.balance);
    }
    return plan;
  });
}

}  // namespace ruvo::storage
