// Every screen and window of the desktop title at three window sizes: no text overflows its box, nothing
// interactive leaves the screen or overlaps another, and everything on the layer on top can be reached.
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
      {"quit dialog", [&] { title.showQuitDialog(); }, "DialogBox/DialogLayer/DialogScreen/DialogPanel"},
  };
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
                         ::testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{1024, 768}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                           return std::to_string(int(i.param.width)) + "x" +
                                  std::to_string(int(i.param.height));
                         });

}  // namespace
}  // namespace ruvo::testing
