// What every screenshot test shares: the software renderer under SDL's dummy video driver on a harness
// with the virtual clock, PNGs kept in the build tree (screenshots/) for people to look at, and checks
// by structure rather than by golden pixels.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/canvas/text.h"
#include "platform/engine/harness.h"
#include "platform/sdl/offscreen.h"

namespace ruvo::testing {

class ScreenshotTest : public ::testing::Test {
 protected:
  // The drawing target, the engine and pointer events; call first in SetUp.
  void StartScreen(int width, int height) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    target = std::make_unique<sdl::OffscreenTarget>(width, height);
    ASSERT_TRUE(target->Ok());
    ASSERT_TRUE(target->Fonts().Ok()) << "DejaVu fonts are needed (fonts-dejavu-core)";
    harness = std::make_unique<engine::Harness>();
    engine::Engine& e = harness->GetEngine();
    e.MakeCurrent();
    target->Attach(e);
    events = std::make_unique<canvas::EventSystem>(e);
  }
  void StopScreen() {
    if (harness && target) target->Detach(harness->GetEngine());
    events.reset();
    harness.reset();
    target.reset();
    SDL_Quit();
  }

  // Draws the frame and keeps it as screenshots/<name>.png; returns the path.
  std::string Shoot(const std::string& name) {
    target->Draw(harness->GetEngine());
    const auto dir = std::filesystem::path(RUVO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const auto path = (dir / (name + ".png")).string();
    EXPECT_TRUE(target->SavePng(path)) << SDL_GetError();
    return path;
  }

  engine::GameObject* Find(const std::string& path) {
    for (auto* scene : harness->GetEngine().Scenes().LoadedScenes())
      if (auto* o = scene->Find(path)) return o;
    return harness->GetEngine().Scenes().PersistentScene().Find(path);
  }

  // Distinct colours inside the object's rectangle on screen, sampled on a 19 x 19 grid.
  size_t ColoursIn(const engine::GameObject& o) {
    const engine::Rect r = o.GetTransform().WorldRect();
    const float h = canvas::Screen::Get().height;
    std::set<uint32_t> colours;
    for (int gy = 1; gy < 20; ++gy)
      for (int gx = 1; gx < 20; ++gx) {
        const int x = int(r.x + r.width * gx / 20), y = int(h - (r.y + r.height * gy / 20));
        const SDL_Color c = target->Pixel(x, y);
        colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
      }
    return colours.size();
  }

  // Drawn now: shown, inside the window, not a flat patch.
  void ExpectVisible(const std::string& path, size_t minColours = 2) {
    auto* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    EXPECT_TRUE(o->ActiveInHierarchy()) << path;
    target->Draw(harness->GetEngine());
    const engine::Rect r = o->GetTransform().WorldRect();
    const auto& s = canvas::Screen::Get();
    EXPECT_GE(r.x, -1) << path;
    EXPECT_GE(r.y, -1) << path;
    EXPECT_LE(r.x + r.width, s.width + 1) << path;
    EXPECT_LE(r.y + r.height, s.height + 1) << path;
    EXPECT_GT(r.width, 4) << path;
    EXPECT_GE(ColoursIn(*o), minColours) << path << " looks blank";
  }

  // Every shown, non-empty text under `root` fits its box; returns how many were checked.
  int ExpectTextsFit(const engine::GameObject& root, const std::string& where) {
    int checked = 0;
    for (auto* t : root.GetComponentsInChildren<canvas::Text>()) {
      if (!t->GetGameObject().ActiveInHierarchy() || canvas::PlainText(t->GetText()).empty()) continue;
      ++checked;
      EXPECT_TRUE(t->Fits()) << where << ": \"" << t->GetText() << "\" overflows "
                             << t->GetGameObject().Name() << " (" << t->ContentRect().width << " x "
                             << t->ContentRect().height << ", needs " << t->Layout().width << " x "
                             << t->Layout().height << ")";
    }
    return checked;
  }

  std::unique_ptr<sdl::OffscreenTarget> target;
  std::unique_ptr<engine::Harness> harness;
  std::unique_ptr<canvas::EventSystem> events;
};

}  // namespace ruvo::testing
