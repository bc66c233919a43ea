// Achievements reached through the game against the real ruvo-server program on 127.0.0.1: a friend added
// completes "add1friend", a level reached at a headless table completes "completelevel2", each paid by
// the server once and shown by the completion event; a report the server's records do not bear out (what a
// patched client would send) is refused and pays nothing; the progress comes back on a reinstall.
#include <algorithm>

#include "backend/achievements_handler.h"
#include "backend_manager_fixture.h"
#include "common/toast.h"
#include "support/offline_table.h"

namespace ruvo::backend_testing {
namespace {

using ZelkUiFramework::AchievementData;
using ZelkUiFramework::AchievementsHandler;
using ZelkUiFramework::LKeys;

class AchievementsTest : public BackendManagerTest {
 protected:
  void SetUp() override {
    BackendManagerTest::SetUp();
    completions_ = AchievementsHandler::onAchievementComplete.Subscribe(
        [this](const ZelkUiFramework::Achievement& a) { completed_.push_back(a.achievementID()); });
  }
  void TearDown() override {
    Toasts::observer = nullptr;
    completions_.Reset();
    BackendManagerTest::TearDown();
  }
  AchievementsHandler& Handler() { return *Manager().achievements(); }
  const AchievementData& Progress(const std::string& id) { return *Handler().Find(id); }
  int ServerCoins(const std::string& customId) {
    return ServerPayload(customId).value("/currency/CN"_json_pointer, -1);
  }
  json ServerAchievements(const std::string& customId) {
    e2e::HttpSession http(server_->Port());
    auto [status, login] = http.Post("/api/login", {{"customId", customId}, {"createAccount", false}});
    EXPECT_EQ(status, 200);
    return http.Post("/api/achievements/get", json::object(), login["sessionTicket"]).second["achievements"];
  }

  engine::Subscription completions_;
  std::vector<std::string> completed_;
};

TEST_F(AchievementsTest, AFriendAddedCompletesTheFirstFriendAchievementAndTheServerPaysOnce) {
  StartServer();
  const std::string device = "friendly-achiever";
  StartDevice(device);
  LogIn();
  // A first login creates the set, one record per achievement, and saves it.
  ASSERT_EQ(Handler().achievementsData().achievements.size(), 16u);
  ASSERT_TRUE(Pump([&] { return !Manager().hasUnansweredWrites(); }));
  EXPECT_NE(Record(ServerPayload(device), "achievements").find("\"_achievementID\":\"add1friend\""),
            std::string::npos);

  std::vector<std::string> toasts;
  Toasts::observer = [&](const std::string& message) { toasts.push_back(message); };
  const auto [friendId, ticket] = OtherPlayer("friend-of-achiever", "Bobby", "4");
  EXPECT_EQ(AwaitWrite([&](auto done) { Manager().AddFriend(friendId, done); }), (std::pair{true, 0}));
  // The three steps go out together and may be answered in any order.
  ASSERT_TRUE(Pump([&] {
    return Progress("add1friend").completed() && Progress("add10friends").completedSteps() == 1 &&
           Progress("add25friends").completedSteps() == 1;
  }));
  EXPECT_EQ(completed_, std::vector<std::string>{"add1friend"});
  EXPECT_EQ(toasts, std::vector<std::string>{Game::GetLocTxt(LKeys::ACHIEVEMENTUNLOCKED) + " First Friend"});
  EXPECT_FALSE(Progress("add25friends").completed());
  EXPECT_EQ(PlayerProfile::totalCoins(), 1100);
  EXPECT_EQ(ServerCoins(device), 1100);  // paid by the server, not asked for by the client

  // What a patched client would send: steps it has not made. The server refuses them; nothing changes.
  Handler().IncrementAchievement("add25friends", 25);
  Handler().IncrementAchievement(ZelkUiFramework::AchievementID::win20games, 20);
  Handler().IncrementAchievement("add1friend", 1);  // complete already: not even sent
  Pump([] { return false; }, 0.5);
  EXPECT_FALSE(Progress("add25friends").completed());
  EXPECT_EQ(Progress("add25friends").completedSteps(), 1);
  EXPECT_EQ(Progress("win20games").completedSteps(), 0);
  EXPECT_EQ(completed_.size(), 1u);
  EXPECT_EQ(PlayerProfile::totalCoins(), 1100);
  EXPECT_EQ(ServerCoins(device), 1100);

  // A reinstall gets the server's progress back, and the records the device saved.
  StartDevice(device);
  LogIn();
  ASSERT_TRUE(Pump([&] { return Progress("add1friend").completed(); }));
  EXPECT_EQ(Progress("add10friends").completedSteps(), 1);
  EXPECT_EQ(PlayerProfile::totalCoins(), 1100);
}

// The table counts a level reached while it runs: one step on each level achievement, sent once the XP that
// shows the level is on the server.
TEST_F(AchievementsTest, ALevelReachedAtTheTableCompletesTheLevelAchievement) {
  StartServer();
  const std::string device = "table-achiever";
  GameScene* table = nullptr;
  StartDevice(device, [&](engine::Engine& engine) {
    testing::OfflineTableOptions options;
    options.seats = 2;
    options.coins = 1000;
    table = testing::OpenOfflineTable(engine, options);
  });
  ASSERT_NE(table, nullptr);
  LogIn();
  harness_->Advance(3);  // the game is dealt and under way

  // The table took the stake; the game may also end while the test waits, so the reward is looked for
  // among the balance's changes.
  std::vector<int> changes;
  auto coins =
      Currency::onPlayerCoinsUpdatedEvent.Subscribe([&](int from, int to) { changes.push_back(to - from); });
  PlayerProfile::setPlayerXP(60);   // level 1: where the game's level-ups start
  PlayerProfile::setPlayerXP(130);  // level 2
  ASSERT_TRUE(Pump([&] {
    return Progress("completelevel2").completed() && Progress("completelevel5").completedSteps() == 1 &&
           Progress("completelevel10").completedSteps() == 1;
  }));
  EXPECT_EQ(completed_, std::vector<std::string>{"completelevel2"});
  EXPECT_EQ(std::count(changes.begin(), changes.end(), 100), 1);
  json progress = ServerAchievements(device);
  ASSERT_TRUE(progress.is_array());
  EXPECT_EQ(progress[3]["achievementId"], "completelevel2");
  EXPECT_TRUE(progress[3]["completed"].get<bool>());
  EXPECT_EQ(progress[4]["completedSteps"], 1);
}

}  // namespace
}  // namespace ruvo::backend_testing
