/*
 * Keeps accounts, player records, balances, statistics, friends, achievements, ad views, wheel
 * spins and daily rewards in one SQLite database. Reads run on the calling thread through Run,
 * which holds the connection's mutex. Writes become jobs for one writer thread, which groups them
 * into a transaction with a savepoint for each and wakes the callers after the commit. WriteOnce
 * adds an idempotency key, so a repeated request gets its recorded outcome back. A job must not
 * call Write itself: it would wait for the thread it runs on. A second thread checkpoints the log
 * of a database on disk.
 */
#include "services/storage/sqlite_store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/wire/daily_rewards.h"
#include "services/storage/store_rules.h"

namespace ruvo::storage {
namespace {

// Run at every open, so each statement must tolerate a schema that is already there; IF NOT EXISTS
// leaves an existing table as it is and does not add columns to it. In statistics, period is 0 for
// the all-time value and the result of WeekStart for the weekly ones. The statistics_board index
// follows the filter and the leading sort columns of GetLeaderboard. wheel_spins has no primary
// key, because it is a log and one player may have several rows with the same time.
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
CREATE TABLE IF NOT EXISTS request_keys(
  player_id TEXT NOT NULL,
  key TEXT NOT NULL,
  request TEXT NOT NULL,
  outcome TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY(player_id, key)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS request_keys_age ON request_keys(created_ms);
CREATE TABLE IF NOT EXISTS achievements(
  player_id TEXT NOT NULL,
  achievement_id TEXT NOT NULL,
  completed_steps INTEGER NOT NULL,
  completed INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL,
  PRIMARY KEY(player_id, achievement_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS ad_views(
  view_id TEXT PRIMARY KEY,
  player_id TEXT NOT NULL,
  placement TEXT NOT NULL,
  reward INTEGER NOT NULL,
  currency TEXT NOT NULL,
  started_ms INTEGER NOT NULL,
  ready_ms INTEGER NOT NULL,
  state INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS ad_views_player ON ad_views(player_id, state);
CREATE TABLE IF NOT EXISTS wheel(
  player_id TEXT PRIMARY KEY,
  wait_started_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS wheel_spins(
  player_id TEXT NOT NULL,
  spun_ms INTEGER NOT NULL,
  free INTEGER NOT NULL,
  price INTEGER NOT NULL,
  sector INTEGER NOT NULL,
  prize INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS wheel_spins_player ON wheel_spins(player_id, spun_ms);
)sql";

// Bounds how long one transaction can grow and how many callers wait for the same commit. With
// 2500 writes queued, WriterLoop runs batches of 1000, 1000 and 500.
constexpr size_t kMaxWritesPerTransaction = 1000;
// Past this many frames (of a page each) in the log, the writing thread checkpoints between two
// transactions, so the next one can start the log over (see RunBatch).
constexpr int kRestartLogFrames = 2048;
// The database holds the guests' credentials: its files are the owner's only, also when an earlier
// version left them readable by others. SQLite gives the log and shared-memory files the database's mode.
void MakeOwnerOnly(const std::string& path) {
  // Creating the file here, before SQLite opens it, means it never exists with a wider mode. The
  // mode given to open counts only for a new file, so the fchmod below is what narrows an existing
  // one.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;  // SQLite's own open reports why
  ::fchmod(fd, 0600);
  ::close(fd);
  // Log files may be left from an earlier run. The results are ignored, since on a new database
  // neither file exists yet.
  for (const char* suffix : {"-wal", "-shm"})
    ::chmod((path + suffix).c_str(), 0600);
}

// Runs a store call, turning every database failure into StoreUnavailable.
template <typename F>
auto Guarded(const char* what, F&& body) -> decltype(body()) {
  // Only SQLite's own exceptions are translated. KeyReused, DataQuotaExceeded and ResultTooLarge
  // thrown by a body pass through unchanged, so callers can tell a refused request from a database
  // that failed.
  try {
    return body();
  } catch (const SQLite::Exception& e) {
    throw StoreUnavailable(std::string(what) + ": " + e.what());
  }
}

}  // namespace

SqliteStore::SqliteStore(const SqliteOptions& options) : options_(options) {
  // SQLite gives every connection to ":memory:" or to an empty path a database of its own. A
  // second connection would see none of the writer's tables, so such a store opens no reader and
  // no checkpoint connection.
  const bool onDisk = options.path != ":memory:" && !options.path.empty();
  if (onDisk) MakeOwnerOnly(options.path);
  Guarded("open", [&] {
    writer_.db = std::make_unique<SQLite::Database>(
        options.path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, options.busyTimeoutMs);
    writer_.db->exec("PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit, so an acknowledged write survives a power
    // loss. NORMAL leaves the sync to checkpoints: a power loss may then drop the latest commits,
    // but does not corrupt the database.
    writer_.db->exec(options.fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    writer_.db->exec("PRAGMA foreign_keys=ON");
    writer_.db->exec("PRAGMA journal_size_limit=" + std::to_string(options.walLimitBytes));
    writer_.db->exec(kSchema);
    // Readers get a connection of their own: in WAL mode it reads the last commit while a write (and its
    // fsync) goes on, and never sees a write that has not been committed and acknowledged.
    if (onDisk) {
      for (auto& reader : readers_) {
        reader = std::make_unique<Connection>();
        reader->db =
            std::make_unique<SQLite::Database>(options.path, SQLite::OPEN_READONLY, options.busyTimeoutMs);
      }
      // Checkpoints copy the log into the database file with fsyncs of their own; inside a commit they would
      // stall every write behind it, so a background connection does them instead.
      writer_.db->exec("PRAGMA wal_autocheckpoint=0");
      sqlite3_wal_hook(
          writer_.db->getHandle(),
          [](void* self, sqlite3*, const char*, int frames) {
            static_cast<SqliteStore*>(self)->logFrames_ = frames;
            return SQLITE_OK;
          },
          this);
      // Checkpoints need a connection that can write, and one apart from writer_, so that copying
      // pages does not hold the writer's mutex.
      checkpointDb_ =
          std::make_unique<SQLite::Database>(options.path, SQLite::OPEN_READWRITE, options.busyTimeoutMs);
      checkpointDb_->exec("PRAGMA journal_size_limit=" + std::to_string(options.walLimitBytes));
    }
    return 0;
  });
  // Threads last: a constructor that throws must not leave one running.
  writerThread_ = std::thread([this] { WriterLoop(); });
  if (checkpointDb_) checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

// Runs until the destructor sets stopping_. The mutex guards that flag alone and is released
// during the checkpoint, so the destructor can set the flag while one is going on; its join then
// waits for that round to end.
void SqliteStore::CheckpointLoop() {
  const std::filesystem::path log = options_.path + "-wal";
  std::unique_lock lock(checkpointMutex_);
  while (!stopping_) {
    // A round starts about every 100 ms. The predicate ends the wait at once on shutdown and sends
    // a spurious wake-up back to sleep.
    checkpointWake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; });
    if (stopping_) break;
    lock.unlock();
    // A passive checkpoint never waits, but readers that keep coming can keep it from ever finishing, and
    // the log then only grows. Past its bound the checkpoint waits for them (writers wait meanwhile, within
    // their busy timeout) and cuts the log back to nothing.
    std::error_code unknown;
    // The overload with an error code does not throw, which matters on a thread with no handler.
    // If the size cannot be read, for example because there is no log, the round falls back to the
    // passive checkpoint.
    const auto size = std::filesystem::file_size(log, unknown);
    const bool overBound = !unknown && static_cast<int64_t>(size) > options_.walLimitBytes;
    // A failed round is retried by the next.
    checkpointDb_->tryExec(overBound ? "PRAGMA wal_checkpoint(TRUNCATE)" : "PRAGMA wal_checkpoint(PASSIVE)");
    lock.lock();
  }
}

// The writer thread stops first, and it leaves its loop only with an empty queue, so writes still
// queued, including the login times nobody waits for, are run before the store goes. The
// checkpointer follows, since until then the writer may still add to the log.
SqliteStore::~SqliteStore() {
  if (writerThread_.joinable()) {
    {
      std::lock_guard lock(queueMutex_);
      stopWrites_ = true;
    }
    queueWake_.notify_all();
    writerThread_.join();
  }
  if (checkpointer_.joinable()) {
    {
      std::lock_guard lock(checkpointMutex_);
      stopping_ = true;
    }
    checkpointWake_.notify_all();
    checkpointer_.join();
    // Both threads are gone, so their connections are idle and this last checkpoint can empty the
    // log into the database file. A failure is ignored: the log stays on disk and SQLite reads it
    // at the next open.
    checkpointDb_->tryExec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  // Statements before the databases they belong to.
  for (auto& reader : readers_) {
    if (reader) reader->statements.clear();
  }
  writer_.statements.clear();
}

// Runs a read on the calling thread. The mutex is held for the whole body, because the cached
// statements of a connection carry their bindings and current row and cannot serve two calls at
// once.
template <typename F>
auto SqliteStore::Run(Connection& c, const char* what, F&& body) -> decltype(body()) {
  std::lock_guard lock(c.mutex);
  // Every statement is reset when the call ends, so no read transaction stays open between calls.
  struct ResetAll {
    // Declared after the lock, so it is destroyed before the mutex is released, also when the body
    // throws. tryReset reports an error by its return value; a throw from this destructor during
    // unwinding would end the process.
    Connection& c;
    ~ResetAll() {
      for (auto& [sql, statement] : c.statements)
        statement->tryReset();
    }
  } reset{c};
  return Guarded(what, std::forward<F>(body));
}

// Hands the body to the writer thread and blocks until the batch that holds it has been committed
// or has failed. The body therefore runs on another thread, and what it returns reaches the caller
// only once it is durable to the degree the synchronous setting gives.
template <typename F>
auto SqliteStore::Write(const char* what, F&& body) -> decltype(body()) {
  using Result = decltype(body());
  std::optional<Result> result;
  auto job = std::make_shared<WriteJob>();
  job->what = what;
  // The job refers to result and body on this caller's stack. That holds only because the caller
  // stays in the wait below until finished is set, which RunBatch does after it has run the job
  // for the last time.
  job->run = [&] { result.emplace(Guarded(what, body)); };
  std::unique_lock lock(queueMutex_);
  queue_.push_back(job);
  queueWake_.notify_one();
  // All waiting callers share one condition variable and are woken together; the predicate lets
  // each go on only for its own job.
  jobDone_.wait(lock, [&] { return job->finished; });
  // Checked before the result, because a body can have filled result and still have lost its write
  // when a later step or the commit failed.
  if (job->failure) std::rethrow_exception(job->failure);
  return std::move(*result);
}

// The key lookup, the body and the recording of the key share one savepoint, so a write and its
// key are stored together or not at all. Refusals returned as values, such as too little money,
// are recorded and replayed too. An exception undoes the savepoint and leaves no key, so the
// request can be tried again.
template <typename F>
auto SqliteStore::WriteOnce(const char* what, const std::string& playerId, RequestKey* key, F&& body)
    -> decltype(body()) {
  using Result = decltype(body());
  // Without a key the body runs each time it is called, and nothing is recorded.
  if (!key) return Write(what, std::forward<F>(body));
  return Write(what, [&]() -> Result {
    {
      auto& find = Prepare(writer_, "SELECT request, outcome FROM request_keys WHERE player_id=? AND key=?");
      find.bind(1, playerId);
      find.bind(2, key->key);
      // A repeat in the same batch is found as well, since this connection sees its own
      // uncommitted rows. The stored request text must equal the new one: the same key with
      // another request is refused instead of answered with an outcome that does not belong to it.
      if (find.executeStep()) {
        if (find.getColumn(0).getString() != key->request)
          throw KeyReused("the idempotency key was used for another request");
        Result recorded{};
        ParseOutcome(find.getColumn(1).getString(), &recorded);
        // Tells the caller that the outcome comes from the record; the body has not run, so
        // nothing is paid or changed a second time.
        key->replayed = true;
        return recorded;
      }
    }
    Result outcome = body();
    auto& record = Prepare(
        writer_,
        "INSERT INTO request_keys(player_id, key, request, outcome, created_ms) VALUES(?, ?, ?, ?, ?)");
    record.bind(1, playerId);
    record.bind(2, key->key);
    record.bind(3, key->request);
    record.bind(4, OutcomeText(outcome));
    record.bind(5, key->nowMs);
    record.exec();
    // Old keys of all players are deleted by the first new keyed write after the interval has
    // passed, so most writes do not pay for it. The request_keys_age index keeps the delete from
    // scanning the table. A key older than the lifetime is forgotten, and its request would then
    // run as a new one.
    if (key->nowMs >= nextKeyPurgeMs_) {
      auto& purge = Prepare(writer_, "DELETE FROM request_keys WHERE created_ms < ?");
      purge.bind(1, key->nowMs - kRequestKeyLifetimeMs);
      purge.exec();
      nextKeyPurgeMs_ = key->nowMs + kKeyPurgeIntervalMs;
    }
    return outcome;
  });
}

// Queues a write and returns without waiting. The body outlives the caller's frame, so it must own
// what it captures, and what must stay valid as well, as a string literal does. A failure is
// stored in the job, where nobody reads it, so this suits only writes that may be lost.
void SqliteStore::WriteLater(const char* what, std::function<void()> body) {
  auto job = std::make_shared<WriteJob>();
  job->what = what;
  job->run = [what, body = std::move(body)] { Guarded(what, body); };
  std::lock_guard lock(queueMutex_);
  queue_.push_back(std::move(job));
  queueWake_.notify_one();
}

// Takes what has gathered in the queue as one batch. Writes that arrive while a batch commits pile
// up and share the next commit, so under load one sync of the log serves many callers. Jobs keep
// the order in which they were queued.
void SqliteStore::WriterLoop() {
  std::vector<std::shared_ptr<WriteJob>> jobs;
  for (;;) {
    {
      std::unique_lock lock(queueMutex_);
      queueWake_.wait(lock, [&] { return stopWrites_ || !queue_.empty(); });
      // The wait ends with an empty queue only when stopWrites_ is set; with writes left the loop
      // goes on, batch after batch, until none remain.
      if (queue_.empty()) return;  // stopping, and every queued write is done
      const size_t take = std::min(queue_.size(), kMaxWritesPerTransaction);
      jobs.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
    }
    RunBatch(jobs);
    jobs.clear();
  }
}

// Once finished is set the caller may return and its stack is gone, so the job's run must not be
// called after this. The job itself lives on through the batch's shared pointer. No wake-up is
// sent here; RunBatch sends one for the whole batch.
void SqliteStore::Finish(WriteJob& job, std::exception_ptr failure) {
  std::lock_guard lock(queueMutex_);
  job.finished = true;
  job.failure = std::move(failure);
}

// Each job gets a savepoint in a shared transaction, so a job that throws is undone alone. With
// three jobs of which the second throws KeyReused, the first and third still commit. Success is
// recorded after COMMIT and not before, while a job's own failure is recorded at once.
void SqliteStore::RunBatch(const std::vector<std::shared_ptr<WriteJob>>& jobs) {
  std::lock_guard connection(writer_.mutex);
  SQLite::Database& db = *writer_.db;
  std::vector<WriteJob*> applied;  // in the open transaction, to be told once it commits
  bool open = false;
  auto resetStatements = [&] {
    for (auto& [sql, statement] : writer_.statements)
      statement->tryReset();
  };
  // Every write of the open transaction is gone (SQLite rolled it back, or its commit failed): none of
  // them may be acknowledged.
  auto failAll = [&](const std::string& why) {
    // Autocommit is off exactly while a transaction is open, so this rolls back only if SQLite has
    // not already done so. Afterwards open is false, and the next job of the batch begins a new
    // transaction.
    if (!sqlite3_get_autocommit(db.getHandle())) db.tryExec("ROLLBACK");
    const auto failure = std::make_exception_ptr(StoreUnavailable("the transaction was rolled back: " + why));
    for (WriteJob* job : applied)
      Finish(*job, failure);
    applied.clear();
    open = false;
  };
  for (const auto& job : jobs) {
    try {
      // The transaction begins with the first job that needs one, and again after failAll.
      // IMMEDIATE takes the write lock here, so waiting for a checkpoint or another process
      // happens before any job has run and not in the middle of one.
      if (!open) {
        db.exec("BEGIN IMMEDIATE");
        open = true;
      }
      db.exec("SAVEPOINT one_write");
    } catch (const SQLite::Exception& e) {
      // If BEGIN or SAVEPOINT fails, the job has not run and fails alone. The writes before it are
      // failed only when the transaction they were in has gone.
      Finish(*job, std::make_exception_ptr(StoreUnavailable(std::string(job->what) + ": " + e.what())));
      if (open && sqlite3_get_autocommit(db.getHandle())) failAll(e.what());
      continue;
    }
    try {
      job->run();
      // An optional hook that makes a write fail as a full disk would: the whole transaction is
      // rolled back first, so the handler below finds autocommit on and fails the earlier writes
      // too.
      if (options_.failTransaction && options_.failTransaction(job->what)) {
        db.exec("ROLLBACK");
        throw StoreUnavailable(std::string(job->what) + ": database or disk is full (injected)");
      }
      // A body may leave a statement in the middle of its rows, as AccountExists does. Resetting
      // ends it before the savepoint is closed; the handler does the same before it rolls back.
      resetStatements();
      db.exec("RELEASE one_write");
      applied.push_back(job.get());
    } catch (...) {
      const auto failure = std::current_exception();
      resetStatements();
      // After a disk-full or I/O error SQLite may have rolled the whole transaction back by itself; a
      // SAVEPOINT outside a transaction would then start (and RELEASE commit) one of its own.
      if (sqlite3_get_autocommit(db.getHandle())) {
        failAll(std::string(job->what) + " failed");
      } else if (db.tryExec("ROLLBACK TO one_write") != SQLITE_OK ||
                 db.tryExec("RELEASE one_write") != SQLITE_OK) {
        // ROLLBACK TO undoes the write but leaves the savepoint on the stack, hence the RELEASE
        // after it. If either fails, the state of the transaction is no longer known, so all of
        // its writes are given up.
        failAll(sqlite3_errmsg(db.getHandle()));
      }
      // The job gets its own exception, such as DataQuotaExceeded, rather than the general
      // rollback message. It was not yet in applied, so failAll has not touched it.
      Finish(*job, failure);
    }
  }
  if (open) {
    try {
      db.exec("COMMIT");
      for (WriteJob* job : applied)
        Finish(*job, nullptr);
      applied.clear();
    } catch (const SQLite::Exception& e) {
      failAll(e.what());
    }
  }
  {
    // One wake-up for the batch, after every job in it has been finished one way or the other.
    // Taking the mutex pairs with the callers' wait, which checks finished under the same lock.
    std::lock_guard lock(queueMutex_);
    jobDone_.notify_all();
  }
  // The log starts over only when a transaction begins with every frame of it checkpointed. The background
  // checkpoints copy the bulk but never catch a writer that does not pause; so once the log is long, this
  // thread, between its transactions, copies the few frames left (one fsync of the database file).
  if (checkpointDb_ && logFrames_ >= kRestartLogFrames) {
    // Cleared so that the next commit decides afresh: the hook then stores the true length, and if
    // the log could not start over, this step runs again after that commit.
    logFrames_ = 0;
    db.tryExec("PRAGMA wal_checkpoint(PASSIVE)");
  }
}

// Compiles each SQL text once per connection and hands out the cached statement afterwards. The
// caller must hold the connection's mutex. A second call with the same text resets the statement
// and drops its row, so columns have to be read before the text is prepared again.
SQLite::Statement& SqliteStore::Prepare(Connection& c, const char* sql) {
  auto& slot = c.statements[sql];
  if (!slot) {
    slot = std::make_unique<SQLite::Statement>(*c.db, sql);
  } else {
    slot->tryReset();
    // A parameter left unbound is then NULL instead of the value of the call before, which could
    // belong to another player.
    slot->clearBindings();
  }
  return *slot;
}

// For use inside a write job: it reads through the writer, so it also finds accounts created
// earlier in the same batch. The statement stays on its row until the next Prepare or the reset
// after the job.
bool SqliteStore::AccountExists(const std::string& playerId) {
  auto& q = Prepare(writer_, "SELECT 1 FROM accounts WHERE player_id=?");
  q.bind(1, playerId);
  return q.executeStep();
}

// Reads columns by position, so the three SELECTs that feed it, two in LoginWithCustomId and one
// in GetAccount, must keep this column order.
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

// Tries a committed read first and goes through the writer thread only when the reader finds no
// account. The answer is empty when the custom id is unknown and create is false.
std::optional<LoginOutcome> SqliteStore::LoginWithCustomId(
    const std::string& customId, bool create, const std::map<std::string, int64_t>& startingBalances,
    int64_t nowMs) {
  // A returning player (committed, so the reader sees it) does not wait for the writing thread: its login
  // time is the one write whose loss harms nobody, so it is queued for the next transaction and the answer
  // goes at once.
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
    // Copied into the closure below, which runs after this call has returned.
    const std::string playerId = committed->playerId;
    WriteLater("login time", [this, playerId, nowMs] {
      auto& touch = Prepare(writer_, "UPDATE accounts SET last_login_ms=? WHERE player_id=?");
      touch.bind(1, nowMs);
      touch.bind(2, playerId);
      touch.exec();
    });
    // The answer carries the new login time although the row is updated later; until then a read
    // of the account shows the former time.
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
    // Reached when the account was created after the reader looked. Of two simultaneous first
    // logins with one custom id, the job that runs second finds the account of the first and
    // answers with created false, instead of failing on the UNIQUE column.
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
    // A new id that is already taken is drawn again. No other writer can take it between this
    // check and the insert.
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
    // The starting balances belong to the same savepoint as the account. If one of these inserts
    // fails, the account goes with it, so no player is left without the starting money.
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

bool SqliteStore::SetDisplayName(const std::string& playerId, const std::string& name, RequestKey* key) {
  return WriteOnce("display name", playerId, key, [&] {
    auto& q = Prepare(writer_, "UPDATE accounts SET display_name=? WHERE player_id=?");
    q.bind(1, name);
    q.bind(2, playerId);
    // SQLite counts a matched row as changed even when the new value equals the old one. False
    // therefore means that the account does not exist, not that the name was the same.
    return q.exec() == 1;
  });
}

bool SqliteStore::SetAvatarUrl(const std::string& playerId, const std::string& url, RequestKey* key) {
  return WriteOnce("avatar url", playerId, key, [&] {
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
        // Key and value sizes are added up before the texts are copied. With maxBytes 100, records
        // of 60 and 40 bytes pass, while 60 and 50 give 110 and the whole read is refused instead
        // of being cut short.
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
      // The condition is is_public=1 OR ?=0: binding 0 makes it true for every row, binding 1
      // leaves the public ones.
      q.bind(2, publicOnly ? 1 : 0);
      take(q);
      return out;
    }
    // A key without a record, or one hidden by publicOnly, is simply absent from the result. A key
    // listed twice yields one entry, though its bytes are counted twice.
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

// Derives the all-time and weekly statistics from a total the client writes. The week's base is
// the all-time value at the first write of that week, and the weekly value is the distance from
// it. With an all-time value of 40, a first write of 45 stores base 40, all-time 45 and weekly 5;
// a later 47 gives all-time 47 and weekly 7.
void SqliteStore::ApplyGamesWon(const std::string& playerId, const std::string& newValue, int64_t nowMs) {
  const auto next = ParseCounter(newValue);
  // Text that is not a counter leaves the statistics alone; UpdatePlayerData still stores the
  // record itself.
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
  // Read before anything is raised: the base must be the total from before this write. Taken
  // afterwards, the first games of a week would count for nothing.
  const int64_t best = read(kAllTimeStatistic, 0).value_or(0);
  std::optional<int64_t> base = read(kWeekBaseStatistic, week);
  if (!base) {
    base = best;
    // Stored even when it is 0, because raise inserts a missing row whatever its value. Without
    // the row, the next write of the week would take a higher base and lose what came before.
    raise(kWeekBaseStatistic, week, best);
  }
  if (*next > best) raise(kAllTimeStatistic, 0, *next);
  if (*next > *base) raise(kWeeklyStatistic, week, *next - *base);
}

// Includes rows this transaction has changed but not committed, on which the before and after
// comparison in UpdatePlayerData rests. A count query yields one row even for a player with no
// records, so the step needs no check.
int64_t SqliteStore::CountRecords(const std::string& playerId) {
  auto& q = Prepare(writer_, "SELECT count(*) FROM player_data WHERE player_id=?");
  q.bind(1, playerId);
  q.executeStep();
  const int64_t count = q.getColumn(0).getInt64();
  q.tryReset();
  return count;
}

// Applies the writes in order, all or none: an exception from one of them, or from the quota check
// at the end, undoes the whole call through the savepoint. A missing account gives false before
// anything is written.
bool SqliteStore::UpdatePlayerData(const std::string& playerId, const std::vector<DataWrite>& writes,
                                   int64_t nowMs, size_t maxKeys, RequestKey* key) {
  return WriteOnce("write data", playerId, key, [&] {
    if (!AccountExists(playerId)) return false;
    const int64_t before = maxKeys == kNoKeyLimit ? 0 : CountRecords(playerId);
    for (const auto& w : writes) {
      // A write without a value deletes the record. Deleting a key that is not there does nothing
      // and is no error.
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
        // Skips the write only if both texts are counters and the new one is lower: 9 against a
        // stored 12 is dropped, together with its effect on the statistics. An equal 12 is written
        // and renews the update time, and text that is no counter replaces the old value.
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
      // With a limit of 10, going from 9 records to 11 is refused, while going from 12 to 11 is
      // accepted although it is still above the limit. Counting at the end lets one call delete a
      // record and add another at the limit.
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
    // A currency the player has no row for is missing from the map, and an unknown player gets an
    // empty one.
    while (q.executeStep())
      out[q.getColumn(0).getString()] = q.getColumn(1).getInt64();
    return out;
  });
}

CurrencyChange SqliteStore::ChangeBalance(const std::string& playerId, const std::string& code, int64_t delta,
                                          int64_t maxBalance, RequestKey* key) {
  return WriteOnce("currency", playerId, key, [&] {
    if (!AccountExists(playerId)) return CurrencyChange{CurrencyOutcome::kNoAccount, 0};
    // A currency without a row counts as zero, so a first credit creates the row.
    int64_t balance = 0;
    {
      auto& q = Prepare(writer_, "SELECT balance FROM currency WHERE player_id=? AND code=?");
      q.bind(1, playerId);
      q.bind(2, code);
      if (q.executeStep()) balance = q.getColumn(0).getInt64();
    }
    int64_t next = 0;
    // The limit applies to credits only: with a limit of 1000, adding 200 to 900 is refused, but
    // taking 200 from 1500 leaves 1300 and is allowed. The overflow test comes first because a
    // signed overflow is undefined in C++. Refusals return the unchanged balance.
    if (__builtin_add_overflow(balance, delta, &next) || (delta > 0 && next > maxBalance))
      return CurrencyChange{CurrencyOutcome::kOverflow, balance};
    // A debit may reach zero but not pass it: 50 less 50 is applied, 50 less 80 is refused.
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
    // Both entries start at zero and are returned even when the player has no rows. Weekly rows of
    // other weeks and the stored week bases are passed over.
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
    // Must be the period under which ApplyGamesWon stores the statistic, or the board comes out
    // empty.
    const int64_t period = statistic == kWeeklyStatistic ? WeekStart(nowMs / 1000) : 0;
    auto& q = Prepare(reader,
                      "SELECT s.player_id, a.display_name, a.avatar_url, s.value FROM statistics s "
                      "JOIN accounts a ON a.player_id = s.player_id WHERE s.name=? AND s.period=? "
                      "ORDER BY s.value DESC, s.updated_ms ASC, s.player_id ASC LIMIT ? OFFSET ?");
    q.bind(1, statistic);
    // Ties go to whoever reached the value first, then to the lower player id. That makes the
    // order complete, so equal rows do not change places between two pages.
    q.bind(2, period);
    q.bind(3, count);
    q.bind(4, start);
    std::vector<LeaderboardRow> rows;
    while (q.executeStep()) {
      // Positions count from zero across the whole board: with start 10 the first row gets 10 and
      // the next 11, because rows.size() is taken before the row is added.
      rows.push_back({start + static_cast<int>(rows.size()), q.getColumn(0).getString(),
                      q.getColumn(1).getString(), q.getColumn(2).getString(), q.getColumn(3).getInt64()});
    }
    return rows;
  });
}

FriendOutcome SqliteStore::AddFriend(const std::string& playerId, const std::string& friendId, int64_t nowMs,
                                     RequestKey* key) {
  return WriteOnce("add friend", playerId, key, [&] {
    if (!AccountExists(playerId) || !AccountExists(friendId)) return FriendOutcome::kNoSuchPlayer;
    auto& q =
        Prepare(writer_, "INSERT OR IGNORE INTO friends(player_id, friend_id, added_ms) VALUES(?, ?, ?)");
    q.bind(1, playerId);
    q.bind(2, friendId);
    q.bind(3, nowMs);
    // The primary key makes a repeated insert a no-op that changes no row and keeps the first
    // added_ms. The friendship is stored in one direction; the friend's own list does not change.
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

std::vector<AchievementProgress> SqliteStore::GetAchievements(const std::string& playerId) {
  Connection& reader = Reader();
  return Run(reader, "achievements", [&] {
    auto& q = Prepare(reader,
                      "SELECT achievement_id, completed_steps, completed FROM achievements WHERE player_id=? "
                      "ORDER BY achievement_id");
    q.bind(1, playerId);
    std::vector<AchievementProgress> out;
    while (q.executeStep())
      out.push_back({q.getColumn(0).getString(), q.getColumn(1).getInt64(), q.getColumn(2).getInt() != 0});
    return out;
  });
}

// Collects the current progress, the evidence and the balance inside one write job and lets
// PlanAchievementStep decide. Nothing can change between these reads and the writes below, so the
// plan still holds when it is stored.
AchievementAdvance SqliteStore::AdvanceAchievement(const std::string& playerId, const AchievementStep& step,
                                                   int64_t nowMs, RequestKey* key) {
  return WriteOnce("achievement", playerId, key, [&] {
    if (!AccountExists(playerId)) return AchievementAdvance{AchievementOutcome::kNoAccount};
    AchievementProgress current;
    {
      auto& q =
          Prepare(writer_,
                  "SELECT achievement_id, completed_steps, completed FROM achievements WHERE player_id=? "
                  "AND achievement_id=?");
      q.bind(1, playerId);
      q.bind(2, step.id);
      if (q.executeStep())
        current = {q.getColumn(0).getString(), q.getColumn(1).getInt64(), q.getColumn(2).getInt() != 0};
      q.tryReset();
    }
    AchievementEvidence evidence;
    {
      auto& q = Prepare(writer_, "SELECT count(*) FROM friends WHERE player_id=?");
      q.bind(1, playerId);
      q.executeStep();
      // The friend count comes from the stored rows and not from the request.
      evidence.friends = q.getColumn(0).getInt64();
      q.tryReset();
    }
    for (const auto& name : step.counters) {
      auto& q = Prepare(writer_, "SELECT value FROM player_data WHERE player_id=? AND key=?");
      q.bind(1, playerId);
      q.bind(2, name);
      // A counter with no record stays out of the map, while one whose text is no counter is
      // entered as 0.
      if (q.executeStep()) evidence.counters[name] = ParseCounter(q.getColumn(0).getString()).value_or(0);
      q.tryReset();
    }
    int64_t balance = 0;
    {
      auto& q = Prepare(writer_, "SELECT balance FROM currency WHERE player_id=? AND code=?");
      q.bind(1, playerId);
      q.bind(2, step.currency);
      if (q.executeStep()) balance = q.getColumn(0).getInt64();
      q.tryReset();
    }
    const AchievementAdvance plan = PlanAchievementStep(step, current, evidence, balance);
    // An achievement that was already complete returns here whatever the plan says, so neither its
    // row nor the balance is written again.
    if (plan.outcome != AchievementOutcome::kAdvanced || current.completed) return plan;
    auto& put = Prepare(writer_,
                        "INSERT INTO achievements(player_id, achievement_id, completed_steps, completed, "
                        "updated_ms) VALUES(?, ?, ?, ?, ?) ON CONFLICT(player_id, achievement_id) DO UPDATE "
                        "SET completed_steps=excluded.completed_steps, completed=excluded.completed, "
                        "updated_ms=excluded.updated_ms");
    put.bind(1, playerId);
    put.bind(2, step.id);
    put.bind(3, plan.completedSteps);
    put.bind(4, plan.completed ? 1 : 0);
    put.bind(5, nowMs);
    put.exec();
    if (plan.rewardPaid > 0) {
      auto& pay = Prepare(writer_,
                          "INSERT INTO currency(player_id, code, balance) VALUES(?, ?, ?) "
                          "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance");
      pay.bind(1, playerId);
      pay.bind(2, step.currency);
      // The plan holds the new total and not the amount to add, so it replaces the stored balance.
      // This is correct only because that balance was read in the same transaction.
      pay.bind(3, plan.balance);
      pay.exec();
    }
    return plan;
  });
}

// Takes no idempotency key, so it uses Write directly. A view id that already exists violates the
// primary key; the savepoint then also brings back the views deleted or superseded below.
bool SqliteStore::StartAdView(const AdView& view) {
  return Write("start ad view", [&] {
    if (!AccountExists(view.playerId)) return false;
    {
      // Old views are removed when their player starts a new one, so the table needs no separate
      // cleanup.
      auto& forget = Prepare(writer_, "DELETE FROM ad_views WHERE player_id=? AND started_ms < ?");
      forget.bind(1, view.playerId);
      forget.bind(2, view.startedMs - kAdViewLifetimeMs);
      forget.exec();
    }
    {
      // Closes the views still open before the new one is stored, so a player has at most one open
      // view. Done after the insert, this would supersede the new view too.
      auto& supersede = Prepare(writer_, "UPDATE ad_views SET state=? WHERE player_id=? AND state=?");
      supersede.bind(1, kAdViewSuperseded);
      supersede.bind(2, view.playerId);
      supersede.bind(3, kAdViewOpen);
      supersede.exec();
    }
    auto& put = Prepare(writer_,
                        "INSERT INTO ad_views(view_id, player_id, placement, reward, currency, started_ms, "
                        "ready_ms, state) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    put.bind(1, view.viewId);
    put.bind(2, view.playerId);
    put.bind(3, view.placement);
    put.bind(4, view.reward);
    put.bind(5, view.currency);
    put.bind(6, view.startedMs);
    put.bind(7, view.readyMs);
    put.bind(8, kAdViewOpen);
    put.exec();
    return true;
  });
}

// Looks the view up by its id alone and returns its owner with it; callers pass both to
// CheckAdView together with the player who asks.
std::optional<StoredAdView> SqliteStore::ReadAdView(const std::string& viewId) {
  auto& q = Prepare(writer_,
                    "SELECT player_id, placement, started_ms, ready_ms, state FROM ad_views WHERE view_id=?");
  q.bind(1, viewId);
  std::optional<StoredAdView> out;
  if (q.executeStep()) {
    out = StoredAdView{q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getInt64(),
                       q.getColumn(3).getInt64(), q.getColumn(4).getInt()};
  }
  q.tryReset();
  return out;
}

// Called in the same savepoint as the payment or spin the view is used for. If that fails, the
// mark is undone with it and the view is not used up.
void SqliteStore::MarkAdViewPaid(const std::string& viewId) {
  auto& mark = Prepare(writer_, "UPDATE ad_views SET state=? WHERE view_id=?");
  mark.bind(1, kAdViewPaid);
  mark.bind(2, viewId);
  mark.exec();
}

AdViewCompletion SqliteStore::CompleteAdView(const std::string& playerId, const std::string& viewId,
                                             int64_t nowMs, int64_t maxBalance, RequestKey* key,
                                             const std::string& unpaidPlacement) {
  return WriteOnce("complete ad view", playerId, key, [&] {
    if (!AccountExists(playerId)) return AdViewCompletion{AdViewOutcome::kNoAccount};
    const std::optional<StoredAdView> view = ReadAdView(viewId);
    // A view for the unpaid placement does not fit here; an empty unpaidPlacement turns the test
    // off. A missing view counts as fitting, because CheckAdView receives the empty view and
    // judges that case itself.
    const bool fits = !view || unpaidPlacement.empty() || view->placement != unpaidPlacement;
    const AdViewOutcome check = CheckAdView(view, playerId, fits, nowMs);
    // Returns the time at which the view becomes ready, so the caller knows when to ask again.
    if (check == AdViewOutcome::kTooEarly) return AdViewCompletion{check, 0, 0, view->readyMs};
    if (check != AdViewOutcome::kPaid) return AdViewCompletion{check};
    int64_t reward = 0;
    std::string currency;
    {
      // Amount and currency come from the row written when the view started, not from the
      // completing request.
      auto& q = Prepare(writer_, "SELECT reward, currency FROM ad_views WHERE view_id=?");
      q.bind(1, viewId);
      if (q.executeStep()) {
        reward = q.getColumn(0).getInt64();
        currency = q.getColumn(1).getString();
      }
      q.tryReset();
    }
    int64_t balance = 0;
    {
      auto& held = Prepare(writer_, "SELECT balance FROM currency WHERE player_id=? AND code=?");
      held.bind(1, playerId);
      held.bind(2, currency);
      if (held.executeStep()) balance = held.getColumn(0).getInt64();
      held.tryReset();
    }
    // PayableReward works from the recorded reward, the balance held and the limit. The new
    // balance is built from the amount it returns, so the answer and the stored balance agree.
    AdViewCompletion out{AdViewOutcome::kPaid, PayableReward(reward, balance, maxBalance), 0, view->readyMs};
    out.balance = balance + out.rewardPaid;
    MarkAdViewPaid(viewId);
    auto& pay = Prepare(writer_,
                        "INSERT INTO currency(player_id, code, balance) VALUES(?, ?, ?) "
                        "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance");
    pay.bind(1, playerId);
    pay.bind(2, currency);
    pay.bind(3, out.balance);
    pay.exec();
    return out;
  });
}

std::optional<int64_t> SqliteStore::ReadWheelStart(const std::string& playerId) {
  auto& q = Prepare(writer_, "SELECT wait_started_ms FROM wheel WHERE player_id=?");
  q.bind(1, playerId);
  std::optional<int64_t> out;
  if (q.executeStep()) out = q.getColumn(0).getInt64();
  q.tryReset();
  return out;
}

void SqliteStore::PutWheelStart(const std::string& playerId, int64_t startedMs) {
  auto& put = Prepare(writer_,
                      "INSERT INTO wheel(player_id, wait_started_ms) VALUES(?, ?) ON CONFLICT(player_id) "
                      "DO UPDATE SET wait_started_ms=excluded.wait_started_ms");
  put.bind(1, playerId);
  put.bind(2, startedMs);
  put.exec();
}

// Usually answered by the reader. Only a player without a recorded start goes to the writer
// thread, which stores nowMs as the start.
std::optional<int64_t> SqliteStore::WheelWaitStart(const std::string& playerId, int64_t nowMs) {
  {
    Connection& reader = Reader();
    auto known = Run(reader, "wheel", [&]() -> std::optional<int64_t> {
      auto& q = Prepare(reader, "SELECT wait_started_ms FROM wheel WHERE player_id=?");
      q.bind(1, playerId);
      if (q.executeStep()) return q.getColumn(0).getInt64();
      return std::nullopt;
    });
    if (known) return known;
  }
  return Write("wheel start", [&]() -> std::optional<int64_t> {
    if (!AccountExists(playerId)) return std::nullopt;
    // Looked up again because another request may have stored a start after the reader looked. Two
    // first calls at 1000 and 1005 both answer 1000 if the first is written first.
    if (auto started = ReadWheelStart(playerId)) return started;
    PutWheelStart(playerId, nowMs);
    return nowMs;
  });
}

// A spin passes two checks, the ad view if one is named and then PlanWheelSpin, before anything is
// paid. The payment, the use of the view, the new waiting period and the log row are then stored
// together.
WheelResult SqliteStore::SpinWheel(const std::string& playerId, const WheelSpin& spin, int64_t nowMs,
                                   RequestKey* key) {
  return WriteOnce("wheel spin", playerId, key, [&] {
    if (!AccountExists(playerId)) return WheelResult{WheelOutcome::kNoAccount};
    // No waiting period yet: it starts now, so a free spin is refused like any other that is not due.
    const std::optional<int64_t> recorded = ReadWheelStart(playerId);
    const int64_t started = recorded.value_or(nowMs);
    // Kept even when the spin is refused further down, since a refusal is a returned value and
    // does not undo the savepoint.
    if (!recorded) PutWheelStart(playerId, started);
    int64_t balance = 0;
    {
      auto& q = Prepare(writer_, "SELECT balance FROM currency WHERE player_id=? AND code=?");
      q.bind(1, playerId);
      q.bind(2, spin.currency);
      if (q.executeStep()) balance = q.getColumn(0).getInt64();
      q.tryReset();
    }
    // Here the view must be of the placement the spin asks for, the reverse of the test in
    // CompleteAdView. A refusal reports a prize of zero with the unchanged balance.
    if (!spin.viewId.empty()) {
      const std::optional<StoredAdView> view = ReadAdView(spin.viewId);
      const AdViewOutcome check =
          CheckAdView(view, playerId, view && view->placement == spin.viewPlacement, nowMs);
      if (check != AdViewOutcome::kPaid) {
        WheelResult refused{WheelOutcomeOf(check), spin.sector, 0, balance, started};
        if (check == AdViewOutcome::kTooEarly) refused.viewReadyMs = view->readyMs;
        return refused;
      }
    }
    const WheelResult plan = PlanWheelSpin(spin, started, balance, nowMs);
    if (plan.outcome != WheelOutcome::kSpun) return plan;
    // Marked only after the plan has accepted the spin, so a refused spin leaves the view unused.
    if (!spin.viewId.empty()) MarkAdViewPaid(spin.viewId);
    // The waiting period is rewritten only when the plan moved its start.
    if (plan.waitStartedMs != started) PutWheelStart(playerId, plan.waitStartedMs);
    auto& pay = Prepare(writer_,
                        "INSERT INTO currency(player_id, code, balance) VALUES(?, ?, ?) "
                        "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance");
    pay.bind(1, playerId);
    pay.bind(2, spin.currency);
    pay.bind(3, plan.balance);
    pay.exec();
    auto& log = Prepare(writer_,
                        "INSERT INTO wheel_spins(player_id, spun_ms, free, price, sector, prize) "
                        "VALUES(?, ?, ?, ?, ?, ?)");
    log.bind(1, playerId);
    log.bind(2, nowMs);
    log.bind(3, spin.free ? 1 : 0);
    // The log shows what was charged, so a free spin is entered with price 0 whatever the request
    // carries.
    log.bind(4, spin.free ? int64_t{0} : spin.price);
    log.bind(5, spin.sector);
    log.bind(6, plan.prizePaid);
    log.exec();
    return plan;
  });
}

// Reads the last claimed day, its time and the balance, lets PlanDailyRewardClaim decide and
// stores the result in the same write job. Two claims sent together run one after the other, and
// the second is judged by the records the first has stored.
DailyRewardResult SqliteStore::ClaimDailyReward(const std::string& playerId, const DailyRewardClaim& claim,
                                                int64_t nowMs, RequestKey* key) {
  return WriteOnce("daily reward", playerId, key, [&] {
    if (!AccountExists(playerId)) return DailyRewardResult{DailyRewardOutcome::kNoAccount};
    auto record = [&](const std::string& name) -> std::optional<std::string> {
      auto& q = Prepare(writer_, "SELECT value FROM player_data WHERE player_id=? AND key=?");
      q.bind(1, playerId);
      q.bind(2, name);
      std::optional<std::string> value;
      if (q.executeStep()) value = q.getColumn(0).getString();
      q.tryReset();
      return value;
    };
    // Day and time are ordinary player records under names given by the claim. A missing one is
    // passed on as empty and not as an error.
    const auto lastDay = record(claim.lastRewardKey);
    const auto lastTime = record(claim.lastRewardTimeKey);
    int64_t balance = 0;
    {
      auto& q = Prepare(writer_, "SELECT balance FROM currency WHERE player_id=? AND code=?");
      q.bind(1, playerId);
      q.bind(2, claim.currency);
      if (q.executeStep()) balance = q.getColumn(0).getInt64();
      q.tryReset();
    }
    const DailyRewardResult plan = PlanDailyRewardClaim(claim, lastDay, lastTime, balance, nowMs);
    if (plan.outcome != DailyRewardOutcome::kClaimed) return plan;
    auto& put =
        Prepare(writer_,
                "INSERT INTO player_data(player_id, key, value, is_public, updated_ms) VALUES(?, ?, ?, 0, ?) "
                "ON CONFLICT(player_id, key) DO UPDATE SET value=excluded.value, is_public=0, "
                "updated_ms=excluded.updated_ms");
    // Both records are written in one savepoint, so the day and the time always belong to the same
    // claim. They are stored as private, even if a record of that name was public before.
    for (const auto& [name, value] : {std::pair{claim.lastRewardKey, std::to_string(plan.day)},
                                      std::pair{claim.lastRewardTimeKey, wire::RoundTripText(nowMs)}}) {
      put.bind(1, playerId);
      put.bind(2, name);
      put.bind(3, value);
      put.bind(4, nowMs);
      put.exec();
      // One statement serves both rounds, and SQLite refuses new bindings on a statement that has
      // run and was not reset.
      put.reset();
    }
    if (plan.rewardPaid > 0) {
      auto& pay = Prepare(writer_,
                          "INSERT INTO currency(player_id, code, balance) VALUES(?, ?, ?) "
                          "ON CONFLICT(player_id, code) DO UPDATE SET balance=excluded.balance");
      pay.bind(1, playerId);
      pay.bind(2, claim.currency);
      pay.bind(3, plan.balance);
      pay.exec();
    }
    return plan;
  });
}

}  // namespace ruvo::storage
