/*
 * Checks how a transform's local values turn into world values and back, for plain objects and for
 * rect transforms placed by anchors. The fixture owns a harness and its engine, and tests build
 * small object trees there. Expected numbers are worked out by hand, and ExpectNear compares
 * vectors within 0.001 because rotation and scaling leave rounding errors. RectTransformTest runs
 * one test body over the rows of an AnchorCase table.
 */
#include <gtest/gtest.h>

#include "platform/engine/harness.h"

namespace ruvo::engine {
namespace {

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

class TransformTest : public ::testing::Test {
 protected:
  // The harness must stay declared before the engine reference, because members are initialised in
  // declaration order and the reference is taken from it.
  Harness harness;
  Engine& engine = harness.GetEngine();
};

TEST_F(TransformTest, ComposesPositionRotationAndScaleThroughParents) {
  GameObject* parent = engine.CreateObject("parent");
  parent->GetTransform().SetLocalPosition({100, 50, 1});
  parent->GetTransform().SetLocalEulerAngles({0, 0, 90});
  parent->GetTransform().SetLocalScale({2, 2, 1});
  GameObject* child = parent->CreateChild("child");
  child->GetTransform().SetLocalPosition({10, 0, 2});
  // (10, 0) scaled by 2 is (20, 0), rotated by 90° is (0, 20), moved to (100, 70).
  ExpectNear(child->GetTransform().Position(), {100, 70, 3});
  EXPECT_NEAR(child->GetTransform().WorldRotationZ(), 90, 1e-4);
  ExpectNear(child->GetTransform().LossyScale(), {2, 2, 1});

  // Placing the child on its parent's world position must undo the parent's move, rotation and
  // scale, which leaves a local position of zero.
  child->GetTransform().SetPosition({100, 50, 1});
  ExpectNear(child->GetTransform().LocalPosition(), {0, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPositionOrTheLocalOne) {
  GameObject* a = engine.CreateObject("a");
  a->GetTransform().SetLocalPosition({10, 10, 0});
  GameObject* b = engine.CreateObject("b");
  b->GetTransform().SetLocalPosition({-5, 0, 0});
  b->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  GameObject* item = a->CreateChild("item");
  item->GetTransform().SetLocalPosition({1, 2, 0});

  // The world position (11, 12) must survive, so the local one becomes ((11 + 5) / 0.5, 12 / 0.5)
  // = (32, 24), and the local scale has to double to cancel b's 0.5.
  item->SetParent(b, /*worldPositionStays=*/true);
  ExpectNear(item->GetTransform().Position(), {11, 12, 0});
  ExpectNear(item->GetTransform().LossyScale(), {1, 1, 1});

  // Here the local (32, 24) left by the previous step is kept, and the item jumps to (10 + 32, 10
  // + 24) = (42, 34) in the world.
  item->SetParent(a, /*worldPositionStays=*/false);
  ExpectNear(item->GetTransform().LocalPosition(), {32, 24, 0});
  ExpectNear(item->GetTransform().Position(), {42, 34, 0});
}

struct AnchorCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vec3 expectedLocal;  // relative to the parent's pivot (the parent is 400×200, pivot in the middle)
  Vec2 expectedSize;
};

class RectTransformTest : public TransformTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(RectTransformTest, PlacesThePivotFromAnchorsAndAnchoredPosition) {
  const AnchorCase& c = GetParam();
  GameObject* canvas = engine.CreateObject("canvas");
  canvas->GetTransform().MakeRect();
  canvas->GetTransform().SetSizeDelta({400, 200});
  GameObject* item = canvas->CreateChild("item");
  Transform& t = item->GetTransform();
  // The item never calls MakeRect() itself: a child created under a rect has to be one already.
  ASSERT_TRUE(t.IsRect());
  t.SetAnchors(c.anchorMin, c.anchorMax);
  t.SetPivot(c.pivot);
  t.SetAnchoredPosition(c.anchoredPosition);
  t.SetSizeDelta(c.sizeDelta);
  // The parent spans (-200, -100) to (200, 100) around its pivot. With both anchors at the bottom
  // left and an anchored position of (5, 5), the item's pivot lands on (-195, -95). Where the
  // anchors are apart, sizeDelta is added to the distance between them: in "stretch" the size is
  // 400 - 20 by 200 - 20.
  ExpectNear(t.LocalPosition(), c.expectedLocal);
  EXPECT_NEAR(t.Size().x, c.expectedSize.x, 1e-3);
  EXPECT_NEAR(t.Size().y, c.expectedSize.y, 1e-3);

  // Setting the local position back gives the same anchored position.
  t.SetLocalPosition(c.expectedLocal);
  EXPECT_NEAR(t.AnchoredPosition().x, c.anchoredPosition.x, 1e-3);
  EXPECT_NEAR(t.AnchoredPosition().y, c.anchoredPosition.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, RectTransformTest,
    ::testing::Values(
        AnchorCase{"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 30}, {10, 20, 0}, {50, 30}},
        AnchorCase{"bottomLeft", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 30}, {-195, -95, 0}, {50, 30}},
        AnchorCase{"topRightPivot", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {190, 90, 0}, {50, 30}},
        AnchorCase{"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {0, 0, 0}, {380, 180}},
        AnchorCase{"stretchX", {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0, 0}, {0, 40}, {-200, 0, 0}, {400, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, WorldRectFollowsScaleAndPosition) {
  GameObject* canvas = engine.CreateObject("canvas");
  canvas->GetTransform().MakeRect();
  canvas->GetTransform().SetSizeDelta({1280, 720});
  canvas->GetTransform().SetLocalPosition({640, 360, 0});
  GameObject* button = canvas->CreateChild("button");
  button->GetTransform().SetSizeDelta({100, 40});
  button->GetTransform().SetLocalScale({2, 1, 1});
  const Rect r = button->GetTransform().WorldRect();
  // The button is centred on (640, 360) and its scaled size is 200 × 40, so the corner is (640 -
  // 100, 360 - 20).
  EXPECT_NEAR(r.x, 540, 1e-3);
  EXPECT_NEAR(r.y, 340, 1e-3);
  EXPECT_NEAR(r.width, 200, 1e-3);
  EXPECT_NEAR(r.height, 40, 1e-3);
}

}  // namespace
}  // namespace ruvo::engine
