// Every screen and window of the desktop title at wide, 4:3 and upright window sizes: no text overflows
// its box, nothing interactive leaves the screen or overlaps another, everything on the layer on top can
// be reached, and the page's pieces (logo, profile, menu, round buttons, version) keep apart.
#include <gmock/gmock.h>

#include "tests/frontend/title_fixture.h"

namespace ruvo::testing {
namespace {

struct Size {
  float width, height;
};

class TitleLayout : public TitleFixture, public ::testing::WithParamInterface<Size> {};

TEST_P(TitleLayout, EveryScreenAndWindowFitsWithoutOverlaps) {
  canvas::Screen::SetSize(GetParam().width, GetParam().height);
  MacTitleScene::onlinePlayAvailable = true;  // the online panels are part of the sweep
  auto& title = LoadTitle();

  struct Layer {
    const char* name;
    std::function<void()> open;
    std::string top;
  };
  const std::vector<Layer> layers = {
      {"title", [] {}, kTitleScreen},
      {"player count", [&] { title.showPlayerSelectionDialog(); }, kPlayerCountWindow},
      {"private room", [&] { title.showPrivateRoomDialog(); }, kPrivateRoomWindow},
      {"room code", [&] { title.showPrivateRoomJoinDialog(); }, kRoomCodeWindow},
      {"no network", [&] { title.showNoInternetDialog(); }, kNoInternetPanel},
      {"settings", [&] { title.showSettingsDialog(); }, kSettingsWindow},
      {"quit dialog", [&] { title.showQuitDialog(); }, "DialogBox/DialogLayer/DialogScreen/DialogPanel"},
  };
  {
    // The background is drawn for the window's own size: it covers without being stretched.
    auto* bg = FindObject(*engine, "TitleCanvas/Background")->GetComponent<canvas::Image>();
    ASSERT_TRUE(bg->sprite);
    EXPECT_EQ(bg->sprite->width, int(GetParam().width));
    EXPECT_EQ(bg->sprite->height, int(GetParam().height));
  }
  {
    SCOPED_TRACE("page pieces");
    std::vector<std::pair<std::string, engine::Rect>> pieces;
    for (const char* name :
         {"Logo", "ProfilePanel", "Menu", "SettingsButton", "MusicToggle", "SfxToggle", "Version"}) {
      auto* o = FindObject(*engine, std::string(kTitleScreen) + "/" + name);
      ASSERT_NE(o, nullptr) << name;
      pieces.push_back({name, o->GetTransform().WorldRect()});
    }
    const auto& screen = canvas::Screen::Get();
    for (size_t i = 0; i < pieces.size(); ++i) {
      const engine::Rect& a = pieces[i].second;
      EXPECT_TRUE(a.x >= -1 && a.y >= -1 && a.x + a.width <= screen.width + 1 &&
                  a.y + a.height <= screen.height + 1)
          << pieces[i].first << " leaves the screen";
      for (size_t j = i + 1; j < pieces.size(); ++j) {
        const engine::Rect& b = pieces[j].second;
        const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        EXPECT_FALSE(w > 1 && h > 1) << pieces[i].first << " covers " << pieces[j].first;
      }
    }
  }
  for (const Layer& layer : layers) {
    SCOPED_TRACE(layer.name);
    layer.open();
    harness.Advance(1.0);
    LayoutOptions options;
    options.topLayers = {layer.top};
    const auto problems = CheckLayout(*engine, options);
    EXPECT_THAT(problems, ::testing::IsEmpty()) << Describe(problems);
    // Close what was opened the way a player would.
    engine->GetInput().PressBack();
    harness.Advance(1.0);
    if (DialogBox::showingDialog()) DialogBox::ForceCloseDialogWithCancelCallback();
    if (title.IsAnyWindowOpen()) title.HideAllWindows(true);
    harness.Advance(0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, TitleLayout,
                         ::testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{1024, 768},
                                           Size{720, 1280}, Size{800, 600}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                           return std::to_string(int(i.param.width)) + "x" +
                                  std::to_string(int(i.param.height));
                         });

}  // namespace
}  // namespace ruvo::testing
