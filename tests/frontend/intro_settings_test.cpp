// The main menu's settings screen, feedback form and the guards of the profile and news windows,
// headless on virtual time (the profile and news flows against the server: intro_profile_e2e_test.cpp).
#include <gmock/gmock.h>

#include "frontend/mac_title_build.h"
#include "platform/engine/device.h"
#include "tests/frontend/intro_fixture.h"
#include "ui/ui_text.h"

namespace ruvo::testing {
namespace {

using ZelkUiFramework::LanguageCode;
using ZelkUiFramework::LKeys;
using ZelkUiFramework::TextColorState;

const std::string kSettings = std::string(kIntroSafeArea) + "/SettingsScreen";
const std::string kFeedback = std::string(kIntroSafeArea) + "/FeebackWindow";
const std::string kCorner = kMainMenu + "/Corner";

class IntroSettings : public IntroFixture {
 protected:
  // Registered and on the main menu once its entry has ended (a tap during a transition is dropped).
  IntroScreenUIController& Registered() {
    auto& menu = RegisterAs("Mira");
    harness.Advance(1.0);
    return menu;
  }
  TextColorState StateOf(const engine::Handle<engine::GameObject>& button) {
    auto* text = button->GetComponentInChildren<ZelkUiFramework::UIText>(true);
    return text ? text->_textColorState : TextColorState::normal;
  }
};

TEST_F(IntroSettings, SwitchesFollowTheStoredFlagsAndALanguageRelabelsTheMenuAtOnce) {
  auto& menu = Registered();
  Click(kCorner + "/SettingsButton");
  harness.Advance(0.6);  // the screen's entry
  ASSERT_EQ(Game::uiScreen, int(UIScreens::SettingsScreen));
  ASSERT_TRUE(PlayerPreference::isMusicEnabled() && PlayerPreference::isSFXEnabled()) << "a fresh install";
  EXPECT_TRUE(Shown(kSettings + "/Column/MusicToggle/Box/Tick"));
  EXPECT_TRUE(Shown(kSettings + "/Column/SFXToggle/Box/Tick"));

  Click(kSettings + "/Column/MusicToggle");
  EXPECT_FALSE(PlayerPreference::isMusicEnabled());
  EXPECT_FALSE(Shown(kSettings + "/Column/MusicToggle/Box/Tick"));
  EXPECT_TRUE(PlayerPreference::isSFXEnabled()) << "each switch alone";
  Click(kSettings + "/Column/SFXToggle");
  EXPECT_FALSE(PlayerPreference::isSFXEnabled());
  EXPECT_FALSE(Shown(kSettings + "/Column/SFXToggle/Box/Tick"));
  Click(kSettings + "/Column/MusicToggle");
  EXPECT_TRUE(PlayerPreference::isMusicEnabled());
  EXPECT_TRUE(Shown(kSettings + "/Column/MusicToggle/Box/Tick"));

  // Spanish: both Spanish buttons (settings and first-run choice) selected, every other one normal.
  Click(kSettings + "/Column/LanguageButtons/Spanish");
  EXPECT_EQ(ZelkUiFramework::UILocalization::CurrentLanguage(), LanguageCode::es);
  EXPECT_EQ(PlayerPreference::defaultSelectedLangCode(), "es");
  const std::pair<engine::Handle<engine::GameObject>, bool> buttons[] = {
      {menu._langButtonEnglish, false},
      {menu._langButtonFrench, false},
      {menu._langButtonItalian, false},
      {menu._langButtondeutsch, false},
      {menu._langButtonPortugues, false},
      {menu._langButtonSpanish, true},
      {menu._splashscreenLangButtonEnglish, false},
      {menu._splashscreenLangButtonFrench, false},
      {menu._splashscreenLangButtonItalian, false},
      {menu._splashscreenLangButtondeutsch, false},
      {menu._splashscreenLangButtonPortugues, false},
      {menu._splashscreenLangButtonSpanish, true},
  };
  for (const auto& [button, selected] : buttons)
    EXPECT_EQ(StateOf(button), selected ? TextColorState::selected : TextColorState::normal)
        << button->Name();

  // Back on the main menu everything speaks Spanish, the header's level caption included.
  Back();
  ASSERT_EQ(Game::uiScreen, int(UIScreens::MainMenuScreen));
  EXPECT_EQ(menu.mainMenuLevelLabel->GetText(), Game::GetLocTxt(LKeys::LEVEL) + " 0");
  EXPECT_NE(Game::GetLocTxt(LKeys::LEVEL), "Level") << "the sheet has a Spanish text";
  auto* offline = FindObject(*engine, kMainMenu + "/Menu/PlayOfflineButton");
  EXPECT_EQ(offline->GetComponentInChildren<canvas::Text>()->GetText(), Game::GetLocTxt(LKeys::OFFLINE));
}

TEST_F(IntroSettings, LinksOpenThroughTheDeviceAndNeedTheNetwork) {
  Registered();
  Click(kCorner + "/SettingsButton");
  harness.Advance(0.6);  // the screen's entry
  const auto& skin = ZelkUiFramework::GameSkinData::gameSkin().currentGameData();
  Click(kSettings + "/Column/TermsButton");
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), skin.privacyPolicyURL);
  Click(kSettings + "/Column/CommunityButton");
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), skin.facebookPageURL);

  network = false;
  Click(kSettings + "/Column/TermsButton");
  EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::NONET));
  EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), skin.facebookPageURL) << "nothing opened offline";
}

// The rules and how-to-play windows open from the settings screen with the table's texts, even offline,
// and close by their button or the back key, leaving the settings screen in place.
TEST_F(IntroSettings, RulesAndHowToPlayOpenFromTheSettingsAndCloseBackToThem) {
  Registered();
  Click(kCorner + "/SettingsButton");
  harness.Advance(0.6);  // the screen's entry
  network = false;       // texts of the game itself: no network needed
  struct Case {
    const char* button;
    const char* window;
    std::vector<LKeys> paragraphs;
  };
  const Case cases[] = {
      {"RulesButton", "GameRulesWindow", {LKeys::TABLERULES, LKeys::TABLERULESCARDS, LKeys::TABLERULESEND}},
      {"HowToPlayButton", "HowToPlayWindow", {LKeys::HOWTOPLAYTEXT, LKeys::KEYBOARDHELP}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    const std::string window = std::string(kIntroSafeArea) + "/" + c.window;
    for (const bool byBackKey : {false, true}) {
      Click(kSettings + "/Column/" + c.button);
      harness.Advance(0.8);
      ASSERT_TRUE(Shown(window));
      EXPECT_EQ(dialogs, 0) << lastTitle;
      for (size_t i = 0; i < c.paragraphs.size(); ++i) {
        auto* p = FindObject(*engine, window + "/Body/Paragraph" + std::to_string(i));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetComponent<canvas::Text>()->GetText(), Game::GetLocTxt(c.paragraphs[i]));
      }
      if (byBackKey)
        Back();
      else
        Click(window + "/CloseButton");
      harness.Advance(0.8);
      EXPECT_FALSE(Shown(window));
      EXPECT_EQ(Game::uiScreen, int(UIScreens::SettingsScreen)) << (byBackKey ? "back key" : "close button");
    }
  }
}

struct FeedbackCase {
  const char* title;
  const char* description;
  std::optional<LKeys> error;  // nothing: the mail opens
};

TEST_F(IntroSettings, FeedbackNeedsBothFieldsAndADescriptionOfTenCharacters) {
  Registered();
  harness.Advance(3.5);
  const FeedbackCase cases[] = {
      {"", "The cards are lovely", LKeys::FILLALLTHEDETAILS},
      {"Colours", "   ", LKeys::FILLALLTHEDETAILS},
      {"Colours", "Too dark", LKeys::DESCRPTOOSHORT},
      {"Colours & more", "The green is too dark", std::nullopt},
  };
  for (const FeedbackCase& c : cases) {
    SCOPED_TRACE(c.title + std::string(" / ") + c.description);
    engine::Device::Current().OpenUrl("none");
    Click(kCorner + "/FeedbackButton");
    ASSERT_TRUE(Shown(kFeedback));
    Type(kFeedback + "/TitleField", c.title);
    Type(kFeedback + "/DescriptionField", c.description);
    const int before = dialogs;
    Click(kFeedback + "/SendButton");
    if (c.error) {
      ASSERT_EQ(dialogs, before + 1);
      EXPECT_EQ(lastBody, Game::GetLocTxt(*c.error));
      EXPECT_EQ(engine::Device::Current().LastOpenedUrl(), "none");
      PressDialogOk();
      EXPECT_TRUE(Shown(kFeedback));
      Back();
      continue;
    }
    EXPECT_EQ(dialogs, before);
    EXPECT_FALSE(Shown(kFeedback));
    // The mail program gets one address: every character that could end the subject or start another
    // field is encoded, so the player's text cannot add recipients or headers.
    EXPECT_EQ(
        engine::Device::Current().LastOpenedUrl(),
        "mailto:feedback@ruvo.example.org?subject=Colours%20%26%20more&body=The%20green%20is%20too%20dark");
  }
  const std::string url = IntroScreenUIController::FeedbackMailUrl("a?b=c", "x", "ID7");
  EXPECT_EQ(url.rfind("mailto:feedback@ruvo.example.org?subject=a%3Fb%3Dc&body=x%0A%0A", 0), 0u) << url;
  EXPECT_THAT(url, ::testing::EndsWith("%3A%20ID7")) << "the account id follows the description";
}

TEST_F(IntroSettings, ProfileAndNewsNeedTheNetworkAndALoginInThisRun) {
  Registered();  // registered on the device only: there is no session with the services
  const std::string profile = kMainMenu + "/Header/ProfileButton", news = kCorner + "/NewsButton";
  for (const std::string& button : {profile, news}) {
    SCOPED_TRACE(button);
    network = true;
    int before = dialogs;
    Click(button);
    ASSERT_EQ(dialogs, before + 1);
    EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::NOTLOGGEDINMESSAGE));
    PressDialogOk();
    network = false;
    before = dialogs;
    Click(button);
    ASSERT_EQ(dialogs, before + 1);
    EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::NONET));
    PressDialogOk();
    EXPECT_FALSE(Menu()->IsAnyWindowOpen());
    EXPECT_FALSE(DialogBox::showingLoadingScreen());
  }
}

}  // namespace
}  // namespace ruvo::testing
