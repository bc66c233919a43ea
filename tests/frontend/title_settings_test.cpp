// The title's settings window: name rules (cleaning, length, offensive words), avatar, language
// switched live, music and effects, all written to the stored preferences and found again by the next
// start; closing without saving keeps the old name and avatar; every control is reachable by keyboard.
#include "frontend/title_settings.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "backend/player_preference.h"
#include "common/sound_manager.h"
#include "platform/canvas/input_field.h"
#include "platform/engine/preferences.h"
#include "tests/frontend/title_fixture.h"
#include "ui/ui_localization.h"

namespace ruvo::testing {
namespace {

using ZelkUiFramework::LanguageCode;
using ZelkUiFramework::LKeys;

// Checks the name rules as plain functions, then drives the settings window by mouse and keyboard
// over a preference store of its own on disk. A choice goes from a control through
// PlayerPreference or PlayerProfile into the bound store and its JSON file, which one test reads
// back through a second store. Language, music and effects apply at the click, while the name and
// avatar wait for the save button. The store has to be bound before the title starts and unbound
// before it is destroyed.
TEST(TitleSettingsNames, AreCleanedAndCheckedAsTheProfileEditorDoes) {
  struct Case {
    const char* typed;
    const char* cleaned;
    // Empty means the name is accepted; otherwise the key of the message that refuses it.
    std::optional<LKeys> problem;
  };
  // Length is judged after cleaning: "A!b" has three characters as typed but is refused as the
  // two-character "Ab". In the first case the outer spaces and the exclamation marks go and the
  // inner double space shrinks to one, leaving "Al ex". An offensive word isn't cleaned away, only
  // reported.
  const Case cases[] = {
      {"   Al  ex!! ", "Al ex", std::nullopt},
      {"A!b", "Ab", LKeys::PLAYERNAMEERROR},
      {"\tMira\n", "Mira", std::nullopt},
      {"Zo\xc3\xab 42", "Zo 42", std::nullopt},  // letters outside ASCII go
      {"", "", LKeys::PLAYERNAMEERROR},
      {"big bastard", "big bastard", LKeys::BADWORDINNAME},
      {"Hello", "Hello", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string cleaned = TitleSettings::CleanName(c.typed);
    EXPECT_EQ(cleaned, c.cleaned);
    // The check gets the cleaned text, not what was typed, the same order in which a name has to
    // pass before it is stored.
    EXPECT_EQ(TitleSettings::NameProblem(cleaned), c.problem);
  }
}

class TitleSettingsWindow : public TitleFixture {
 protected:
  void SetUp() override {
    // The process id and the test's name keep the directories of parallel runs and of different
    // tests apart.
    dir = std::filesystem::temp_directory_path() /
          ("ruvo_title_settings_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a directory left by an aborted run could otherwise hand its
    // stored choices to this test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::make_unique<engine::Preferences>(dir / "preferences.json");
    // Bound before the base SetUp, so that the profile reset and the services started there
    // already find this test's store.
    PlayerPreference::bind(store.get());
    TitleFixture::SetUp();
  }
  void TearDown() override {
    // The current language is process-wide and tests here switch it to German or Italian; later
    // tests expect English labels.
    ZelkUiFramework::UILocalization::SetLanguage(LanguageCode::en);
    TitleFixture::TearDown();
    // The binding is a raw pointer, so it is cleared before the store it points to goes. The
    // directory is removed last, once nothing holds the file.
    PlayerPreference::bind(nullptr);
    store.reset();
    std::filesystem::remove_all(dir);
  }
  TitleSettings& Open(MacTitleScene& title) {
    Click(std::string(kTitleScreen) + "/SettingsButton");
    EXPECT_TRUE(title.isShowingSettingsDlg);
    // The reference belongs to the title passed in; after the scene is loaded again, call Open
    // with the new title.
    return *title.mSettings;
  }
  void Type(const std::string& text) {
    // Text goes to the input queue rather than to a field, so the caller has to focus the field
    // first.
    engine->GetInput().PushText(text);
    harness.Frames(2);
  }
  std::string Path(const std::string& child) { return std::string(kSettingsWindow) + "/" + child; }
  std::string TextOf(const std::string& path) {
    auto* o = FindObject(*engine, path);
    auto* t = o ? o->GetComponent<canvas::Text>() : nullptr;
    // A missing object gives a text that no label has, so the comparison fails with a readable
    // message instead of crashing on null.
    return t ? t->GetText() : "<none>";
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::Preferences> store;
};

TEST_F(TitleSettingsWindow, ChoicesAreStoredAndTheNextStartFindsThem) {
  auto& title = LoadTitle();
  auto& settings = Open(title);
  EXPECT_EQ(settings.nameField->GetText(), PlayerProfile::playerName()) << "opens with the stored name";

  Click(Path("NameField"));
  // The field opens with the stored name; without clearing it, the typed text would be mixed into
  // that name.
  settings.nameField->SetText("");
  Type("  Nova   Rey! ");
  Click(Path("Avatar5"));
  EXPECT_EQ(settings.selectedAvatar(), 5);
  // Language: applied at once, every label of the title follows.
  Click(Path("Language_de"));
  EXPECT_EQ(ZelkUiFramework::UILocalization::CurrentLanguage(), LanguageCode::de);
  EXPECT_EQ(TextOf(std::string(kTitleScreen) + "/Menu/QuitButton/Text"), "Beenden");
  EXPECT_TRUE(FindObject(*engine, Path("Language_de/Chosen"))->ActiveSelf());
  EXPECT_FALSE(FindObject(*engine, Path("Language_en/Chosen"))->ActiveSelf());
  // Music and effects: applied at once, the title's own switches follow.
  ASSERT_TRUE(PlayerPreference::isMusicEnabled());
  Click(Path("MusicSwitch"));
  EXPECT_FALSE(PlayerPreference::isMusicEnabled());
  // The two switches have opposite senses: the title's toggle is on when music is off, while the
  // window's musicSwitch is on when music is on.
  EXPECT_TRUE(title.mSoundToggle->IsOn()) << "the title's music switch shows music off";
  Click(Path("SfxSwitch"));
  EXPECT_FALSE(PlayerPreference::isSFXEnabled());

  Click(Path("SaveButton"));
  EXPECT_FALSE(title.isShowingSettingsDlg);
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_EQ(PlayerProfile::playerName(), "Nova Rey");
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), 5);
  EXPECT_EQ(title.mName->GetText(), "Nova Rey") << "the profile panel shows the new name";

  // What a new start reads from the file.
  engine::Preferences next(dir / "preferences.json");
  // The first store is still open here, so these values are found only if they reached the file
  // without waiting for its destructor.
  EXPECT_EQ(next.GetString("playerName"), "Nova Rey");
  EXPECT_EQ(next.GetInt("avatarIndex"), 5);
  EXPECT_EQ(next.GetString("defaultSelectedLangCode"), "de");
  EXPECT_EQ(next.GetInt("defaultLangSelected"), 1);
  EXPECT_EQ(next.GetInt("isMusicEnabled"), 0);
  EXPECT_EQ(next.GetInt("isSFXEnabled"), 0);

  // And the title loaded again shows them.
  engine->Scenes().LoadScene(Game::MACTITLESCENE);
  harness.Advance(1.0);
  EXPECT_EQ(Title()->mName->GetText(), "Nova Rey");
  // Title and settings are fetched anew, because the earlier references belong to the scene as it
  // was before the reload.
  auto& again = Open(*Title());
  EXPECT_EQ(again.selectedAvatar(), 5);
  EXPECT_EQ(again.nameField->GetText(), "Nova Rey");
  EXPECT_FALSE(again.musicSwitch->IsOn());
  EXPECT_FALSE(again.sfxSwitch->IsOn());
}

TEST_F(TitleSettingsWindow, ARefusedNameStaysOpenWithItsDialogAndKeepsTheOldName) {
  auto& title = LoadTitle();
  const std::string old = PlayerProfile::playerName();
  auto& settings = Open(title);
  struct Case {
    const char* typed;
    LKeys error;
  };
  // "a!" is cleaned to the single letter "a" and fails on length; "dumbass" is long enough and
  // fails on the word check. The window stays open between the two passes, so the second also
  // shows that a refusal can be followed by another attempt.
  for (const Case& c : {Case{"a!", LKeys::PLAYERNAMEERROR}, Case{"dumbass", LKeys::BADWORDINNAME}}) {
    SCOPED_TRACE(c.typed);
    settings.nameField->SetText(c.typed);
    Click(Path("Avatar2"));
    Click(Path("SaveButton"));
    ASSERT_TRUE(DialogBox::showingDialog());
    EXPECT_EQ(DialogBox::mInst->mBox->body->GetText(), Game::GetLocTxt(c.error));
    EXPECT_TRUE(title.isShowingSettingsDlg);
    EXPECT_EQ(PlayerProfile::playerName(), old);
    EXPECT_EQ(PlayerProfile::guestAvatarIndex(), 2) << "the avatar choice is kept, as in the profile editor";
    Back();  // closes the dialog, not the window
    EXPECT_FALSE(DialogBox::showingDialog());
    EXPECT_TRUE(title.isShowingSettingsDlg);
  }
}

TEST_F(TitleSettingsWindow, ClosingWithoutSavingKeepsNameAndAvatar) {
  auto& title = LoadTitle();
  const std::string name = PlayerProfile::playerName();
  const int avatar = PlayerProfile::guestAvatarIndex();
  auto& settings = Open(title);
  settings.nameField->SetText("Someone Else");
  // Picks an avatar that surely differs from the stored one: 6 if that is 7, otherwise 7. Clicking
  // the stored avatar would let the test pass even if closing saved the choice.
  Click(Path(avatar == 7 ? "Avatar6" : "Avatar7"));
  Back();
  EXPECT_FALSE(title.isShowingSettingsDlg);
  EXPECT_EQ(PlayerProfile::playerName(), name);
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), avatar);
  Open(title);
  // The same window object is shown again, so this fails if the abandoned "Someone Else" is still
  // in its field.
  EXPECT_EQ(settings.nameField->GetText(), name) << "reopens with the stored name";
  EXPECT_EQ(settings.selectedAvatar(), avatar);
}

TEST_F(TitleSettingsWindow, EveryControlIsReachableAndUsableByKeyboard) {
  auto& title = LoadTitle();
  auto* keys = Keyboard();
  // From the page: Tab to the settings button and press it.
  for (int i = 0; i < 10 && keys->Focused() != title.mSettingsBtn.Get(); ++i)
    Key(engine::kKeyTab);
  // The loop above gives up after ten Tabs, so this tells reaching the button from running out of
  // tries.
  ASSERT_EQ(keys->Focused(), title.mSettingsBtn.Get());
  Key(engine::kKeyEnter);
  ASSERT_TRUE(title.isShowingSettingsDlg);
  auto& settings = *title.mSettings;

  std::vector<std::string> seen;
  // Twenty Tabs for twenty controls: one full round, in which each name appears once and the page
  // behind the window never takes focus.
  for (int i = 0; i < 20; ++i) {
    Key(engine::kKeyTab);
    seen.push_back(keys->Focused() ? keys->Focused()->Name() : "<none>");
  }
  EXPECT_THAT(
      seen, ::testing::ElementsAre("NameField", "Avatar0", "Avatar1", "Avatar2", "Avatar3", "Avatar4",
                                   "Avatar5", "Avatar6", "Avatar7", "Avatar8", "Language_en", "Language_fr",
                                   "Language_de", "Language_es", "Language_it", "Language_pt", "MusicSwitch",
                                   "SfxSwitch", "SaveButton", "CloseButton"));
  // Name: Enter on the field lets typing in, Enter again ends it.
  for (int i = 0; i < 20 && keys->Focused()->Name() != "NameField"; ++i)
    Key(engine::kKeyTab);
  Key(engine::kKeyEnter);
  ASSERT_TRUE(settings.nameField->IsFocused());
  settings.nameField->SetText("");
  Type("Kira");
  // Sent as a key event, not as text, so the name stays "Kira"; outside a field the same key
  // switches music.
  Key('m');  // while typing, M is not the music key
  EXPECT_TRUE(PlayerPreference::isMusicEnabled());
  Key(engine::kKeyEnter);
  EXPECT_FALSE(settings.nameField->IsFocused());
  // An avatar, a language and the switch by Enter.
  for (int i = 0; i < 20 && keys->Focused()->Name() != "Avatar3"; ++i)
    Key(engine::kKeyTab);
  // Counted in the order listed above, Avatar3 is four Tabs past NameField, Language_it ten
  // further, SfxSwitch three more and SaveButton one more, so each search fits its limit of 20.
  Key(engine::kKeyEnter);
  EXPECT_EQ(settings.selectedAvatar(), 3);
  for (int i = 0; i < 20 && keys->Focused()->Name() != "Language_it"; ++i)
    Key(engine::kKeyTab);
  Key(engine::kKeyEnter);
  EXPECT_EQ(ZelkUiFramework::UILocalization::CurrentLanguage(), LanguageCode::it);
  for (int i = 0; i < 20 && keys->Focused()->Name() != "SfxSwitch"; ++i)
    Key(engine::kKeyTab);
  Key(engine::kKeyEnter);
  // One press flips the switch, so this relies on effects being on in a fresh store.
  EXPECT_FALSE(PlayerPreference::isSFXEnabled());
  for (int i = 0; i < 20 && keys->Focused()->Name() != "SaveButton"; ++i)
    Key(engine::kKeyTab);
  Key(engine::kKeyEnter);
  EXPECT_FALSE(title.isShowingSettingsDlg);
  EXPECT_EQ(PlayerProfile::playerName(), "Kira");
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), 3);
}

}  // namespace
}  // namespace ruvo::testing
