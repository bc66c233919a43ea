// Layout groups, content-size fitting, the canvas scaler and the clip player.
#include "platform/canvas/layout.h"

#include "canvas_fixture.h"
#include "platform/canvas/clip_player.h"

namespace ruvo::canvas {
namespace {

// Checks sizes and positions after a layout pass, and how the clip player moves through sequences
// over time. The layout tests build a small tree under root, set the group's fields and call
// Refresh on the canvas before they read any rectangle; the clip test advances the harness clock
// instead. World y grows upwards, so a rectangle's top edge is y + height and lower rows have
// smaller y.
TEST_F(CanvasFixture, TheScalerBlendsWidthAndHeightFitsOnALogScale) {
  canvasComponent->referenceResolution = {1920, 1080};
  Screen::SetSize(960, 540);
  // Both fits are one half here (960 / 1920 and 540 / 1080), so the match setting cannot affect
  // the result.
  EXPECT_NEAR(canvasComponent->ScaleFactor(), 0.5f, 1e-5);
  Screen::SetSize(1920, 540);  // twice the width fit, half the height fit: geometric middle
  canvasComponent->matchWidthOrHeight = 0.5f;
  // The square root of 1 * 0.5 is about 0.707; a plain average of the two fits would give 0.75.
  EXPECT_NEAR(canvasComponent->ScaleFactor(), std::sqrt(1.0f * 0.5f), 1e-5);
  canvasComponent->matchWidthOrHeight = 1;
  EXPECT_NEAR(canvasComponent->ScaleFactor(), 0.5f, 1e-5);
  canvasComponent->Refresh();
  // Size() is in canvas units, screen points divided by the scale: 540 / 0.5 = 1080. WorldRect
  // below stays in screen points, hence 1920 and not 3840.
  EXPECT_NEAR(root->GetTransform().Size().y, 1080, 1e-3);
  EXPECT_NEAR(root->GetTransform().WorldRect().width, 1920, 1e-3) << "world space is screen points";
}

TEST_F(CanvasFixture, AVerticalGroupStacksItsActiveChildrenFromTheTop) {
  auto* panel = AddRect(*root, "Panel", {0.5f, 0.5f}, {0, 0}, {300, 400});
  auto* v = panel->AddComponent<VerticalLayoutGroup>();
  v->padding = {10, 10, 20, 20};
  v->spacing = 5;
  v->childControlWidth = true;
  v->childForceExpandWidth = true;
  v->childControlHeight = false;
  auto* a = AddRect(*panel, "A", {0.5f, 0.5f}, {0, 0}, {50, 40});
  auto* hidden = AddRect(*panel, "Hidden", {0.5f, 0.5f}, {0, 0}, {50, 40});
  hidden->SetActive(false);
  auto* b = AddRect(*panel, "B", {0.5f, 0.5f}, {0, 0}, {50, 60});
  canvasComponent->Refresh();
  const engine::Rect pr = panel->GetTransform().WorldRect(), ar = a->GetTransform().WorldRect(),
                     br = b->GetTransform().WorldRect();
  // The panel's 300 less 10 of padding on the left and 10 on the right.
  EXPECT_FLOAT_EQ(ar.width, 280);
  EXPECT_FLOAT_EQ(ar.y + ar.height, pr.y + pr.height - 20);
  EXPECT_FLOAT_EQ(br.y + br.height, ar.y - 5) << "the inactive child takes no room";
  // Height is not controlled by the group, so the child keeps the 60 it was made with.
  EXPECT_FLOAT_EQ(br.height, 60);
}

TEST_F(CanvasFixture, AHorizontalGroupShareExtraWidthWhenForcedToExpand) {
  auto* bar = AddRect(*root, "Bar", {0.5f, 0.5f}, {0, 0}, {620, 100});
  auto* h = bar->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 20;
  h->childControlWidth = true;
  h->childForceExpandWidth = true;
  h->childControlHeight = false;
  for (int i = 0; i < 3; ++i)
    AddRect(*bar, "B" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {100, 80});
  canvasComponent->Refresh();
  // Two gaps of 20 leave 580 of the 620, and a third of that is 193.33, well above the 100 each
  // child was made with.
  for (const auto& c : bar->Children())
    EXPECT_FLOAT_EQ(c->GetTransform().Size().x, 193.33333f);
}

TEST_F(CanvasFixture, AGroupWithTooLittleRoomShrinksItsChildrenTowardsTheirMinimum) {
  auto* bar = AddRect(*root, "Bar", {0.5f, 0.5f}, {0, 0}, {300, 100});
  auto* h = bar->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 20;
  h->childControlWidth = true;
  h->childControlHeight = false;
  auto* a = AddRect(*bar, "A", {0.5f, 0.5f}, {0, 0}, {200, 80});
  auto* b = AddRect(*bar, "B", {0.5f, 0.5f}, {0, 0}, {200, 80});
  b->AddComponent<LayoutElement>()->minWidth = 180;
  // The children would like 200 + 20 + 200 = 420 but have 300. After the gap 280 is left to share,
  // and as B may not go below 180, A ends up with about 100 at most.
  canvasComponent->Refresh();
  const float wa = a->GetTransform().Size().x, wb = b->GetTransform().Size().x;
  EXPECT_NEAR(wa + wb + 20, 300, 0.01);
  EXPECT_GE(wb, 180);
  EXPECT_LT(wa, 200);
}

TEST_F(CanvasFixture, ATableLaysOutRowsAndAFitterGrowsToHoldThem) {
  // The grid starts only 10 high, so the height checked below can come only from the fitter.
  auto* grid = AddRect(*root, "Grid", {0, 1}, {0, 0}, {500, 10});
  auto* t = grid->AddComponent<TableLayoutGroup>();
  t->columnWidths = {100, 150};
  t->columnSpacing = 10;
  t->rowSpacing = 4;
  t->minimumRowHeight = 50;
  grid->AddComponent<ContentSizeFitter>()->fitHeight = true;
  for (int i = 0; i < 5; ++i)
    AddRect(*grid, "C" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {1, 1});
  canvasComponent->Refresh();
  EXPECT_EQ(t->RowCount(), 3u);
  // Five cells in two columns need three rows, the last one half empty: 3 * 50 plus two gaps of 4
  // is 158.
  EXPECT_FLOAT_EQ(grid->GetTransform().Size().y, 3 * 50 + 2 * 4);
  const auto& c = grid->Children();
  EXPECT_FLOAT_EQ(c[1]->GetTransform().Size().x, 150);
  // The second column starts after the first column's 100 and the gap of 10.
  EXPECT_FLOAT_EQ(c[1]->GetTransform().WorldRect().x - c[0]->GetTransform().WorldRect().x, 110);
  // Cell 2 opens the second row, one row height and one gap lower: 50 + 4.
  EXPECT_FLOAT_EQ(c[0]->GetTransform().WorldRect().y - c[2]->GetTransform().WorldRect().y, 54);
}

TEST_F(CanvasFixture, ClipPlayersRunNamedSequencesAndJumpToTheirEnds) {
  auto* o = AddRect(*root, "Clip", {0.5f, 0.5f}, {0, 0}, {10, 10});
  auto clip = std::make_shared<CodeClip>();
  // The function receives progress from 0 to 1 and writes it straight to the scale, so the scale
  // shows how far the sequence has come.
  clip->Add("Grow", 1.0f, false, [](engine::GameObject& g, float t) {
    g.GetTransform().SetLocalScale({t, t, 1});
  });
  clip->Add("Spin", 0.5f, true, [](engine::GameObject& g, float t) {
    g.GetTransform().SetLocalEulerAngles({0, 0, 360 * t});
  });
  auto* player = o->AddComponent<ClipPlayer>();
  player->clip = clip;
  std::vector<std::string> ended;
  auto sub = player->onSequenceEnd.Subscribe([&](const std::string& n) { ended.push_back(n); });
  EXPECT_FALSE(player->Play("Missing"));
  ASSERT_TRUE(player->Play("Grow"));
  harness.Advance(0.5);
  EXPECT_NEAR(o->GetTransform().LocalScale().x, 0.5f, 0.02f);
  // Now 1.1 seconds into a one-second sequence: progress stops at exactly 1, playback ends and the
  // end event fires once.
  harness.Advance(0.6);
  EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 1);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(ended, (std::vector<std::string>{"Grow"}));
  player->Play("Spin");
  // Two seconds cover four rounds of the half-second loop.
  harness.Advance(2);
  EXPECT_TRUE(player->IsPlaying()) << "a looping sequence keeps going";
  // Jumping by name switches from the running Spin to Grow and applies the pose at once, with no
  // frame in between. The jump without a name then goes to the end of that same sequence.
  player->JumpToFirstFrame("Grow");
  EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 0);
  player->JumpToLastFrame();
  EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 1);
}

}  // namespace
}  // namespace ruvo::canvas
