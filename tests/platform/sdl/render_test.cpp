// The renderer on an offscreen software target under SDL's dummy video driver: colours and tints,
// opacity groups, clipping, radial fill, draw order, and text measured with the real fonts.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/screen.h"
#include "platform/engine/harness.h"
#include "platform/sdl/offscreen.h"

namespace ruvo::sdl {
namespace {

// Each test gets a fresh target with a 400 × 200 point canvas on it. The harness is declared
// before the target, so it is also destroyed after it.
class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the driver name during initialisation, so the variable must be set before
    // SDL_Init.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    target = std::make_unique<OffscreenTarget>(400, 200, 2);  // a HiDPI target: 2 pixels per point
    ASSERT_TRUE(target->Ok());
    target->Attach(harness.GetEngine());
    target->ObjectRenderer().clearColor = {0, 0, 0, 1};
    root = harness.GetEngine().CreateObject("Canvas");
    root->GetTransform().MakeRect();
    root->AddComponent<canvas::Canvas>()->referenceResolution = {400, 200};
  }
  void TearDown() override {
    // The order matters: the engine lets go of the target first, the target then frees its SDL
    // resources, and only after that may SDL shut down.
    target->Detach(harness.GetEngine());
    target.reset();
    SDL_Quit();
  }
  // Pixel at a point in world space (points, origin bottom-left).
  SDL_Color At(float x, float y) { return target->Pixel(int(x * 2), int((200 - y) * 2)); }
  // The position is the box's bottom-left corner, counted from the parent's bottom-left corner.
  engine::GameObject* Box(engine::GameObject& parent, const char* name, engine::Vec2 pos, engine::Vec2 size,
                          engine::Color c) {
    auto* o = canvas::AddRect(parent, name, {0, 0}, pos, size);
    canvas::AddImage(*o, c);
    return o;
  }
  engine::Harness harness;
  std::unique_ptr<OffscreenTarget> target;
  engine::GameObject* root = nullptr;
};

TEST_F(Render, LaterSiblingsDrawOverEarlierOnesAndGroupsFade) {
  Box(*root, "Red", {10, 10}, {100, 100}, {1, 0, 0, 1});
  auto* blue = Box(*root, "Blue", {60, 10}, {100, 100}, {0, 0, 1, 1});
  target->Draw(harness.GetEngine());
  // Red covers x from 10 to 110 and Blue from 60 to 160, so x = 30 shows Red alone and x = 80 lies
  // where they overlap. At(30, 50) reads pixel (60, 300), since y is flipped and both axes are
  // doubled.
  EXPECT_EQ(At(30, 50).r, 255);
  EXPECT_EQ(At(80, 50).b, 255);
  EXPECT_EQ(At(80, 50).r, 0);
  blue->AddComponent<canvas::CanvasGroup>()->alpha = 0.5f;
  target->Draw(harness.GetEngine());
  // Half of Blue over opaque Red gives about 127.5 in both channels, and the tolerance absorbs
  // rounding.
  EXPECT_NEAR(At(80, 50).r, 128, 3);
  EXPECT_NEAR(At(80, 50).b, 128, 3);
}

// Frames nobody asked for are drawn only when something on screen differs from the last drawn frame;
// every kind of change a quiet frame can bring is drawn.
TEST_F(Render, UnaskedFramesAreDrawnOnlyWhenTheScreenChanged) {
  auto* box = Box(*root, "Box", {10, 10}, {100, 100}, {1, 0, 0, 1});
  auto* label = canvas::AddRect(*root, "Label", {0, 0}, {200, 10}, {150, 60});
  auto* text = canvas::AddText(*label, "12", 20);
  auto& renderer = target->ObjectRenderer();
  auto& e = harness.GetEngine();
  // This first frame is the reference that later ones are compared with, so it is drawn before the
  // mode is switched on.
  renderer.Render(e);
  renderer.SetDrawOnlyIfChanged(true);
  const auto drawn = renderer.DrawnFrames();
  renderer.Render(e);
  renderer.Render(e);
  EXPECT_EQ(renderer.DrawnFrames(), drawn) << "nothing changed";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  auto* image = box->GetComponent<canvas::Image>();
  // The changes pile up on one scene and run in this order, so each must differ from what the
  // previous ones left on screen.
  const std::vector<Change> changes = {
      {"text", [&] { text->SetText("11"); }},
      {"colour",
       [&] {
         image->color = {0, 1, 0, 1};
       }},
      {"fill", [&] { image->SetFillAmount(0.5f); }},
      {"move",
       [&] {
         box->GetTransform().SetAnchoredPosition({20, 10});
       }},
      {"turn",
       [&] {
         box->GetTransform().SetLocalEulerAngles({0, 0, 10});
       }},
      {"hide", [&] { label->SetActive(false); }},
      {"fade", [&] { box->AddComponent<canvas::CanvasGroup>()->alpha = 0.5f; }},
      {"new element",
       [&] {
         Box(*root, "Other", {300, 10}, {20, 20}, {0, 0, 1, 1});
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const auto before = renderer.DrawnFrames();
    change.apply();
    renderer.Render(e);
    EXPECT_EQ(renderer.DrawnFrames(), before + 1);
    // The second render has nothing new to show. It proves that the drawn change became the new
    // reference.
    renderer.Render(e);
    EXPECT_EQ(renderer.DrawnFrames(), before + 1) << "drawn once per change";
  }
  renderer.SetDrawOnlyIfChanged(false);
  renderer.Render(e);
  // The eight changes account for eight frames, and the last one is drawn although the scene
  // stayed the same.
  EXPECT_EQ(renderer.DrawnFrames(), drawn + changes.size() + 1) << "asked-for frames are always drawn";
}

TEST_F(Render, MasksClipTheirChildren) {
  auto* mask = canvas::AddRect(*root, "Mask", {0, 0}, {100, 50}, {100, 100});
  mask->AddComponent<canvas::RectMask>();
  // The child starts 50 points left of the mask and spans x from 50 to 350, while the mask spans
  // 100 to 200. The points at 60 and 250 are thus inside the child but outside the mask.
  Box(*mask, "Wide", {-50, 0}, {300, 100}, {0, 1, 0, 1});
  target->Draw(harness.GetEngine());
  EXPECT_EQ(At(150, 100).g, 255);
  EXPECT_EQ(At(60, 100).g, 0) << "clipped on the left";
  EXPECT_EQ(At(250, 100).g, 0) << "clipped on the right";
}

TEST_F(Render, RadialFillCoversItsShareClockwiseFromTheTop) {
  auto* o = Box(*root, "Ring", {100, 0}, {200, 200}, {1, 1, 1, 1});
  auto* img = o->GetComponent<canvas::Image>();
  img->type = canvas::Image::Type::Filled;
  img->fillAmount = 0.5f;
  target->Draw(harness.GetEngine());
  // The ring's centre is at (200, 100), so the two sampled points lie 50 points to either side of
  // it.
  EXPECT_EQ(At(250, 100).r, 255) << "right half filled";
  EXPECT_EQ(At(150, 100).r, 0) << "left half empty";
}

TEST_F(Render, TextIsDrawnInsideItsBoxWithTheRealFonts) {
  ASSERT_TRUE(target->Fonts().Ok());
  auto* o = canvas::AddRect(*root, "Label", {0, 0}, {20, 20}, {360, 160});
  auto* t = canvas::AddText(*o, "<size=40>Ruvo</size> text that wraps onto a second line", 24, {1, 1, 1, 1});
  EXPECT_TRUE(t->Fits());
  EXPECT_EQ(t->Layout().lines.size(), 2u);
  target->Draw(harness.GetEngine());
  int lit = 0, outside = 0;
  // The target is 800 × 400 pixels, and steps of two take one sample per point.
  for (int y = 0; y < 400; y += 2)
    for (int x = 0; x < 800; x += 2) {
      if (target->Pixel(x, y).r < 128) continue;
      // Reverses the conversion in At(), from pixels counted from the top to points counted from
      // the bottom.
      const float px = x / 2.f, py = 200 - y / 2.f;
      if (px >= 20 && px <= 380 && py >= 20 && py <= 180)
        ++lit;
      else
        ++outside;
    }
  EXPECT_GT(lit, 200);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(target->ObjectRenderer().Stats().runs, 0u);
}

}  // namespace
}  // namespace ruvo::sdl
