// The gallery drawn by the software renderer under SDL's dummy video driver, in English and German and
// with each layer of the message layer up. Checked by structure, not by golden pixels: the expected
// elements are on screen and not blank, and every visible text fits its box with the real fonts. The
// PNGs stay in the build tree (screenshots/) for people to look at.
#include "app/app_setup.h"
#include "app/gallery.h"
#include "cards/game.h"
#include "platform/canvas/canvas.h"
#include "screenshot_fixture.h"
#include "ui/dialog_box.h"
#include "ui/ui_localization.h"

namespace ruvo {
namespace {

using ZelkUiFramework::LanguageCode;

class GalleryScreenshot : public testing::ScreenshotTest {
 protected:
  virtual engine::Vec2 Size() const { return {1600, 900}; }
  void SetUp() override {
    StartScreen(int(Size().x), int(Size().y));
    if (HasFatalFailure()) return;
    engine::Engine& e = harness->GetEngine();
    app::AppOptions options;
    options.language = "en";
    app::LoadAssets(options);
    app::CreateServices(e, nullptr);
    app::RegisterScenes(e);
    ASSERT_TRUE(e.Scenes().LoadScene(app::kGalleryScene));
    harness->Advance(1.5);  // entry transitions and pop-ins are over
    controller = e.Scenes()
                     .ActiveScene()
                     ->Find("GalleryCanvas/GalleryController")
                     ->GetComponent<app::GalleryController>();
    ASSERT_NE(controller, nullptr);
  }
  void TearDown() override { StopScreen(); }

  // Every shown, non-empty label under `root` fits its box, and there are at least `atLeast`.
  void ExpectTextsFit(const engine::GameObject& root, const std::string& where, int atLeast = 10) {
    EXPECT_GE(ScreenshotTest::ExpectTextsFit(root, where), atLeast) << where;
  }

  void CheckGallery(const std::string& where) {
    for (const char* p :
         {"GalleryCanvas/SafeArea/MainMenuScreen/Title", "GalleryCanvas/SafeArea/MainMenuScreen/ButtonsPanel",
          "GalleryCanvas/SafeArea/MainMenuScreen/ButtonsPanel/OkButton",
          "GalleryCanvas/SafeArea/MainMenuScreen/ButtonsPanel/DisabledButton",
          "GalleryCanvas/SafeArea/MainMenuScreen/ControlsPanel/MusicToggle",
          "GalleryCanvas/SafeArea/MainMenuScreen/ControlsPanel/NameField",
          "GalleryCanvas/SafeArea/MainMenuScreen/ControlsPanel/RichText",
          "GalleryCanvas/SafeArea/MainMenuScreen/ControlsPanel/TimerRow/TimerRing",
          "GalleryCanvas/SafeArea/MainMenuScreen/ListPanel/ScrollView",
          "GalleryCanvas/SafeArea/MainMenuScreen/ListPanel/Cards/card_r7",
          "GalleryCanvas/SafeArea/MainMenuScreen/ActionBar/DialogButton",
          "GalleryCanvas/SafeArea/MainMenuScreen/ActionBar/WindowButton",
          "GalleryCanvas/SafeArea/MainMenuScreen/CoinsClip/ClipLayer0"})
      ExpectVisible(p);
    // The card art is drawn, not a flat placeholder: many colours.
    ExpectVisible("GalleryCanvas/SafeArea/MainMenuScreen/ListPanel/Cards/card_wild", 8);
    ExpectTextsFit(*Find("GalleryCanvas/SafeArea/MainMenuScreen"), where);
  }

  app::GalleryController* controller = nullptr;
};

TEST_F(GalleryScreenshot, EnglishAndGermanPagesShowEveryWidgetWithTextsInTheirBoxes) {
  Shoot("gallery_en");
  CheckGallery("en");
  EXPECT_EQ(Find("GalleryCanvas/SafeArea/MainMenuScreen/ActionBar/LanguageButton/Text")
                ->GetComponent<canvas::Text>()
                ->GetText(),
            "Language");

  ZelkUiFramework::UILocalization::SetLanguage(LanguageCode::de);
  harness->Advance(0.2);
  Shoot("gallery_de");
  CheckGallery("de");
  EXPECT_EQ(Find("GalleryCanvas/SafeArea/MainMenuScreen/ActionBar/LanguageButton/Text")
                ->GetComponent<canvas::Text>()
                ->GetText(),
            "Sprache");
  ZelkUiFramework::UILocalization::SetLanguage(LanguageCode::en);
}

TEST_F(GalleryScreenshot, DialogLoadingScreenToastAndWindowAreDrawnOverThePage) {
  controller->ShowYesNoDialog();
  harness->Advance(0.8);
  Shoot("gallery_dialog");
  ExpectVisible("DialogBox/DialogLayer/DialogScreen/DialogPanel", 3);
  ExpectVisible("DialogBox/DialogLayer/DialogScreen/DialogPanel/YesButton");
  ExpectTextsFit(*Find("DialogBox/DialogLayer/DialogScreen"), "dialog", 4);

  DialogBox::ForceCloseDialogWithCancelCallback();
  controller->ShowLoading();
  controller->ShowToast();
  harness->Advance(0.8);
  Shoot("gallery_loading_toast");
  ExpectVisible("DialogBox/DialogLayer/LoadingScreen/LoadingWheel");
  ExpectVisible("DialogBox/DialogLayer/ToastScreen");
  ExpectTextsFit(*Find("DialogBox/DialogLayer/ToastScreen"), "toast", 1);

  harness->Advance(3.0);  // loading ends by itself, the toast fades
  controller->OpenWindow();
  harness->Advance(0.8);
  Shoot("gallery_window");
  ExpectVisible("GalleryCanvas/SafeArea/HowToPlayWindow", 3);
  ExpectTextsFit(*Find("GalleryCanvas/SafeArea/HowToPlayWindow"), "window", 3);
}

// Every screen at a few window shapes: the root scaler and the anchors keep the page on screen, its blocks
// apart and its texts inside their boxes.
class GallerySizes : public GalleryScreenshot, public ::testing::WithParamInterface<engine::Vec2> {
 protected:
  engine::Vec2 Size() const override { return GetParam(); }
};

TEST_P(GallerySizes, ThePageFitsWithoutOverlaps) {
  const auto size = GetParam();
  Shoot("gallery_" + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
  CheckGallery(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
  const char* blocks[] = {"Title", "ButtonsPanel", "ControlsPanel", "ListPanel", "ActionBar"};
  for (size_t i = 0; i < std::size(blocks); ++i)
    for (size_t j = i + 1; j < std::size(blocks); ++j) {
      const std::string base = "GalleryCanvas/SafeArea/MainMenuScreen/";
      const auto a = Find(base + blocks[i])->GetTransform().WorldRect();
      const auto b = Find(base + blocks[j])->GetTransform().WorldRect();
      EXPECT_FALSE(a.Overlaps(b)) << blocks[i] << " overlaps " << blocks[j];
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GallerySizes,
                         ::testing::Values(engine::Vec2{1280, 720}, engine::Vec2{1024, 768},
                                           engine::Vec2{1680, 1050}, engine::Vec2{2160, 1080}));

}  // namespace
}  // namespace ruvo
