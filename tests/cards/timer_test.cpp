/*
 * Runs the Timer component on a simulated engine and checks that 20 seconds end in one timeout
 * that carries the timer's seat. The fixture installs a fake wall clock, attaches the timer to an
 * object and collects in seats_ what the static onTimeOut event sends. Running time is moved
 * through the harness, time in the background through wall_.
 */
#include "cards/timer.h"

#include <gtest/gtest.h>

#include "platform/engine/harness.h"

namespace ruvo {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wall_ = std::make_shared<engine::FakeWallClock>(
        std::chrono::system_clock::time_point(std::chrono::hours(1000)));
    harness_.GetEngine().SetWallClock(wall_);
    timer_ = harness_.GetEngine().CreateObject("timer")->AddComponent<Timer>();
    timer_->mId = 2;
    sub_ = Timer::onTimeOut.Subscribe([this](int seat) { seats_.push_back(seat); });
  }
  engine::Harness harness_;
  std::shared_ptr<engine::FakeWallClock> wall_;
  Timer* timer_ = nullptr;
  std::vector<int> seats_;
  // Declared after seats_, so it is destroyed before the vector its handler writes to.
  engine::Subscription sub_;
};

TEST_F(TimerTest, TimesOutOnceWithItsSeat) {
  harness_.Frames(1);
  timer_->startTimer();
  EXPECT_FLOAT_EQ(Timer::getRemainingTime(), 20.0f);
  harness_.Advance(19.9);
  EXPECT_TRUE(seats_.empty());
  // 19.9 + 0.2 = 20.1 seconds, just past the limit.
  harness_.Advance(0.2);
  EXPECT_EQ(seats_, std::vector<int>{2});
  EXPECT_TRUE(timer_->isTimeout());
  EXPECT_TRUE(timer_->timerImage.visible);
  harness_.Advance(30);
  EXPECT_EQ(seats_.size(), 1u);
  timer_->startTimer();  // a timed-out timer restarts from 0
  EXPECT_FLOAT_EQ(timer_->onlineTimer, 0);
  harness_.Advance(20.1);
  EXPECT_EQ(seats_.size(), 2u);
}

TEST_F(TimerTest, TimeInTheBackgroundCounts) {
  harness_.Frames(1);
  timer_->startTimer();
  harness_.Advance(5);
  harness_.GetEngine().SetApplicationPaused(true);
  wall_->Advance(std::chrono::seconds(30));
  harness_.GetEngine().SetApplicationPaused(false);
  // Resuming alone reports nothing; the next frame adds the 30 seconds to the 5 already run and
  // passes 20.
  EXPECT_TRUE(seats_.empty());
  harness_.Frames(1);
  EXPECT_EQ(seats_, std::vector<int>{2});
}

TEST_F(TimerTest, StopClearsEverything) {
  harness_.Frames(1);
  timer_->startTimer();
  harness_.Advance(3);
  timer_->stopTimer();
  EXPECT_FALSE(timer_->coolingDown);
  EXPECT_FALSE(timer_->timerImage.visible);
  // The full 20 seconds are back, not the 17 that were left.
  EXPECT_FLOAT_EQ(Timer::getRemainingTime(), 20.0f);
}

}  // namespace
}  // namespace ruvo
