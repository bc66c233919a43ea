// Achievements over HTTP on 127.0.0.1: progress only as far as the player's records show it, the reward
// paid by the backend once, in the step that completes the achievement, and a retried step applied once.
#include "backend_api_fixture.h"

namespace ruvo::backend::testing {
namespace {
using nlohmann::json;

class AchievementsApiTest : public BackendApiTest {
 protected:
  json Step(const std::string& id, int count) {
    Reply r = Call("achievements/increment", json{{"achievementId", id}, {"count", count}}, ticket_);
    last_ = r;
    return r.body;
  }
  int64_t Coins() {
    return Call("login", json{{"customId", customId_}}, std::string()).body["payload"]["currency"]["CN"];
  }
  json Progress(const std::string& id) {
    const json list = Call("achievements/get", json::object(), ticket_).body["achievements"];
    for (const auto& item : list) {
      if (item["achievementId"] == id) return item;
    }
    return json();
  }
  void LogIn() {
    json me = Login(customId_);
    ticket_ = me["sessionTicket"];
    playerId_ = me["playerId"];
  }
  std::string customId_ = "achiever-0001";
  std::string ticket_, playerId_;
  Reply last_;
};

// A client that reports progress its records do not show is refused and paid nothing: twenty-five friends
// with none added, or a level it has not reached, or one step more than the friends it has.
TEST_F(AchievementsApiTest, ProgressBeyondThePlayersRecordsIsRefusedAndPaysNothing) {
  Start();
  LogIn();
  struct Case {
    const char* id;
    int count;
  };
  for (const Case& c : {Case{"add25friends", 25}, Case{"add1friend", 1}, Case{"completelevel2", 1},
                        Case{"win1game", 1}, Case{"play25games", 25}}) {
    SCOPED_TRACE(c.id);
    Step(c.id, c.count);
    EXPECT_EQ(last_.status, 409);
    EXPECT_EQ(Code(last_), 1213);
    EXPECT_EQ(Progress(c.id)["completedSteps"], 0);
  }
  EXPECT_EQ(Coins(), 1000);

  // Input that names no achievement or no sensible count.
  for (const json& body : {json{{"achievementId", "add1000friends"}}, json{{"count", 1}},
                           json{{"achievementId", "add10friends"}, {"count", 0}},
                           json{{"achievementId", "add10friends"}, {"count", 11}},
                           json{{"achievementId", "add10friends"}, {"count", "1"}}}) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(Code(Call("achievements/increment", body, ticket_)), 1000);
  }
  EXPECT_EQ(Code(Call("achievements/increment", json{{"achievementId", "add1friend"}}, "forged")), 1074);
}

// What the records show is paid, once: a friend completes add1friend (100 coins) in the step that completes
// it; a later report of the same achievement changes nothing; add10friends advances one step.
TEST_F(AchievementsApiTest, CompletionPaysTheRewardOnceInTheSameStep) {
  Start();
  LogIn();
  json other = Login("achiever-0002");
  ASSERT_EQ(Call("friends/add", json{{"friendPlayerId", other["playerId"]}}, ticket_).status, 200);

  json done = Step("add1friend", 1);
  ASSERT_EQ(last_.status, 200) << done.dump();
  EXPECT_EQ(done["completedSteps"], 1);
  EXPECT_TRUE(done["completed"].get<bool>());
  EXPECT_EQ(done["rewardPaid"], 100);
  EXPECT_EQ(done["balance"], 1100);

  json again = Step("add1friend", 1);
  EXPECT_EQ(last_.status, 200);
  EXPECT_TRUE(again["completed"].get<bool>());
  EXPECT_EQ(again["rewardPaid"], 0);
  EXPECT_EQ(again["balance"], 1100);

  json ten = Step("add10friends", 1);
  EXPECT_EQ(ten["completedSteps"], 1);
  EXPECT_FALSE(ten["completed"].get<bool>());
  EXPECT_EQ(ten["rewardPaid"], 0);
  // Only one friend: a second step of add10friends is more than the records show.
  Step("add10friends", 1);
  EXPECT_EQ(Code(last_), 1213);
  EXPECT_EQ(Coins(), 1100);
  EXPECT_EQ(Progress("add10friends")["completedSteps"], 1);
  EXPECT_EQ(Progress("add10friends")["stepsToComplete"], 10);
}

// A step sent again with its idempotency key (a lost answer) is applied once and answered as the first
// time; the same key for another step is refused.
TEST_F(AchievementsApiTest, RetriedStepWithItsKeyIsAppliedOnce) {
  Start();
  LogIn();
  ASSERT_EQ(Call("player-data/update", json{{"data", {{"gamesWon", "5"}}}}, ticket_).status, 200);
  idempotencyKey_ = "step-1";
  json first = Step("win5games", 5);
  ASSERT_EQ(last_.status, 200) << first.dump();
  EXPECT_FALSE(last_.replayed);
  EXPECT_EQ(first["rewardPaid"], 250);
  json repeat = Step("win5games", 5);
  EXPECT_TRUE(last_.replayed);
  EXPECT_EQ(repeat, first);
  Step("win1game", 1);
  EXPECT_EQ(Code(last_), 1000);
  idempotencyKey_.clear();
  EXPECT_EQ(Coins(), 1250);
}

}  // namespace
}  // namespace ruvo::backend::testing
