/*
 * Drives tweens through virtual time and checks the values they deliver, their callbacks and their
 * lifetime. The fixture sets a frame step of 0.07 s, which makes frames miss the end times of the
 * tweens, so exact end values show that overshoot is clamped. The tests count callbacks in locals,
 * advance the harness and then compare. A separate test checks the easing curves on their own,
 * without an engine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/harness.h"

namespace ruvo::engine {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  // Options() is static, so it can be called here, before the fixture's members exist.
  TweenTest() : harness(Options()) {}
  static EngineOptions Options() {
    EngineOptions o;
    o.virtualStep = 0.07;  // deliberately not a divisor of the durations
    return o;
  }
  Harness harness;
  Engine& engine = harness.GetEngine();
  GameObject* object = engine.CreateObject("target");
  Component* owner = object->AddComponent<Component>();
};

TEST_F(TweenTest, EndsExactlyOnTheEndValueAndCompletesOnce) {
  // No tween here produces -1, so a value that is still -1 means the setter has not run.
  float value = -1;
  int starts = 0, completes = 0;
  tween::Float(*owner, 0, 10, 0.5f, [&](float v) { value = v; })
      .SetEase(Ease::CubicOut)
      .OnStart([&] { ++starts; })
      .OnComplete([&] { ++completes; });
  harness.Frames(2);
  EXPECT_GT(value, 0);
  EXPECT_LT(value, 10);
  // Frames fall at 0.49 and 0.56 s around the 0.5 s duration, so the exact 10 has to come from
  // clamping the last step.
  harness.Advance(1);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(engine.Tweens().Count(), 0u);
}

TEST_F(TweenTest, DelayPostponesTheStartCallback) {
  int starts = 0;
  float value = -1;
  tween::Float(*owner, 1, 2, 0.2f, [&](float v) { value = v; }).SetDelay(0.3f).OnStart([&] { ++starts; });
  // Four steps of 0.07 make 0.28 s, just short of the 0.3 s delay. During the delay neither the
  // start callback nor the setter may run.
  harness.Advance(0.28);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(value, -1);
  harness.Advance(0.1);
  EXPECT_EQ(starts, 1);
  harness.Advance(0.3);
  EXPECT_EQ(value, 2.0f);
}

TEST_F(TweenTest, PingPongGoesThereAndBackAndEndsWhereItBegan) {
  std::vector<float> values;
  int completes = 0;
  tween::Float(*owner, 0, 1, 0.5f, [&](float v) { values.push_back(v); })
      .SetLoops(LoopType::PingPong, 2)
      .OnComplete([&] { ++completes; });
  harness.Advance(1.5);
  // One loop is one leg, so two loops of 0.5 s go up and come back. No frame falls on 0.5 s, yet
  // the top value must still be delivered.
  const float peak = *std::max_element(values.begin(), values.end());
  EXPECT_EQ(peak, 1.0f);  // the turning point is hit exactly
  EXPECT_EQ(values.back(), 0.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, RepeatRestartsFromTheStartEachCycle) {
  std::vector<float> values;
  int completes = 0;
  tween::Float(*owner, 0, 1, 0.3f, [&](float v) { values.push_back(v); })
      .SetLoops(LoopType::Repeat, 3)
      .OnComplete([&] { ++completes; });
  harness.Advance(2);
  int restarts = 0;
  for (size_t i = 1; i < values.size(); ++i)
    if (values[i] < values[i - 1]) ++restarts;
  // A drop between neighbouring values marks a new cycle, and three cycles have two such seams.
  EXPECT_EQ(restarts, 2);
  EXPECT_EQ(values.back(), 1.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ForeverLoopNeverCompletesUntilKilled) {
  int completes = 0;
  TweenHandle h = tween::Float(*owner, 0, 1, 0.1f, [](float) {}).SetLoops(LoopType::PingPong, -1).OnComplete([&] {
    ++completes;
  });
  harness.Advance(5);
  EXPECT_TRUE(h.Active());
  EXPECT_EQ(completes, 0);
  // A loop count of -1 has no natural end, so killing with complete set is what fires the
  // completion callback here.
  h.Kill(/*complete=*/true);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(h.Active());
}

TEST_F(TweenTest, DiesSilentlyWithItsOwner) {
  int completes = 0, updates = 0;
  tween::LocalMove(*object, {100, 0, 0}, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completes; });
  harness.Advance(0.3);
  const int updatesBefore = updates;
  // The move is about a third done when its target goes. From then on neither updates nor
  // completion may be reported, and the tween must leave the engine's list.
  Destroy(object);
  harness.Advance(2);
  EXPECT_EQ(updates, updatesBefore);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(engine.Tweens().Count(), 0u);
}

TEST_F(TweenTest, MovesScalesRotatesFromTheCurrentValue) {
  object->GetTransform().SetLocalPosition({10, 10, 0});
  tween::LocalMove(*object, {20, 30, 0}, 0.4f).SetEase(Ease::QuadInOut);
  tween::Scale(*object, {2, 2, 1}, 0.4f);
  tween::RotateZ(*object, -180, 0.5f);
  Color color;
  tween::ColorTo(*object, Color{1, 0, 0, 1}, Color{0, 0, 1, 0}, 0.4f, [&](const Color& c) { color = c; });
  harness.Advance(1);
  EXPECT_EQ(object->GetTransform().LocalPosition(), Vec3(20, 30, 0));
  EXPECT_EQ(object->GetTransform().LocalScale(), Vec3(2, 2, 1));
  // The angle must read back as -180, not as the equivalent 180.
  EXPECT_EQ(object->GetTransform().LocalEulerAngles().z, -180.0f);
  EXPECT_EQ(color, (Color{0, 0, 1, 0}));
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // The loop walks the enum by number, so a curve placed after SmootherStepInOut would not be
  // covered.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::SmootherStepInOut); ++e) {
    SCOPED_TRACE(e);
    EXPECT_FLOAT_EQ(EvaluateEase(static_cast<Ease>(e), 0), 0);
    EXPECT_FLOAT_EQ(EvaluateEase(static_cast<Ease>(e), 1), 1);
  }
  EXPECT_NEAR(EvaluateEase(Ease::SmootherStepInOut, 0.5f), 0.5f, 1e-6);
  // CircIn is 1 - sqrt(1 - t²), about 0.134 at one half, and CircOut mirrors it at about 0.866.
  EXPECT_LT(EvaluateEase(Ease::CircIn, 0.5f), 0.5f);
  EXPECT_GT(EvaluateEase(Ease::CircOut, 0.5f), 0.5f);
  EXPECT_NEAR(EvaluateEase(Ease::QuadIn, 0.5f), 0.25f, 1e-6);
}

}  // namespace
}  // namespace ruvo::engine
