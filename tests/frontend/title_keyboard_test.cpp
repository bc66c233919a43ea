// The title played with the keyboard alone: focus moves over what is on top, Enter presses, the count
// keys choose, Escape goes back, and the quit dialog answers Enter and the arrows.
#include "backend/player_preference.h"
#include "frontend/dialog_keyboard.h"
#include "tests/frontend/title_fixture.h"
#include "ui/style_library.h"

namespace ruvo::testing {
namespace {

class TitleKeys : public TitleFixture {};

TEST_F(TitleKeys, ArrowsEnterAndACountKeyStartAnOfflineTable) {
  auto& title = LoadTitle();
  auto* keys = Keyboard();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->Focused(), nullptr) << "no focus ring until the keyboard is used";
  Key(engine::kKeyDown);
  ASSERT_EQ(keys->Focused(), &title.mOfflineBtn->GetGameObject());
  EXPECT_TRUE(keys->Focused()->FindChild("FocusRing")->ActiveSelf());
  Key(engine::kKeyEnter);
  ASSERT_TRUE(title.isShowingPlayerSelDlg);
  Key('2');
  EXPECT_EQ(title.selectedPlayerCount(), 2);
  Key(engine::kKeyRight);
  EXPECT_EQ(title.selectedPlayerCount(), 3);
  Key(engine::kKeyEnter);
  ASSERT_TRUE(TableLoaded());
  EXPECT_EQ(GameConsts::NUM_OF_PLAYERS, 3);
}

TEST_F(TitleKeys, FocusSkipsDisabledButtonsAndWrapsAround) {
  auto& title = LoadTitle();
  auto* keys = Keyboard();
  std::vector<engine::GameObject*> seen;
  for (int i = 0; i < 6; ++i) {
    Key(engine::kKeyTab);
    seen.push_back(keys->Focused());
  }
  const std::vector<engine::GameObject*> expected = {&title.mOfflineBtn->GetGameObject(),
                                                     &title.mQuitBtn->GetGameObject(),
                                                     title.mSettingsBtn.Get(),
                                                     &title.mSoundToggle->GetGameObject(),
                                                     &title.mSfxToggle->GetGameObject(),
                                                     &title.mOfflineBtn->GetGameObject()};
  EXPECT_EQ(seen, expected);
  Key(engine::kKeyUp);
  EXPECT_EQ(keys->Focused(), &title.mSfxToggle->GetGameObject());
  const bool sfx = PlayerPreference::isSFXEnabled();
  Key(engine::kKeyEnter);
  EXPECT_NE(PlayerPreference::isSFXEnabled(), sfx);
  const bool music = PlayerPreference::isMusicEnabled();
  Key('m');
  EXPECT_NE(PlayerPreference::isMusicEnabled(), music);
  EXPECT_EQ(title.mSoundToggle->IsOn(), !PlayerPreference::isMusicEnabled());
}

// Quitting is drawn as a warning and Enter alone cancels it: the keyboard starts on Cancel.
TEST_F(TitleKeys, EscapeOpensTheQuitDialogWhereEnterCancelsUnlessQuitIsChosen) {
  LoadTitle();
  auto* keys = FindObject(*engine, "DialogBox")->GetComponent<DialogKeyboard>();
  ASSERT_NE(keys, nullptr) << "the dialogs' keyboard lives beside the DialogBox";
  Back();
  ASSERT_TRUE(DialogBox::showingDialog());
  auto* box = DialogBox::mInst->mBox.Get();
  EXPECT_TRUE(box->yesDestructive());
  EXPECT_EQ(box->yesButton->style, ZelkUiFramework::StyleLibrary::Current().Button("Danger"));
  Key(engine::kKeyEnter);  // nothing chosen: Cancel
  harness.Advance(0.6);
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_FALSE(engine->QuitRequested());

  Back();
  ASSERT_TRUE(DialogBox::showingDialog());
  Key(engine::kKeyRight);  // from Cancel to Quit, and round again
  ASSERT_NE(keys->Focused(), nullptr);
  EXPECT_EQ(keys->Focused()->Name(), "YesButton");
  Key(engine::kKeyRight);
  EXPECT_EQ(keys->Focused()->Name(), "NoButton");
  Key(engine::kKeyLeft);
  Key(engine::kKeyEnter);
  harness.Advance(0.6);
  EXPECT_TRUE(engine->QuitRequested());
}

// Another two-button dialog keeps the confirming look and Enter's default.
TEST_F(TitleKeys, AnOrdinaryTwoButtonDialogConfirmsOnEnter) {
  LoadTitle();
  Back();  // the quit dialog first, so its warning look must not stay
  Key(engine::kKeyEnter);
  harness.Advance(0.6);
  bool answered = false, yes = false;
  DialogBox::Show("Title", "Body", "Yes", "No", [&](bool y, bool) { answered = true, yes = y; });
  harness.Advance(0.6);
  auto* box = DialogBox::mInst->mBox.Get();
  EXPECT_FALSE(box->yesDestructive());
  EXPECT_EQ(box->yesButton->style, ZelkUiFramework::StyleLibrary::Current().Button("Primary"));
  Key(engine::kKeyEnter);
  harness.Advance(0.6);
  EXPECT_TRUE(answered);
  EXPECT_TRUE(yes);
}

}  // namespace
}  // namespace ruvo::testing
