#include "services/storage/sqlite_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace ruvo::storage {
namespace {

namespace fs = std::filesystem;

// 2026-12-21 was a Monday.
constexpr int64_t kMonday = 1797811200;  // 2026-12-21T00:00:00Z
constexpr int64_t kDayMs = 86400 * 1000LL;

class SqliteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ruvo-store-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Open();
  }
  void TearDown() override {
    store_.reset();
    fs::remove_all(dir_);
  }
  void Open() {
    store_.reset();
    SqliteOptions options = options_;
    options.path = (dir_ / "backend.db").string();
    store_ = std::make_unique<SqliteStore>(options);
  }
  std::string NewPlayer(const std::string& customId, int64_t nowMs = kMonday * 1000) {
    return store_->LoginWithCustomId(customId, true, {{"CN", 1000}}, nowMs)->account.playerId;
  }
  void WriteGamesWon(const std::string& player, int value, int64_t nowMs) {
    ASSERT_TRUE(store_->UpdatePlayerData(player, {{kGamesWonKey, std::to_string(value), false}}, nowMs));
  }

  fs::path dir_;
  SqliteOptions options_;  // what Open() uses, but the path
  std::unique_ptr<SqliteStore> store_;
};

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

TEST_F(SqliteStoreTest, SameCustomIdReachesTheSameAccount) {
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

TEST_F(SqliteStoreTest, SubtractionBelowZeroAndOverflowAreRefused) {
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

TEST_F(SqliteStoreTest, PlayerDataPermissionsAndDeletion) {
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

TEST_F(SqliteStoreTest, WrittenDataSurvivesReopening) {
  const auto p = NewPlayer("durable-player");
  ASSERT_TRUE(store_->UpdatePlayerData(p, {{"playerXP", "250", false}}, 5));
  store_->ChangeBalance(p, "CN", 77);
  Open();
  EXPECT_EQ(store_->GetPlayerData(p, false, {}).at("playerXP").value, "250");
  EXPECT_EQ(store_->GetBalances(p).at("CN"), 1077);
}

// Writes from many threads share transactions; none may be lost or applied twice.
TEST_F(SqliteStoreTest, ConcurrentWritesAllLandExactlyOnce) {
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

TEST_F(SqliteStoreTest, GamesWonFeedBothBoardsAndTheWeeklyOneResetsOnMonday) {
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

TEST_F(SqliteStoreTest, FriendsAreOneWayAndCarryProfiles) {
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

// SQLite rolls the whole open transaction back by itself after a disk-full or I/O error. Every write of
// that transaction must fail, and no later write may be applied without its caller being told.
TEST_F(SqliteStoreTest, AWriteTheStoreReportsFailedIsNeverApplied) {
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

TEST_F(SqliteStoreTest, AKeyedWriteAppliesOnceAndRepeatsItsOutcome) {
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

}  // namespace
}  // namespace ruvo::storage
