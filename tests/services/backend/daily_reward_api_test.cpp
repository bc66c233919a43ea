// Daily rewards over HTTP on 127.0.0.1, with the backend's clock moved by the test: the backend decides
// every claim with its own clock, pays the day's coins once per day, and keeps the two records itself.
#include "backend_api_fixture.h"

namespace ruvo::backend::testing {
namespace {
using nlohmann::json;

constexpr int64_t kHour = 3600LL * 1000, kDay = 24 * kHour;

class DailyRewardApiTest : public BackendApiTest {
 protected:
  void LogIn() { ticket_ = Login("daily-0001")["sessionTicket"]; }
  Reply Claim() { return Call("dailyreward/claim", json::object(), ticket_); }
  json State() { return Call("dailyreward/get", json::object(), ticket_).body; }
  // Moves the backend's clock and logs in again, as the game does on its next start (a ticket lasts less
  // than the gaps these tests leave).
  void Later(int64_t ms) {
    Advance(ms);
    LogIn();
  }
  int64_t Coins() {
    return Call("login", json{{"customId", "daily-0001"}}, std::string()).body["payload"]["currency"]["CN"];
  }
  std::string ticket_;
};

// A week and more of claims: each day's coins in turn, a claim refused until a full day has passed since
// the last one, a missed day that starts the cycle again, and the cycle wrapping after its seventh day.
TEST_F(DailyRewardApiTest, AWeekOfClaimsWithAMissedDay) {
  Start();
  LogIn();
  json state = State();
  ASSERT_EQ(state["rewards"].size(), 7u);
  EXPECT_EQ(state["availableReward"], 1);
  EXPECT_EQ(state["lastReward"], 0);
  EXPECT_EQ(state["lastRewardTime"], "");
  EXPECT_EQ(state["serverTime"], "2026-12-23T00:00:00.0000000Z");
  std::vector<int64_t> coins;
  for (const auto& day : state["rewards"])
    coins.push_back(day["reward"]);

  int64_t expected = 1000;
  auto claimDay = [&](int day) {
    SCOPED_TRACE(day);
    Reply r = Claim();
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["day"], day);
    EXPECT_EQ(r.body["rewardPaid"], coins[day - 1]);
    expected += coins[day - 1];
    EXPECT_EQ(r.body["balance"], expected);
  };
  claimDay(1);
  // Not due again until a full day later, by the backend's clock.
  Later(23 * kHour);
  Reply early = Claim();
  EXPECT_EQ(early.status, 409);
  EXPECT_EQ(early.body["code"], 1214);
  EXPECT_EQ(early.body["error"], "DailyRewardNotDue");
  EXPECT_EQ(State()["availableReward"], 0);
  EXPECT_EQ(State()["nextRewardTime"], "2026-12-24T00:00:00.0000000Z");
  Later(kHour);
  claimDay(2);
  Later(kDay + 5 * kHour);  // late, but within the second day: the cycle goes on
  claimDay(3);
  Later(2 * kDay + kHour);  // a whole day missed: day 1 again
  EXPECT_EQ(State()["availableReward"], 1);
  claimDay(1);
  for (int day = 2; day <= 7; ++day) {
    Later(kDay);
    claimDay(day);
  }
  Later(kDay);
  claimDay(1);  // after the seventh day, the first
  EXPECT_EQ(Coins(), expected);

  // The records are the backend's: the login payload carries them, a write of them is refused.
  const json payload = Login("daily-0001")["payload"];
  EXPECT_EQ(payload["playerData"]["lastReward"]["value"], "1");
  for (const char* key : {"lastReward", "lastRewardTime"}) {
    Reply forged =
        Call("player-data/update",
             json{{"data", {{key, key == std::string("lastReward") ? "6" : "2000-01-01T00:00:00.0000000Z"}}}},
             ticket_);
    EXPECT_EQ(forged.status, 400) << key;
  }
  EXPECT_EQ(State()["availableReward"], 0);
}

// A claim retried with its idempotency key (a lost answer) pays once and repeats its answer; a claim sent
// again without the key is refused as not due, and the balance holds the one payment.
TEST_F(DailyRewardApiTest, ARetriedClaimPaysOnce) {
  Start();
  LogIn();
  idempotencyKey_ = "claim-1";
  Reply first = Claim();
  ASSERT_EQ(first.status, 200);
  EXPECT_FALSE(first.replayed);
  Advance(1000);
  Reply retry = Claim();
  EXPECT_EQ(retry.status, 200);
  EXPECT_TRUE(retry.replayed);
  EXPECT_EQ(retry.body["rewardPaid"], first.body["rewardPaid"]);
  EXPECT_EQ(retry.body["balance"], first.body["balance"]);
  idempotencyKey_.clear();
  EXPECT_EQ(Claim().status, 409);
  EXPECT_EQ(Coins(), 1000 + first.body["rewardPaid"].get<int64_t>());
}

// A patched client's claim naming its own day, time or amount is paid as the backend decides: the first day's
// coins, once; its repeat a moment later pays nothing.
TEST_F(DailyRewardApiTest, AForgedClaimIsPaidAsTheBackendDecides) {
  Start();
  LogIn();
  const int64_t dayOne = State()["rewards"][0]["reward"];
  const json forged = {{"day", 7}, {"amount", 100000}, {"lastRewardTime", "2000-01-01T00:00:00.0000000Z"}};
  Reply first = Call("dailyreward/claim", forged, ticket_);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["day"], 1);
  EXPECT_EQ(first.body["rewardPaid"], dayOne);
  Advance(1000);
  EXPECT_EQ(Call("dailyreward/claim", forged, ticket_).status, 409);
  EXPECT_EQ(Coins(), 1000 + dayOne);
}

// The backend's clock going back (a corrected server time) makes nothing due early: the next claim waits for
// a full day after the stored one.
TEST_F(DailyRewardApiTest, AClockSetBackClaimsNothing) {
  Start();
  LogIn();
  ASSERT_EQ(Claim().status, 200);
  Later(-3 * kDay);
  EXPECT_EQ(Claim().status, 409);
  EXPECT_EQ(State()["availableReward"], 0);
  Later(3 * kDay + kDay - 1);
  EXPECT_EQ(Claim().status, 409);
  Later(1);
  EXPECT_EQ(Claim().status, 200);
  EXPECT_EQ(Call("dailyreward/claim", json::object(), "not-a-ticket").status, 401);
}

}  // namespace
}  // namespace ruvo::backend::testing
