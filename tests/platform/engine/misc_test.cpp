/*
 * Checks the engine's small helpers one by one: random streams, the queue that carries tasks
 * between threads, JSON records, the harness's stepping and the replaceable wall clock. The tests
 * share no fixture or state. Those that need an engine make their own, so that its time and frame
 * count start from zero.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/engine/dispatch_queue.h"
#include "platform/engine/harness.h"
#include "platform/engine/json.h"
#include "platform/engine/random.h"

namespace ruvo::engine {
namespace {

// a and b share a seed and must agree draw by draw, while c needs to differ just once in 2000
// rounds.
TEST(RandomTest, SameSeedSameStreamAndRangesHold) {
  Random a(42), b(42), c(43);
  bool differs = false;
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int x = a.Range(0, 108);
    EXPECT_EQ(x, b.Range(0, 108));
    differs |= x != c.Range(0, 108);
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 108);
    seen.insert(x);
    const float f = a.Range(-1.5f, 2.5f);
    // The results are dropped, but b and c must draw whenever a does; otherwise b would fall out
    // of step and the next comparison would fail.
    b.Range(-1.5f, 2.5f);
    c.Range(-1.5f, 2.5f);
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 2.5f);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(seen.size(), 108u);  // every value reachable
  EXPECT_EQ(a.Range(5, 5), 5);   // empty range gives its minimum
  EXPECT_EQ(a.Range(-3, -2), -3);
}

TEST(RandomTest, EngineStreamsAreSeparate) {
  EngineOptions o;
  o.gameSeed = 7;
  Engine e1(o), e2(o);
  e2.LooksRandom().NextU64();  // drawing looks does not move the game stream
  EXPECT_EQ(e1.GameRandom().Range(0, 1000000), e2.GameRandom().Range(0, 1000000));
}

TEST(DispatchQueueTest, DeliversAWorkerThreadsPostsInOrderOnTheDrainingThread) {
  DispatchQueue queue;
  std::vector<int> got;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    // i is captured by value because the task runs after the loop has ended.
    for (int i = 0; i < 1000; ++i) queue.Post([&, i] {
      got.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
  });
  // Joined before the drain, so all 1000 tasks are queued and the vectors are touched by this
  // thread alone, without a lock.
  worker.join();
  EXPECT_EQ(queue.Drain(), 1000u);
  ASSERT_EQ(got.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(got[i], i);
  for (auto id : threads) ASSERT_EQ(id, std::this_thread::get_id());
}

TEST(DispatchQueueTest, TasksPostedWhileDrainingWaitForTheNextFrame) {
  Harness harness;
  Engine& engine = harness.GetEngine();
  int runs = 0;
  // Captures itself by reference, so it must outlive the queue's use of it. It posts itself again
  // on every run; a drain that also took new tasks would never end.
  std::function<void()> again = [&] {
    ++runs;
    engine.Dispatch().Post(again);
  };
  engine.Dispatch().Post(again);
  harness.Frames(3);
  EXPECT_EQ(runs, 3);
}

struct Record {
  int coins = 10;
  std::string name = "Player";
  std::vector<std::string> cards;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Record, coins, name, cards)

TEST(JsonTest, PlainRecordsRoundTripAndBadTextGivesNothing) {
  Record r{250, "Ana", {"r5", "**"}};
  auto back = FromJson<Record>(ToJson(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->coins, 250);
  EXPECT_EQ(back->cards, r.cards);

  auto partial = FromJson<Record>(R"({"name":"Bo"})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->coins, 10);  // missing fields keep their defaults
  EXPECT_EQ(partial->name, "Bo");

  // Three kinds of bad input: broken syntax, a field of the wrong type, and valid JSON that is not
  // an object.
  EXPECT_FALSE(FromJson<Record>("{not json"));
  EXPECT_FALSE(FromJson<Record>(R"({"coins":"many"})"));
  EXPECT_FALSE(FromJson<Record>("[]"));
  Record keep;
  EXPECT_FALSE(FromJsonOverwrite("garbage", keep));
  EXPECT_EQ(keep.name, "Player");
}

TEST(HarnessTest, AdvanceLandsExactlyOnTheRequestedTime) {
  Harness harness;
  harness.Advance(1.0);
  harness.Advance(0.005);  // shorter than one frame
  EXPECT_NEAR(harness.GetEngine().Time().time, 1.005, 1e-9);
  // One second takes 60 frames and the 5 ms a single short one, which makes 61.
  EXPECT_EQ(harness.GetEngine().Time().frameCount, 61u);
}

TEST(WallClockTest, FakeClockIsInjectable) {
  Harness harness;
  auto fake = std::make_shared<FakeWallClock>(std::chrono::system_clock::time_point(std::chrono::seconds(1000)));
  harness.GetEngine().SetWallClock(fake);
  fake->Advance(std::chrono::hours(25));
  // 1000 s plus 25 hours of 3600 s gives 91000.
  EXPECT_EQ(harness.GetEngine().Wall().NowUnixSeconds(), 1000 + 25 * 3600);
}

}  // namespace
}  // namespace ruvo::engine
