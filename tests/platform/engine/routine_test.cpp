/*
 * Runs coroutines on a component and checks when they resume, what stops them and how they nest.
 * StartRoutine runs the body up to its first co_await, and later steps happen while the harness
 * advances frames. The bodies write to a shared log, some with the engine time, so order and
 * moment are compared together. A routine belongs to its component, and ends with it or when the
 * object goes inactive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/harness.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;

class RoutineTest : public ::testing::Test {
 protected:
  Harness harness;
  Engine& engine = harness.GetEngine();
  GameObject* object = engine.CreateObject("owner");
  Component* owner = object->AddComponent<Component>();
  std::vector<std::string> log;

  // Three decimals hide tiny rounding errors in the summed frame times, so the times can be
  // compared as text.
  void Mark(const std::string& what) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s@%.3f", what.c_str(), engine.Time().time);
    log.push_back(buf);
  }
};

TEST_F(RoutineTest, RunsToItsFirstAwaitAtOnceAndResumesAfterExactWaits) {
  // The captures live in the lambda object, not in the coroutine, so the lambda is kept in a
  // variable until the routine has ended.
  auto routine = [this]() -> Routine {
    Mark("begin");
    co_await Wait{0.5};
    Mark("half");
    co_await Wait{0.25};
    Mark("end");
  };
  RoutineHandle h = owner->StartRoutine(routine());
  EXPECT_THAT(log, ElementsAre("begin@0.000"));
  EXPECT_TRUE(h.Running());
  harness.Advance(0.5);
  harness.Advance(0.25);
  EXPECT_THAT(log, ElementsAre("begin@0.000", "half@0.500", "end@0.750"));
  EXPECT_FALSE(h.Running());
}

TEST_F(RoutineTest, NextFrameAndUntilResumeOnLaterFrames) {
  bool ready = false;
  auto routine = [&]() -> Routine {
    co_await NextFrame{};
    log.push_back("frame" + std::to_string(engine.Time().frameCount));
    co_await Until{[&] { return ready; }};
    log.push_back("ready" + std::to_string(engine.Time().frameCount));
  };
  owner->StartRoutine(routine());
  harness.Frames(3);
  // Set after frame 3, so the condition is first found true in frame 4.
  ready = true;
  harness.Frames(1);
  EXPECT_THAT(log, ElementsAre("frame1", "ready4"));
}

TEST_F(RoutineTest, StopsWithItsComponentAndWithItsObjectGoingInactive) {
  // The name is taken by value: the coroutine keeps its own copy after the caller's temporary is
  // gone.
  auto ticker = [&](std::string name) -> Routine {
    for (;;) {
      co_await Wait{0.1};
      log.push_back(name);
    }
  };
  owner->StartRoutine(ticker("a"));
  harness.Advance(0.1);
  EXPECT_THAT(log, ElementsAre("a"));
  object->SetActive(false);
  harness.Advance(1);
  EXPECT_THAT(log, ElementsAre("a"));
  // Starting on an inactive object gives a handle that is not running.
  EXPECT_FALSE(owner->StartRoutine(ticker("inactive")).Running());

  // Activating the object again does not revive "a": the log is unchanged a second later and no
  // routine is left.
  object->SetActive(true);
  Component* other = engine.CreateObject("other")->AddComponent<Component>();
  other->StartRoutine(ticker("b"));
  Destroy(other);
  harness.Advance(1);
  EXPECT_THAT(log, ElementsAre("a"));
  EXPECT_EQ(engine.GetScheduler().RoutineCount(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopItsRoutines) {
  auto routine = [&]() -> Routine {
    co_await Wait{0.2};
    log.push_back("done");
  };
  owner->StartRoutine(routine());
  owner->SetEnabled(false);
  harness.Advance(0.3);
  EXPECT_THAT(log, ElementsAre("done"));
}

TEST_F(RoutineTest, AwaitsANestedRoutineAndGoesOnInTheFrameItEnds) {
  auto inner = [this]() -> Routine {
    Mark("inner");
    co_await Wait{0.3};
    Mark("inner-end");
  };
  auto outer = [&]() -> Routine {
    Mark("outer");
    // The inner routine begins at once, and its end resumes the outer one at the same time, 0.300,
    // with no extra frame.
    co_await inner();
    Mark("outer-end");
  };
  owner->StartRoutine(outer());
  harness.Advance(0.3);
  EXPECT_THAT(log, ElementsAre("outer@0.000", "inner@0.000", "inner-end@0.300", "outer-end@0.300"));
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatRoutine) {
  auto ticker = [&](std::string name) -> Routine {
    for (;;) {
      co_await NextFrame{};
      log.push_back(name);
    }
  };
  RoutineHandle a = owner->StartRoutine(ticker("a"));
  // The handle is dropped and the routine goes on, so a handle is needed just to stop or query it.
  owner->StartRoutine(ticker("b"));
  harness.Frames(1);
  owner->StopRoutine(a);
  harness.Frames(1);
  // Both log in the first frame; after the stop, the second frame adds just "b".
  EXPECT_THAT(log, ElementsAre("a", "b", "b"));
  EXPECT_FALSE(a.Running());
}

}  // namespace
}  // namespace ruvo::engine
