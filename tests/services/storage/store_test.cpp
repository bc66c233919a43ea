// The store's behaviour, run against both stores: SQLite (the embedded default) and PostgreSQL (the
// store of a cluster of nodes, on a throwaway cluster; skipped where PostgreSQL is not installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "services/storage/postgres_store.h"
#include "services/storage/sqlite_store.h"
#include "support/postgres_cluster.h"

// libpqxx 6.4 leaks the result libpq makes for a statement on a connection the server ended (one per
// broken connection, the path ConnectionsTheDatabaseDroppedAreReplaced takes); the leak is the library's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpq.so\n";
}

namespace ruvo::storage {
namespace {

namespace fs = std::filesystem;

// 2026-12-21 was a Monday.
constexpr int64_t kMonday = 1797811200;  // 2026-12-21T00:00:00Z
constexpr int64_t kDayMs = 86400 * 1000LL;

enum class Kind { kSqlite, kPostgres };

// One cluster for the whole test program; every test gets a database of its own.
test_support::PostgresCluster& Cluster() {
  static test_support::PostgresCluster cluster;
  return cluster;
}

class StoreTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (GetParam() == Kind::kPostgres) {
      if (!Cluster().Available()) GTEST_SKIP() << Cluster().WhyNot();
      static int databases = 0;
      database_ = "store_" + std::to_string(++databases);
      ASSERT_TRUE(Cluster().CreateDatabase(database_));
    }
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '-');
    dir_ = fs::temp_directory_path() / ("ruvo-store-" + std::to_string(::getpid()) + "-" + file);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Open();
  }
  void TearDown() override {
    store_.reset();
    fs::remove_all(dir_);
  }
  // Opens the store again on the same database (a restart of the server, or another node).
  std::unique_ptr<Store> Another() {
    if (GetParam() == Kind::kPostgres) return std::make_unique<PostgresStore>(PostgresOptions{Url(), 8});
    SqliteOptions options = options_;
    options.path = (dir_ / "backend.db").string();
    return std::make_unique<SqliteStore>(options);
  }
  void Open() {
    store_.reset();
    store_ = Another();
  }
  std::string Url() const { return Cluster().Url(database_); }
  std::string NewPlayer(const std::string& customId, int64_t nowMs = kMonday * 1000) {
    return store_->LoginWithCustomId(customId, true, {{"CN", 1000}}, nowMs)->account.playerId;
  }
  void WriteGamesWon(const std::string& player, int value, int64_t nowMs) {
    ASSERT_TRUE(store_->UpdatePlayerData(player, {{kGamesWonKey, std::to_string(value), false}}, nowMs));
  }

  fs::path dir_;
  std::string database_;
  SqliteOptions options_;  // what Open() uses for SQLite, but the path
  std::unique_ptr<Store> store_;
};

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::kSqlite ? "Sqlite" : "Postgres";
}

INSTANTIATE_TEST_SUITE_P(BothStores, StoreTest, ::testing::Values(Kind::kSqlite, Kind::kPostgres), KindName);

TEST(WeekStart, IsMondayMidnightUtc) {
  struct Case {
    int64_t at;
    int64_t weekStart;
  } cases[] = {
      {kMonday, kMonday},                      // the reset instant itself belongs to the new week
      {kMonday - 1, kMonday - 7 * 86400},      // Sunday 23:59:59
      {kMonday + 6 * 86400 + 86399, kMonday},  // Sunday 23:59:59 of the same week
      {0, -3 * 86400},                         // 1970-01-01 was a Thursday
  };
  for (const auto& c : cases)
    EXPECT_EQ(WeekStart(c.at), c.weekStart) << c.at;
  EXPECT_EQ(NextWeekStart(kMonday + 3600), kMonday + 7 * 86400);
}

TEST_P(StoreTest, SameCustomIdReachesTheSameAccount) {
  auto first = store_->LoginWithCustomId("device-123456", true, {{"CN", 1000}}, 1000);
  ASSERT_TRUE(first && first->created);
  EXPECT_EQ(first->account.playerId.size(), 16u);
  auto again = store_->LoginWithCustomId("device-123456", true, {{"CN", 1000}}, 2000);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->account.playerId, first->account.playerId);
  EXPECT_EQ(again->account.lastLoginMs, 2000);
  EXPECT_EQ(store_->GetBalances(first->account.playerId).at("CN"), 1000);
  EXPECT_FALSE(store_->LoginWithCustomId("another-device", false, {}, 3000));
}

TEST_P(StoreTest, SubtractionBelowZeroAndOverflowAreRefused) {
  const auto p = NewPlayer("wallet-owner");
  EXPECT_EQ(store_->ChangeBalance(p, "CN", -400).balance, 600);
  auto refused = store_->ChangeBalance(p, "CN", -601);
  EXPECT_EQ(refused.outcome, CurrencyOutcome::kInsufficientFunds);
  EXPECT_EQ(refused.balance, 600);
  EXPECT_EQ(store_->ChangeBalance(p, "CN", -600).balance, 0);
  EXPECT_EQ(store_->ChangeBalance(p, "CN", INT64_MAX).outcome, CurrencyOutcome::kApplied);
  EXPECT_EQ(store_->ChangeBalance(p, "CN", 1).outcome, CurrencyOutcome::kOverflow);
  EXPECT_EQ(store_->ChangeBalance("0000000000000000", "CN", 1).outcome, CurrencyOutcome::kNoAccount);
}

TEST_P(StoreTest, PlayerDataPermissionsAndDeletion) {
  const auto p = NewPlayer("data-owner");
  ASSERT_TRUE(store_->UpdatePlayerData(p, {{"secret", "s", false}, {"shown", "v", true}}, 5));
  EXPECT_EQ(store_->GetPlayerData(p, false, {}).size(), 2u);
  auto visible = store_->GetPlayerData(p, true, {});
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible.at("shown").value, "v");
  EXPECT_TRUE(store_->GetPlayerData(p, true, {"secret"}).empty());
  ASSERT_TRUE(store_->UpdatePlayerData(p, {{"shown", std::nullopt, false}}, 6));
  EXPECT_EQ(store_->GetPlayerData(p, false, {}).count("shown"), 0u);
  EXPECT_FALSE(store_->UpdatePlayerData("0000000000000000", {{"k", "v", false}}, 7));
}

TEST_P(StoreTest, WrittenDataSurvivesReopening) {
  const auto p = NewPlayer("durable-player");
  ASSERT_TRUE(store_->UpdatePlayerData(p, {{"playerXP", "250", false}}, 5));
  store_->ChangeBalance(p, "CN", 77);
  Open();
  EXPECT_EQ(store_->GetPlayerData(p, false, {}).at("playerXP").value, "250");
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1077);
}

// Writes from many threads share transactions; none may be lost or applied twice.
TEST_P(StoreTest, ConcurrentWritesAllLandExactlyOnce) {
  const auto p = NewPlayer("busy-player");
  constexpr int kThreads = 16, kEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        store_->ChangeBalance(p, "CN", 1);
        store_->UpdatePlayerData(p, {{"t" + std::to_string(t) + "_" + std::to_string(i), "v", false}}, i);
        if (i % 8 == 0) store_->GetBalances(p);  // reads beside the writes
      }
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000 + kThreads * kEach);
  EXPECT_EQ(store_->GetPlayerData(p, false, {}).size(), static_cast<size_t>(kThreads * kEach));
  Open();
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000 + kThreads * kEach);
  // A refused change inside a busy batch leaves the others applied.
  EXPECT_EQ(store_->ChangeBalance(p, "CN", -1000000).outcome, CurrencyOutcome::kInsufficientFunds);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000 + kThreads * kEach);
}

TEST_P(StoreTest, GamesWonFeedBothBoardsAndTheWeeklyOneResetsOnMonday) {
  const auto a = NewPlayer("player-aaaa");
  const auto b = NewPlayer("player-bbbb");
  store_->SetDisplayName(a, "Alice");
  store_->SetAvatarUrl(a, "7");
  const int64_t wed = (kMonday + 2 * 86400) * 1000;
  WriteGamesWon(a, 3, wed);
  WriteGamesWon(b, 5, wed + 1);
  WriteGamesWon(a, 6, wed + 2);  // +3 this week
  WriteGamesWon(a, 6, wed + 3);  // no increase: nothing counted
  WriteGamesWon(b, 2, wed + 4);  // a lower value: the all-time best stays 5, the week unchanged

  auto allTime = store_->GetLeaderboard(kAllTimeStatistic, 0, 10, wed);
  ASSERT_EQ(allTime.size(), 2u);
  EXPECT_EQ(allTime[0].playerId, a);
  EXPECT_EQ(allTime[0].value, 6);
  EXPECT_EQ(allTime[0].displayName, "Alice");
  EXPECT_EQ(allTime[0].avatarUrl, "7");
  EXPECT_EQ(allTime[1].value, 5);
  EXPECT_EQ(allTime[1].position, 1);

  auto week = store_->GetLeaderboard(kWeeklyStatistic, 0, 10, wed);
  ASSERT_EQ(week.size(), 2u);
  EXPECT_EQ(week[0].playerId, a);
  EXPECT_EQ(week[0].value, 6);
  EXPECT_EQ(week[1].value, 5);

  // Sunday 23:59:59.999 still the same week; Monday 00:00 a fresh one.
  const int64_t lastMoment = (kMonday + 7 * 86400) * 1000 - 1;
  EXPECT_EQ(store_->GetLeaderboard(kWeeklyStatistic, 0, 10, lastMoment).size(), 2u);
  const int64_t nextMonday = (kMonday + 7 * 86400) * 1000;
  EXPECT_TRUE(store_->GetLeaderboard(kWeeklyStatistic, 0, 10, nextMonday).empty());
  EXPECT_EQ(store_->GetLeaderboard(kAllTimeStatistic, 0, 10, nextMonday).size(), 2u);
  // The new week counts from the highest value written before it (5), not from the lower one stored last.
  WriteGamesWon(b, 3, nextMonday + kDayMs);
  EXPECT_TRUE(store_->GetLeaderboard(kWeeklyStatistic, 0, 10, nextMonday + kDayMs).empty());
  WriteGamesWon(b, 7, nextMonday + kDayMs + 1);
  auto fresh = store_->GetLeaderboard(kWeeklyStatistic, 0, 10, nextMonday + kDayMs);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].value, 2);
  auto stats = store_->GetStatistics(a, nextMonday);
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].value, 6);
  EXPECT_EQ(stats[1].value, 0);
  EXPECT_EQ(stats[1].version, kMonday + 7 * 86400);
  // Paging.
  auto second = store_->GetLeaderboard(kAllTimeStatistic, 1, 10, nextMonday);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].position, 1);
}

TEST_P(StoreTest, FriendsAreOneWayAndCarryProfiles) {
  const auto a = NewPlayer("friend-aaaa");
  const auto b = NewPlayer("friend-bbbb");
  store_->SetDisplayName(b, "Bob");
  EXPECT_EQ(store_->AddFriend(a, b, 1), FriendOutcome::kAdded);
  EXPECT_EQ(store_->AddFriend(a, b, 2), FriendOutcome::kAlreadyFriends);
  EXPECT_EQ(store_->AddFriend(a, "0000000000000000", 3), FriendOutcome::kNoSuchPlayer);
  auto friends = store_->GetFriends(a);
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].displayName, "Bob");
  EXPECT_TRUE(store_->GetFriends(b).empty());
}

using SqliteStoreTest = StoreTest;
INSTANTIATE_TEST_SUITE_P(SqliteOnly, SqliteStoreTest, ::testing::Values(Kind::kSqlite), KindName);

// SQLite rolls the whole open transaction back by itself after a disk-full or I/O error. Every write of
// that transaction must fail, and no later write may be applied without its caller being told.
TEST_P(SqliteStoreTest, AWriteTheStoreReportsFailedIsNeverApplied) {
  std::atomic<int> currencyCalls{0};
  options_.failTransaction = [&](const char* what) {
    return std::string(what) == "currency" && ++currencyCalls % 7 == 0;
  };
  Open();
  const auto p = NewPlayer("fragile-disk");
  constexpr int kThreads = 8, kEach = 25;
  std::atomic<int> succeeded{0}, failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        try {
          store_->ChangeBalance(p, "CN", 1);
          ++succeeded;
        } catch (const StoreUnavailable&) {
          ++failed;
        }
      }
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_GE(failed.load(), kThreads * kEach / 7);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000 + succeeded.load());
  options_.failTransaction = nullptr;
  Open();
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000 + succeeded.load());
  EXPECT_EQ(store_->ChangeBalance(p, "CN", 5).balance, 1005 + succeeded.load());
}

TEST_P(StoreTest, AKeyedWriteAppliesOnceAndRepeatsItsOutcome) {
  const auto p = NewPlayer("keyed-player");
  const auto q = NewPlayer("other-player");
  const int64_t now = kMonday * 1000;
  auto add = [&](const std::string& player, const std::string& key, int64_t delta,
                 int64_t at = kMonday * 1000) {
    RequestKey k{key, "currency " + std::to_string(delta), at};
    const auto change = store_->ChangeBalance(player, "CN", delta, kNoBalanceLimit, &k);
    return std::make_pair(change, k.replayed);
  };
  auto [first, firstReplayed] = add(p, "k-1", 100);
  EXPECT_EQ(first.balance, 1100);
  EXPECT_FALSE(firstReplayed);
  auto [again, againReplayed] = add(p, "k-1", 100);
  EXPECT_TRUE(againReplayed);
  EXPECT_EQ(again.balance, 1100);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1100);

  // The same key with another request is refused and changes nothing; another player's key is its own.
  EXPECT_THROW(add(p, "k-1", 999), KeyReused);
  EXPECT_EQ(add(q, "k-1", 100).first.balance, 1100);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1100);

  // A refusal is an outcome too: repeated as refused even once the balance would allow it.
  EXPECT_EQ(add(p, "k-2", -5000).first.outcome, CurrencyOutcome::kInsufficientFunds);
  store_->ChangeBalance(p, "CN", 10000);
  EXPECT_EQ(add(p, "k-2", -5000).first.outcome, CurrencyOutcome::kInsufficientFunds);

  // Other writes take keys the same way.
  RequestKey data{"k-3", "data", now};
  ASSERT_TRUE(store_->UpdatePlayerData(p, {{"note", "x", false}}, now, kNoKeyLimit, &data));
  RequestKey dataAgain{"k-3", "data", now};
  ASSERT_TRUE(store_->UpdatePlayerData(p, {{"note", "x", false}}, now, kNoKeyLimit, &dataAgain));
  EXPECT_TRUE(dataAgain.replayed);
  RequestKey befriend{"k-4", "friend", now};
  EXPECT_EQ(store_->AddFriend(p, q, now, &befriend), FriendOutcome::kAdded);
  RequestKey befriendAgain{"k-4", "friend", now};
  EXPECT_EQ(store_->AddFriend(p, q, now, &befriendAgain), FriendOutcome::kAdded);

  // Keys outlive a restart, and go once their day is over.
  Open();
  EXPECT_TRUE(add(p, "k-1", 100).second);
  add(q, "k-5", 1, now + kRequestKeyLifetimeMs + 1);
  EXPECT_FALSE(add(p, "k-1", 100, now + kRequestKeyLifetimeMs + 2).second);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 11200);
}

// An achievement step goes as far as the evidence read in its transaction, pays on completion once (up to
// the balance's bound), and a keyed repeat is answered as the first time without paying again.
TEST_P(StoreTest, AchievementStepsFollowTheEvidenceAndPayOnce) {
  const auto p = NewPlayer("achiever");
  const auto q = NewPlayer("friend-of-achiever");
  const int64_t now = kMonday * 1000;
  auto step = [&](const char* id, int64_t count, int64_t steps, const char* counter,
                  RequestKey* key = nullptr, int64_t maxBalance = kNoBalanceLimit) {
    AchievementStep s;
    s.id = id;
    s.count = count;
    s.stepsToComplete = steps;
    s.reward = 300;
    s.maxBalance = maxBalance;
    if (counter) {
      s.counters = {counter};
      s.earnedSteps = [counter](const AchievementEvidence& e) {
        auto it = e.counters.find(counter);
        return it == e.counters.end() ? int64_t{0} : it->second;
      };
    } else {
      s.earnedSteps = [](const AchievementEvidence& e) { return e.friends; };
    }
    return store_->AdvanceAchievement(p, s, now, key);
  };

  EXPECT_EQ(step("friends2", 1, 2, nullptr).outcome, AchievementOutcome::kNotEarned);
  ASSERT_EQ(store_->AddFriend(p, q, now), FriendOutcome::kAdded);
  const auto one = step("friends2", 1, 2, nullptr);
  EXPECT_EQ(one.outcome, AchievementOutcome::kAdvanced);
  EXPECT_EQ(one.completedSteps, 1);
  EXPECT_FALSE(one.completed);
  EXPECT_EQ(step("friends2", 1, 2, nullptr).outcome, AchievementOutcome::kNotEarned);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000);

  // Counter records as evidence; a count past the steps stops at them.
  ASSERT_TRUE(store_->UpdatePlayerData(p, {{"gamesWon", "7", false}}, now));
  EXPECT_EQ(step("win10", 8, 10, "gamesWon").outcome, AchievementOutcome::kNotEarned);  // 8 asked, 7 shown
  RequestKey key{"a-1", "achievement win5", now};
  const auto won = step("win5", 9, 5, "gamesWon", &key);
  EXPECT_EQ(won.outcome, AchievementOutcome::kAdvanced);
  EXPECT_EQ(won.completedSteps, 5);
  EXPECT_TRUE(won.completed);
  EXPECT_EQ(won.rewardPaid, 300);
  EXPECT_EQ(won.balance, 1300);
  RequestKey repeat{"a-1", "achievement win5", now};
  const auto replay = step("win5", 9, 5, "gamesWon", &repeat);
  EXPECT_TRUE(repeat.replayed);
  EXPECT_EQ(replay.rewardPaid, 300);  // the first answer, repeated
  EXPECT_EQ(replay.balance, 1300);
  const auto late = step("win5", 1, 5, "gamesWon");
  EXPECT_TRUE(late.completed);
  EXPECT_EQ(late.rewardPaid, 0);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1300);

  // A purse near its bound is filled to it, and the achievement still completes.
  const auto capped = step("win1", 1, 1, "gamesWon", nullptr, 1400);
  EXPECT_TRUE(capped.completed);
  EXPECT_EQ(capped.rewardPaid, 100);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1400);

  // Progress survives a restart; another player's is its own.
  Open();
  const auto progress = store_->GetAchievements(p);
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[0].id, "friends2");
  EXPECT_EQ(progress[0].completedSteps, 1);
  EXPECT_EQ(progress[1].id, "win1");
  EXPECT_TRUE(progress[2].completed);
  EXPECT_TRUE(store_->GetAchievements(q).empty());
}

// A view pays its reward once, to its owner, from its ready time on; a later start supersedes a view not
// yet completed; a keyed completion repeated after its answer was lost pays nothing more.
TEST_P(StoreTest, AnAdViewPaysOnceToItsOwnerWhenReady) {
  const auto p = NewPlayer("viewer");
  const auto q = NewPlayer("other-viewer");
  const int64_t now = kMonday * 1000;
  auto start = [&](const std::string& id, const std::string& player, int64_t at) {
    return store_->StartAdView(AdView{id, player, "rewardedVideo", 50, "CN", at, at + 15000});
  };
  ASSERT_TRUE(start("view-1", p, now));
  EXPECT_FALSE(start("view-0", "NOSUCHPLAYER0000", now));

  struct Case {
    const char* what;
    std::string player;
    std::string view;
    int64_t at;
    AdViewOutcome expected;
  };
  for (const Case& c :
       {Case{"unknown view", p, "view-9", now + 20000, AdViewOutcome::kUnknownView},
        Case{"another player's", q, "view-1", now + 20000, AdViewOutcome::kNotYours},
        Case{"too early", p, "view-1", now + 14999, AdViewOutcome::kTooEarly},
        Case{"no account", "NOSUCHPLAYER0000", "view-1", now + 20000, AdViewOutcome::kNoAccount}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(store_->CompleteAdView(c.player, c.view, c.at).outcome, c.expected);
  }
  EXPECT_EQ(store_->CompleteAdView(p, "view-1", now + 1000).readyMs, now + 15000);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000);

  RequestKey key{"k-ad", "complete view-1", now + 15000};
  const AdViewCompletion paid = store_->CompleteAdView(p, "view-1", now + 15000, kNoBalanceLimit, &key);
  EXPECT_EQ(paid.outcome, AdViewOutcome::kPaid);
  EXPECT_EQ(paid.rewardPaid, 50);
  EXPECT_EQ(paid.balance, 1050);
  RequestKey retried{"k-ad", "complete view-1", now + 16000};
  const AdViewCompletion replay = store_->CompleteAdView(p, "view-1", now + 16000, kNoBalanceLimit, &retried);
  EXPECT_TRUE(retried.replayed);
  EXPECT_EQ(replay.outcome, AdViewOutcome::kPaid);
  EXPECT_EQ(replay.balance, 1050);
  EXPECT_EQ(store_->CompleteAdView(p, "view-1", now + 17000).outcome, AdViewOutcome::kAlreadyPaid);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1050);

  // One view runs at a time: starting a second supersedes the first, whichever completes first.
  ASSERT_TRUE(start("view-2", p, now + 20000));
  ASSERT_TRUE(start("view-3", p, now + 21000));
  EXPECT_EQ(store_->CompleteAdView(p, "view-2", now + 40000).outcome, AdViewOutcome::kSuperseded);
  Open();  // views outlive a restart
  EXPECT_EQ(store_->CompleteAdView(p, "view-3", now + 40000).outcome, AdViewOutcome::kPaid);

  // Paid up to the balance's bound; a view is forgotten a day after it started.
  ASSERT_TRUE(start("view-4", p, now + 50000));
  const AdViewCompletion capped = store_->CompleteAdView(p, "view-4", now + 70000, 1120);
  EXPECT_EQ(capped.rewardPaid, 20);
  EXPECT_EQ(capped.balance, 1120);
  ASSERT_TRUE(start("view-5", p, now + 80000));
  EXPECT_EQ(store_->CompleteAdView(p, "view-5", now + 80000 + kAdViewLifetimeMs + 1).outcome,
            AdViewOutcome::kUnknownView);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1120);
  EXPECT_EQ(store_->GetBalances(q).at("CN"), 1000);
}

// The wheel's waiting period starts at the first look and restarts with each free spin, a free spin
// before it is over and a paid one the balance cannot cover change nothing, prizes fill the purse only up
// to its bound, and a keyed repeat answers the first spin again without paying twice.
TEST_P(StoreTest, WheelSpinsKeepTheWaitAndPayOnce) {
  const auto p = NewPlayer("wheel-spinner");
  const int64_t wait = 3600000;
  const int64_t t0 = kMonday * 1000;
  auto spin = [&](int64_t at, bool free, int sector, int64_t prize, RequestKey* key = nullptr,
                  int64_t maxBalance = kNoBalanceLimit) {
    WheelSpin s;
    s.free = free;
    s.price = 120;
    s.waitMs = wait;
    s.sector = sector;
    s.prize = prize;
    s.maxBalance = maxBalance;
    return store_->SpinWheel(p, s, at, key);
  };

  EXPECT_FALSE(store_->WheelWaitStart("NOSUCHPLAYER0000", t0).has_value());
  EXPECT_EQ(spin(t0, true, 0, 50).outcome, WheelOutcome::kNotDue);  // the wait starts with this first try
  EXPECT_EQ(store_->WheelWaitStart(p, t0 + 5), t0);                 // a later look does not restart it
  EXPECT_EQ(spin(t0 + wait - 1, true, 0, 50).outcome, WheelOutcome::kNotDue);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000);

  const auto free = spin(t0 + wait, true, 3, 75);
  EXPECT_EQ(free.outcome, WheelOutcome::kSpun);
  EXPECT_EQ(free.sector, 3);
  EXPECT_EQ(free.prizePaid, 75);
  EXPECT_EQ(free.balance, 1075);
  EXPECT_EQ(free.waitStartedMs, t0 + wait);
  EXPECT_EQ(spin(t0 + wait + 1, true, 0, 50).outcome, WheelOutcome::kNotDue);

  // A paid spin takes the price first and leaves the free spin's wait alone.
  const auto paid = spin(t0 + wait + 2, false, 1, 500);
  EXPECT_EQ(paid.outcome, WheelOutcome::kSpun);
  EXPECT_EQ(paid.balance, 1075 - 120 + 500);
  EXPECT_EQ(paid.waitStartedMs, t0 + wait);

  // A repeat with its key: the first answer, paid once, whatever the repeat's own draw.
  RequestKey key{"w-1", "wheel paid", t0};
  const auto keyed = spin(t0 + wait + 3, false, 2, 200, &key);
  RequestKey again{"w-1", "wheel paid", t0};
  const auto replay = spin(t0 + wait + 4, false, 7, 900, &again);
  EXPECT_TRUE(again.replayed);
  EXPECT_EQ(replay.sector, 2);
  EXPECT_EQ(replay.prizePaid, 200);
  EXPECT_EQ(replay.balance, keyed.balance);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1455 - 120 + 200);

  // Near the bound the prize fills the purse to it; below the price the spin is refused.
  const auto capped = spin(t0 + wait + 5, false, 0, 500, nullptr, 1600);
  EXPECT_EQ(capped.prizePaid, 1600 - (1535 - 120));
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1600);
  store_->ChangeBalance(p, "CN", -1481);
  EXPECT_EQ(spin(t0 + wait + 6, false, 0, 50).outcome, WheelOutcome::kInsufficientFunds);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 119);

  // The wait survives a restart.
  Open();
  EXPECT_EQ(store_->WheelWaitStart(p, t0 + 2 * wait), t0 + wait);
  EXPECT_EQ(spin(t0 + 2 * wait, true, 4, 150).balance, 269);
}

// A video spin spends a completed view of the wheel's placement: it counts as the free spin whatever is
// left of the wait and restarts it, once per view. A view that is another player's, unknown, not yet run,
// superseded, of the coins' placement or already spent spins nothing and changes nothing; "ads/complete"
// does not pay a wheel view; a keyed repeat answers the first spin and spends nothing more.
TEST_P(StoreTest, AVideoSpinSpendsItsCompletedWheelViewOnce) {
  const auto p = NewPlayer("video-spinner");
  const auto q = NewPlayer("other-spinner");
  const int64_t wait = 3600000;
  const int64_t t0 = kMonday * 1000;
  const std::string wheel = "wheelSpin";
  auto start = [&](const std::string& id, const std::string& player, const std::string& placement,
                   int64_t at) {
    return store_->StartAdView(AdView{id, player, placement, 0, "CN", at, at + 15000});
  };
  auto spin = [&](const std::string& player, const std::string& view, int64_t at, int sector, int64_t prize,
                  RequestKey* key = nullptr) {
    WheelSpin s;
    s.viewId = view;
    s.viewPlacement = wheel;
    s.waitMs = wait;
    s.sector = sector;
    s.prize = prize;
    return store_->SpinWheel(player, s, at, key);
  };
  ASSERT_EQ(store_->WheelWaitStart(p, t0), t0);
  ASSERT_TRUE(start("wv-1", p, wheel, t0));
  ASSERT_TRUE(start("coin-view", q, "rewardedVideo", t0));
  ASSERT_TRUE(start("q-wheel", q, wheel, t0 + 1));  // supersedes q's coin view

  struct Case {
    const char* what;
    std::string player;
    std::string view;
    int64_t at;
    WheelOutcome expected;
  };
  for (const Case& c :
       {Case{"unknown view", p, "wv-9", t0 + 20000, WheelOutcome::kViewUnknown},
        Case{"another player's", p, "q-wheel", t0 + 20000, WheelOutcome::kViewNotYours},
        Case{"not run yet", p, "wv-1", t0 + 14999, WheelOutcome::kViewTooEarly},
        Case{"the coins' placement", q, "coin-view", t0 + 20000, WheelOutcome::kViewWrongPlacement},
        Case{"no account", "NOSUCHPLAYER0000", "wv-1", t0 + 20000, WheelOutcome::kNoAccount}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(spin(c.player, c.view, c.at, 2, 75).outcome, c.expected);
  }
  EXPECT_EQ(spin(p, "wv-1", t0 + 1000, 2, 75).viewReadyMs, t0 + 15000);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000);
  EXPECT_EQ(store_->WheelWaitStart(p, t0 + 20000), t0);
  // "ads/complete" pays no coins for a wheel view, and leaves it to its spin.
  EXPECT_EQ(store_->CompleteAdView(p, "wv-1", t0 + 20000, kNoBalanceLimit, nullptr, wheel).outcome,
            AdViewOutcome::kWrongPlacement);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1000);

  // Long before the wait is over, the view stands for the free spin and starts the wait again.
  RequestKey key{"v-1", "wheel video wv-1", t0 + 20000};
  const WheelResult spun = spin(p, "wv-1", t0 + 20000, 3, 100, &key);
  EXPECT_EQ(spun.outcome, WheelOutcome::kSpun);
  EXPECT_EQ(spun.sector, 3);
  EXPECT_EQ(spun.prizePaid, 100);
  EXPECT_EQ(spun.balance, 1100);
  EXPECT_EQ(spun.waitStartedMs, t0 + 20000);
  RequestKey retried{"v-1", "wheel video wv-1", t0 + 21000};
  const WheelResult replay = spin(p, "wv-1", t0 + 21000, 7, 500, &retried);
  EXPECT_TRUE(retried.replayed);
  EXPECT_EQ(replay.outcome, WheelOutcome::kSpun);
  EXPECT_EQ(replay.sector, 3);
  EXPECT_EQ(replay.balance, 1100);
  Open();  // the spent view and the new wait outlive a restart
  EXPECT_EQ(spin(p, "wv-1", t0 + 22000, 7, 500).outcome, WheelOutcome::kViewSpent);
  EXPECT_EQ(store_->CompleteAdView(p, "wv-1", t0 + 22000).outcome, AdViewOutcome::kAlreadyPaid);
  EXPECT_EQ(store_->WheelWaitStart(p, t0 + 22000), t0 + 20000);
  WheelSpin plainFree;
  plainFree.waitMs = wait;
  EXPECT_EQ(store_->SpinWheel(p, plainFree, t0 + 22000).outcome, WheelOutcome::kNotDue);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1100);

  // A later start supersedes a wheel view not yet spent, like any other.
  ASSERT_TRUE(start("wv-2", p, wheel, t0 + 30000));
  ASSERT_TRUE(start("wv-3", p, wheel, t0 + 31000));
  EXPECT_EQ(spin(p, "wv-2", t0 + 50000, 0, 25).outcome, WheelOutcome::kViewSuperseded);
  EXPECT_EQ(spin(p, "wv-3", t0 + 50000, 0, 25).balance, 1125);
  EXPECT_EQ(store_->GetBalances(q).at("CN"), 1000);
}

// A daily claim pays the day's coins once per period and writes both records in its transaction; one that
// is not due changes nothing; a gap of two periods starts the cycle again; a keyed repeat pays once; two
// claims at the same moment pay one of them.
TEST_P(StoreTest, DailyRewardClaimsPayOncePerPeriod) {
  const auto p = NewPlayer("daily");
  const int64_t day = 24LL * 3600 * 1000;
  const int64_t t0 = kMonday * 1000 + 5000;
  DailyRewardClaim rules;
  rules.coins = {100, 200, 300};
  auto record = [&](const char* key) {
    const auto data = store_->GetPlayerData(p, false, {key});
    return data.count(key) ? data.at(key).value : std::string("-");
  };

  const auto first = store_->ClaimDailyReward(p, rules, t0);
  EXPECT_EQ(first.outcome, DailyRewardOutcome::kClaimed);
  EXPECT_EQ(first.day, 1);
  EXPECT_EQ(first.rewardPaid, 100);
  EXPECT_EQ(first.balance, 1100);
  EXPECT_EQ(first.nextDueMs, t0 + day);
  EXPECT_EQ(record("lastReward"), "1");
  EXPECT_EQ(record("lastRewardTime"), "2026-12-21T00:00:05.0000000Z");
  EXPECT_FALSE(store_->GetPlayerData(p, false, {"lastReward"}).at("lastReward").isPublic);

  // A second before the period ends: refused, nothing moves.
  const auto early = store_->ClaimDailyReward(p, rules, t0 + day - 1000);
  EXPECT_EQ(early.outcome, DailyRewardOutcome::kNotDue);
  EXPECT_EQ(early.nextDueMs, t0 + day);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1100);
  EXPECT_EQ(record("lastReward"), "1");

  // Consecutive periods walk the cycle and wrap after its last day.
  EXPECT_EQ(store_->ClaimDailyReward(p, rules, t0 + day).day, 2);
  EXPECT_EQ(store_->ClaimDailyReward(p, rules, t0 + 2 * day).day, 3);
  RequestKey key{"claim-4", "dailyreward/claim", t0 + 3 * day};
  const auto wrapped = store_->ClaimDailyReward(p, rules, t0 + 3 * day, &key);
  EXPECT_EQ(wrapped.day, 1);
  EXPECT_EQ(wrapped.balance, 1100 + 200 + 300 + 100);
  RequestKey again{"claim-4", "dailyreward/claim", t0 + 3 * day + 10};
  const auto replay = store_->ClaimDailyReward(p, rules, t0 + 3 * day + 10, &again);
  EXPECT_TRUE(again.replayed);
  EXPECT_EQ(replay.outcome, DailyRewardOutcome::kClaimed);
  EXPECT_EQ(replay.rewardPaid, 100);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1700);

  // A missed period: day 1 again; without the reset, the next day.
  const auto reset = store_->ClaimDailyReward(p, rules, t0 + 5 * day + 7);
  EXPECT_EQ(reset.day, 1);
  rules.resetPrize = false;
  EXPECT_EQ(store_->ClaimDailyReward(p, rules, t0 + 8 * day).day, 2);

  // A clock behind the stored claim (it went back): not due until a full period after the claim.
  EXPECT_EQ(store_->ClaimDailyReward(p, rules, t0 + 2 * day).outcome, DailyRewardOutcome::kNotDue);

  // A purse near its bound is filled to it and the claim is still recorded.
  rules.maxBalance = store_->GetBalances(p).at("CN") + 50;
  const auto capped = store_->ClaimDailyReward(p, rules, t0 + 9 * day);
  EXPECT_EQ(capped.day, 3);
  EXPECT_EQ(capped.rewardPaid, 50);
  rules.maxBalance = kNoBalanceLimit;

  // Eight claims at the same moment: one pays.
  const int64_t balance = store_->GetBalances(p).at("CN");
  std::atomic<int> paid{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      if (store_->ClaimDailyReward(p, rules, t0 + 10 * day).outcome == DailyRewardOutcome::kClaimed) ++paid;
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(paid.load(), 1);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), balance + 100);
  EXPECT_EQ(store_->ClaimDailyReward("0000000000000000", rules, t0).outcome, DailyRewardOutcome::kNoAccount);
}

// A data value is bytes: a JSON string may carry a NUL, which a text column of PostgreSQL refuses.
TEST_P(StoreTest, DataValuesKeepEveryByte) {
  const auto p = NewPlayer("byte-keeper");
  const std::string value("a\0b\xff", 4);
  ASSERT_TRUE(store_->UpdatePlayerData(p, {{"raw", value, false}}, 5));
  EXPECT_EQ(store_->GetPlayerData(p, false, {"raw"}).at("raw").value, value);
  EXPECT_EQ(store_->GetPlayerData(p, false, {}).at("raw").value, value);
}

using PostgresStoreTest = StoreTest;
INSTANTIATE_TEST_SUITE_P(PostgresOnly, PostgresStoreTest, ::testing::Values(Kind::kPostgres), KindName);

// Several nodes share one database: each player's writes follow one another whichever node takes them.
TEST_P(PostgresStoreTest, NodesSharingTheDatabaseActAsOneStore) {
  std::vector<std::unique_ptr<Store>> nodes;
  nodes.push_back(std::move(store_));
  nodes.push_back(Another());
  constexpr int kThreads = 8, kEach = 25;
  std::vector<std::thread> threads;
  std::vector<std::optional<LoginOutcome>> logins(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Store& node = *nodes[t % 2];
      logins[t] = node.LoginWithCustomId("shared-device", true, {{"CN", 1000}}, 1000 + t);
      for (int i = 0; i < kEach && logins[t]; ++i)
        node.ChangeBalance(logins[t]->account.playerId, "CN", 1);
    });
  }
  for (auto& t : threads)
    t.join();
  int created = 0;
  for (const auto& login : logins) {
    ASSERT_TRUE(login);
    EXPECT_EQ(login->account.playerId, logins[0]->account.playerId);
    created += login->created ? 1 : 0;
  }
  EXPECT_EQ(created, 1);
  const std::string p = logins[0]->account.playerId;
  EXPECT_EQ(nodes[1]->GetBalances(p).at("CN"), 1000 + kThreads * kEach);

  // A keyed write applied through one node is repeated, not applied again, through the other.
  RequestKey first{"node-key", "currency 50", kMonday * 1000};
  EXPECT_EQ(nodes[0]->ChangeBalance(p, "CN", 50, kNoBalanceLimit, &first).balance, 1250);
  RequestKey again{"node-key", "currency 50", kMonday * 1000};
  EXPECT_EQ(nodes[1]->ChangeBalance(p, "CN", 50, kNoBalanceLimit, &again).balance, 1250);
  EXPECT_TRUE(again.replayed);
  EXPECT_EQ(nodes[0]->GetBalances(p).at("CN"), 1250);
}

// Nodes that start together on an empty database create the schema once; a database whose schema is
// newer than the server knows is refused rather than written in a form the server does not understand.
TEST_P(PostgresStoreTest, TheSchemaIsCreatedOnceAndANewerOneIsRefused) {
  ASSERT_TRUE(Cluster().CreateDatabase(database_ + "_fresh"));
  const std::string fresh = Cluster().Url(database_ + "_fresh");
  std::atomic<int> failed{0};
  std::vector<std::thread> starts;
  for (int i = 0; i < 4; ++i) {
    starts.emplace_back([&] {
      try {
        PostgresStore node(PostgresOptions{fresh, 1});
      } catch (const StoreUnavailable&) {
        ++failed;
      }
    });
  }
  for (auto& t : starts)
    t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(
      Cluster().Query(database_ + "_fresh", "SELECT count(*) || ' ' || max(version) FROM schema_version"),
      "1 " + std::to_string(kPostgresSchemaVersion));

  ASSERT_TRUE(Cluster().Execute(database_, "UPDATE schema_version SET version = version + 1"));
  EXPECT_THROW(Another(), StoreUnavailable);
  ASSERT_TRUE(Cluster().Execute(database_, "UPDATE schema_version SET version = version - 1"));
  EXPECT_NO_THROW(Another());
}

// A restart of the database breaks every pooled connection; the next calls work on fresh ones.
TEST_P(PostgresStoreTest, ConnectionsTheDatabaseDroppedAreReplaced) {
  const auto p = NewPlayer("survivor");
  std::vector<std::thread> readers;  // several connections in the pool
  for (int i = 0; i < 4; ++i)
    readers.emplace_back([&] { store_->GetBalances(p); });
  for (auto& t : readers)
    t.join();
  ASSERT_TRUE(Cluster().Execute(
      "postgres",
      "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE datname = '" + database_ + "'"));
  EXPECT_EQ(store_->ChangeBalance(p, "CN", 5).balance, 1005);
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1005);
}

TEST(StoreUrl, LogsNeitherUserNorPassword) {
  struct Case {
    const char* url;
    const char* logged;
  } cases[] = {
      {"postgresql://ruvo:hunter2@db.internal:5432/ruvo", "postgresql://db.internal:5432/ruvo"},
      {"postgresql://ruvo@127.0.0.1:5432/ruvo?password=hunter2&sslmode=require",
       "postgresql://127.0.0.1:5432/ruvo"},
      {"postgresql://127.0.0.1/ruvo", "postgresql://127.0.0.1/ruvo"},
      {"postgresql://u:p@host", "postgresql://host"},
      {"host=db password=hunter2", "(not a URI)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RedactedStoreUrl(c.url), c.logged) << c.url;
}

}  // namespace
}  // namespace ruvo::storage
