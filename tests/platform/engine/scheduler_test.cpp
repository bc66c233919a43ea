/*
 * Schedules calls on a component and checks the frame in which they fire. Invoke and
 * InvokeRepeating file a call under a name, which IsInvoking and CancelInvoke use to find it
 * again. Time moves in steps of 0.125 s, so a call whose time lies between two frames visibly
 * waits for the later one. Calls belong to their component and die with it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/harness.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;

class SchedulerTest : public ::testing::Test {
 protected:
  // Options() is static because it runs before the fixture's members exist.
  SchedulerTest() : harness(Options()) {}
  static EngineOptions Options() {
    EngineOptions o;
    o.virtualStep = 0.125;  // coarse frames (exact in binary) make "the first frame at or after" visible
    return o;
  }
  Harness harness;
  Engine& engine = harness.GetEngine();
  Component* owner = engine.CreateObject("owner")->AddComponent<Component>();
};

TEST_F(SchedulerTest, InvokeFiresOnceOnTheFirstFrameAtOrAfterItsTime) {
  std::vector<double> firedAt;
  owner->Invoke("tick", 0.3, [&] { firedAt.push_back(engine.Time().time); });
  EXPECT_TRUE(owner->IsInvoking("tick"));
  harness.Frames(2);  // t = 0.25
  EXPECT_TRUE(firedAt.empty());
  harness.Frames(1);  // t = 0.375
  ASSERT_EQ(firedAt.size(), 1u);
  // Frames fall at 0.125, 0.25 and 0.375, and the last is the first not before 0.3. Exact
  // comparison works because multiples of 0.125 add up without rounding.
  EXPECT_EQ(firedAt[0], 0.375);
  harness.Frames(10);
  EXPECT_EQ(firedAt.size(), 1u);
  EXPECT_FALSE(owner->IsInvoking("tick"));
}

TEST_F(SchedulerTest, CalledExactlyAtItsTimeFiresInThatFrame) {
  int fired = 0;
  owner->Invoke("exact", 0.25, [&] { ++fired; });
  // Two full steps end exactly at 0.25, so "at its time" must count as due.
  harness.Advance(0.25);
  EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, CancelByNameLeavesOtherNamesAlone) {
  std::vector<std::string> fired;
  owner->Invoke("a", 0.1, [&] { fired.push_back("a"); });
  owner->Invoke("b", 0.1, [&] { fired.push_back("b"); });
  owner->CancelInvoke("a");
  EXPECT_FALSE(owner->IsInvoking("a"));
  EXPECT_TRUE(owner->IsInvoking("b"));
  harness.Advance(1);
  EXPECT_THAT(fired, ElementsAre("b"));

  owner->Invoke("c", 0.1, [&] { fired.push_back("c"); });
  // Without a name it cancels all of the component's calls.
  owner->CancelInvoke();
  EXPECT_FALSE(owner->IsInvoking());
  harness.Advance(1);
  EXPECT_THAT(fired, ElementsAre("b"));
}

TEST_F(SchedulerTest, DueCallsFireInTimeOrderThenSchedulingOrder) {
  std::vector<std::string> fired;
  owner->Invoke("late", 0.05, [&] { fired.push_back("late"); });
  owner->Invoke("early", 0.01, [&] { fired.push_back("early"); });
  owner->Invoke("late2", 0.05, [&] { fired.push_back("late2"); });
  // One frame reaches 0.125, so all three are due together. The order comes from their times, and
  // from the order of scheduling where both are 0.05.
  harness.Frames(1);
  EXPECT_THAT(fired, ElementsAre("early", "late", "late2"));
}

TEST_F(SchedulerTest, RepeatingCallKeepsItsRateWithoutDrift) {
  std::vector<double> firedAt;
  owner->InvokeRepeating("beat", 0.25, 0.375, [&] { firedAt.push_back(engine.Time().time); });
  harness.Advance(1.4);
  // Due times are 0.25 plus multiples of 0.375. The next would be 1.75, past the 1.4 reached here,
  // and it is cancelled before the clock gets there.
  EXPECT_EQ(firedAt, (std::vector<double>{0.25, 0.625, 1.0, 1.375}));
  owner->CancelInvoke("beat");
  harness.Advance(1);
  EXPECT_EQ(firedAt.size(), 4u);
}

TEST_F(SchedulerTest, RegisteredMethodsCanBeScheduledByNameAlone) {
  int calls = 0;
  // Stores the function under the name, so Invoke can later be given the name alone.
  owner->RegisterMethod("checkTurn", [&] { ++calls; });
  owner->Invoke("checkTurn", 0.1);
  owner->Invoke("unknownMethod", 0.1);  // logged and ignored
  harness.Advance(0.5);
  EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, CallsAndDelayedCallbacksDieWithTheirComponent) {
  int invoked = 0, delayed = 0;
  owner->Invoke("x", 0.5, [&] { ++invoked; });
  owner->InvokeDelayed([&] { ++delayed; }, 0.5);
  // Stops at 0.2, before either is due, so both are still pending when the component is destroyed.
  harness.Advance(0.2);
  Destroy(owner);
  harness.Advance(1);
  EXPECT_EQ(invoked, 0);
  EXPECT_EQ(delayed, 0);
  EXPECT_EQ(engine.GetScheduler().CallCount(), 0u);
  EXPECT_EQ(engine.GetScheduler().RoutineCount(), 0u);
}

TEST_F(SchedulerTest, ACallScheduledByACallWaitsForALaterFrame) {
  int second = 0;
  // The inner call has no delay and is due at once, yet it must wait: otherwise calls that
  // reschedule themselves with zero delay could keep one frame from ending.
  owner->Invoke("first", 0, [&] { owner->Invoke("second", 0, [&] { ++second; }); });
  harness.Frames(1);
  EXPECT_EQ(second, 0);
  harness.Frames(1);
  EXPECT_EQ(second, 1);
}

TEST_F(SchedulerTest, TimeScaleStretchesScheduledCalls) {
  int fired = 0;
  engine.SetTimeScale(0.5);
  owner->Invoke("slow", 0.5, [&] { ++fired; });
  // Advance counts unscaled time: 0.875 s at half speed is 0.4375 s for the scheduler, short of
  // 0.5. The last 0.125 s brings it to exactly 0.5.
  harness.Advance(0.875);
  EXPECT_EQ(fired, 0);
  harness.Advance(0.125);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace ruvo::engine
