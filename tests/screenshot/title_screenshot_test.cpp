// The desktop title drawn by the software renderer under SDL's dummy video driver, in English and
// German, on its page and with the player-count window and the quit dialog up. Checked by structure:
// the expected elements are on screen and not blank, the texts are the language's, every text fits its
// box with the real fonts, and nothing interactive overlaps. The PNGs stay in the build tree
// (screenshots/title_*.png) for people to look at.
#include <gmock/gmock.h>

#include "app/app_setup.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "frontend/mac_title_scene.h"
#include "screenshot_fixture.h"
#include "support/layout_sweep.h"
#include "ui/dialog_box.h"
#include "ui/ui_hooks.h"
#include "ui/ui_localization.h"

namespace ruvo {
namespace {

using testing::CheckLayout;
using testing::Describe;
using testing::FindObject;
using ZelkUiFramework::LanguageCode;

// A const char* and a literal cannot be joined with +, so the tests wrap this in std::string
// before adding a child path. The windows are siblings of this page under SafeArea, not children
// of it.
constexpr const char* kPage = "TitleCanvas/SafeArea/TitleScreen";

class TitleScreenshot : public testing::ScreenshotTest {
 protected:
  // Boots skin 10 in English at WindowSize() and leaves the title settled, with `title` set,
  // before a test body runs. WindowSize() is called here and not in a constructor, so the override
  // in TitleSizes takes effect.
  void SetUp() override {
    // These values are static and outlive a test: a window or screen recorded by the previous one
    // would still count while the new scene boots.
    Game::tweeningUI = false;
    UIGame::activeScreen = {};
    UIGame::activeWindow = {};
    PlayerProfile::resetForTests();
    const auto [width, height] = WindowSize();
    StartScreen(width, height);
    // A fatal failure inside StartScreen() returns from that function alone, so SetUp has to look
    // for it before it touches the harness.
    if (HasFatalFailure()) return;
    engine::Engine& e = harness->GetEngine();
    app::AppOptions options;
    options.skin = 10;
    options.language = "en";
    app::LoadAssets(options);
    app::CreateServices(e, nullptr);
    // Scenes have to be registered before LoadScene() can find the boot scene.
    app::RegisterScenes(e);
    ASSERT_TRUE(e.Scenes().LoadScene(app::kBootScene));
    harness->Advance(2.5);  // the boot's second, then the title's entry and pop-ins
    auto* o = FindObject(e, "TitleCanvas/TitleController");
    ASSERT_NE(o, nullptr) << "the boot of skin 10 shows the desktop title";
    title = o->GetComponent<MacTitleScene>();
  }
  void TearDown() override {
    // The language is static as well; without this, German set by one test would carry over into
    // the next.
    ZelkUiFramework::UILocalization::SetLanguage(LanguageCode::en);
    StopScreen();
  }
  virtual std::pair<int, int> WindowSize() const { return {1280, 720}; }

  std::string TextOf(const std::string& path) {
    auto* o = FindObject(harness->GetEngine(), path);
    auto* t = o ? o->GetComponent<canvas::Text>() : nullptr;
    return t ? t->GetText() : "<none>";
  }

  // `top` is the path of what lies in front at that moment: the page, a window or the dialog's
  // panel. An empty problem list passes; otherwise Describe() puts the findings into the failure
  // message.
  void ExpectLayoutClean(const std::string& top) {
    testing::LayoutOptions options;
    options.topLayers = {top};
    const auto problems = CheckLayout(harness->GetEngine(), options);
    EXPECT_THAT(problems, ::testing::IsEmpty()) << Describe(problems);
  }

  // Runs in either language, so the one text compared is the player's name, which comes from
  // PlayerProfile. Translated labels are left to the callers.
  void CheckPage() {
    ExpectVisible(std::string(kPage) + "/Logo", 8);
    ExpectVisible(std::string(kPage) + "/ProfilePanel");
    ExpectVisible(std::string(kPage) + "/ProfilePanel/Avatar", 8);
    ExpectVisible(std::string(kPage) + "/Menu/PlayOfflineButton");
    ExpectVisible(std::string(kPage) + "/Menu/QuitButton");
    ExpectVisible(std::string(kPage) + "/MusicToggle", 4);
    ExpectVisible(std::string(kPage) + "/SfxToggle", 4);
    EXPECT_EQ(TextOf(std::string(kPage) + "/ProfilePanel/Name"), PlayerProfile::playerName());
    ExpectLayoutClean(kPage);
  }

  // Owned by its scene object and looked up afresh in each SetUp; not to be used after
  // StopScreen().
  MacTitleScene* title = nullptr;
};

TEST_F(TitleScreenshot, TitlePageInEnglishAndGerman) {
  Shoot("title_en");
  CheckPage();
  EXPECT_EQ(TextOf(std::string(kPage) + "/Menu/PlayOfflineButton/Text"), "Offline");
  EXPECT_EQ(TextOf(std::string(kPage) + "/Menu/PlayWithFriendsButton/Text"), "Play with Friends");

  ZelkUiFramework::UILocalization::SetLanguage(LanguageCode::de);
  // The language changes on the live page, without loading the scene again; the advance gives the
  // labels frames to update before the picture is taken.
  harness->Advance(0.2);
  Shoot("title_de");
  CheckPage();
  EXPECT_EQ(TextOf(std::string(kPage) + "/Menu/PlayWithFriendsButton/Text"), "Mit Freunden spielen");
  EXPECT_EQ(TextOf(std::string(kPage) + "/Menu/QuitButton/Text"), "Beenden");
}

TEST_F(TitleScreenshot, PlayerCountWindowAndQuitDialogInGerman) {
  ZelkUiFramework::UILocalization::SetLanguage(LanguageCode::de);
  // Calls the button's handler directly, then gives the window a second to come up.
  title->onPlayOfflineGame();
  harness->Advance(1.0);
  Shoot("title_player_count_de");
  const std::string window = "TitleCanvas/SafeArea/PlayerCountWindow";
  ExpectVisible(window, 3);
  for (const char* c : {"/Choices/Players2", "/Choices/Players3", "/Choices/Players4", "/StartButton"})
    ExpectVisible(window + c);
  EXPECT_EQ(TextOf(window + "/Title"), "Anzahl der Spieler");
  EXPECT_EQ(TextOf(window + "/Choices/Players3/Label"), "3 Spieler");
  ExpectLayoutClean(window);

  // Two presses are needed: the first is spent while the player-count window is up, the second
  // brings the quit dialog. The second between them lets the first take effect.
  harness->GetEngine().GetInput().PressBack();
  harness->Advance(1.0);
  harness->GetEngine().GetInput().PressBack();
  harness->Advance(1.0);
  ASSERT_TRUE(DialogBox::showingDialog());
  Shoot("title_quit_de");
  ExpectVisible("DialogBox/DialogLayer/DialogScreen/DialogPanel/YesButton");
  EXPECT_EQ(TextOf("DialogBox/DialogLayer/DialogScreen/DialogPanel/YesButton/Text"), "Beenden");
  ExpectLayoutClean("DialogBox/DialogLayer/DialogScreen/DialogPanel");
}

// The panels of online play lie on the dark panel colour: their words must be light to be read.
TEST_F(TitleScreenshot, PrivateRoomAndNoNetworkPanelsAreReadable) {
  // Must be set before onPlayWithFriends(), as this test needs the private-room window to open.
  MacTitleScene::onlinePlayAvailable = true;
  // Weighted brightness with factors that add up to 1, so white gives 1 and black 0 for components
  // from 0 to 1.
  auto luminance = [](const engine::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  auto expectReadable = [&](const std::string& panel) {
    auto* body = Find(panel + "/Body");
    ASSERT_NE(body, nullptr) << panel;
    auto* text = body->GetComponent<canvas::Text>();
    auto* back = Find(panel + "/Background")->GetComponent<canvas::Image>();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(back, nullptr);
    // The difference is signed: dark words on a light panel fail too. White words (1.0) pass on a
    // background below 0.6; words at 0.7 need one below 0.3.
    EXPECT_GT(luminance(text->color) - luminance(back->color), 0.4f)
        << panel << " has words that do not stand out";
    ExpectLayoutClean(panel);
  };
  title->onPlayWithFriends();
  harness->Advance(1.0);
  Shoot("title_private_room_en");
  expectReadable("TitleCanvas/SafeArea/PrivateRoomWindow");
  // Closed first, so that the next panel is checked without this one in front.
  title->hidePrivateRoomDialog();
  harness->Advance(1.0);
  title->showNoInternetDialog();
  harness->Advance(1.0);
  Shoot("title_no_network_en");
  expectReadable("TitleCanvas/SafeArea/NoInternetPanel");
  // The flag is static, so it is put back for the tests that follow in this process.
  MacTitleScene::onlinePlayAvailable = false;
}

// The page and the settings window at the sizes players use: wide, full HD, 4:3 and an upright phone.
class TitleSizes : public TitleScreenshot, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // The parameter is already available when SetUp asks for the size.
  std::pair<int, int> WindowSize() const override { return GetParam(); }
};

TEST_P(TitleSizes, PageAndSettingsFitWithTheRealFonts) {
  const std::string size = std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second);
  Shoot("title_" + size);
  CheckPage();
  title->showSettingsDialog();
  harness->Advance(1.0);
  Shoot("title_settings_" + size);
  const std::string window = "TitleCanvas/SafeArea/SettingsWindow";
  ExpectVisible(window, 3);
  for (const char* part :
       {"/NameField", "/Avatar0", "/Avatar8", "/Language_pt", "/MusicSwitch", "/SaveButton"})
    ExpectVisible(window + part);
  EXPECT_EQ(TextOf(window + "/Title"), "Settings");
  ExpectLayoutClean(window);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TitleSizes,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 600},
                                           std::pair{720, 1280}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, hence the
                           // "x": the first size runs as 1280x720.
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace ruvo
