/*
 * Runs the desktop title page: sets up the guest's profile and switches, opens and closes the
 * panels, and starts a game. InitApp reads the stored preferences into the controls first, then
 * subscribes to their changes. A play button records the mode in Game, onLoadGameScene adds the
 * seat count and perhaps a room code, and the online modes pass a network check before
 * loadTableScenes. The isShowing flags record which panel is up; setPanel changes most of them,
 * and HandleBack reads them to decide what one step back means. While Game::tweeningUI is set,
 * panel changes and play clicks are ignored.
 */
#include "frontend/mac_title_scene.h"

#include <cstdlib>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "common/extension_utils.h"
#include "common/sound_manager.h"
#include "frontend/mac_title_build.h"
#include "frontend/title_settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/sprite_library.h"
#include "ui/ui_framework.h"

namespace ruvo {

using ZelkUiFramework::LKeys;

namespace {

// Removes spaces, tabs and line breaks at both ends but keeps those inside. For " AB12\n" first is
// 1 and last is 4, so substr(1, 4) gives "AB12". Text of blanks only returns early as empty; after
// that check last cannot be npos.
std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

void MacTitleScene::InitApp() {
  UIController::InitApp();
  ShowScreen(UIScreens::MainMenuScreen);
  // Comes before the sound switches, profile and player count are read from the preferences
  // further down.
  PlayerPreference::firstLaunchSetup();
  if (auto* sm = SoundManager::instance()) mSoundMgr = sm->HandleAs<SoundManager>();
  refreshSoundToggles();
  // A code typed on an earlier visit must not carry over into this one.
  GameConsts::PVT_ROOM_CODE.clear();
  if (mVersion) {
    const auto& data = ZelkUiFramework::GameSkinData::gameSkin().currentGameData();
    mVersion->SetText("V " + data.bundleVersionMac);
  }
  setupProfile();
  // The advertising manager has no desktop counterpart: the desktop skin shows no advertisements.
  for (auto* t : {&mSoundToggle, &mSfxToggle}) {
    // An unbound handle is skipped, so a scene built without a switch still starts.
    if (!*t) continue;
    // The lambda keeps t, which points at the member handle and not at the temporary list, so it
    // stays valid as long as this scene does. The new value is ignored: the handler flips the
    // stored setting, and refreshSoundToggles then sets the switch from it.
    subscriptions_.push_back((*t)->onValueChanged.Subscribe([this, t](bool) {
      if (*t == mSoundToggle)
        ToggleMusic();
      else
        ToggleSFX();
    }));
  }
  for (auto& t : mSelectPlayerToggles)
    if (t)
      subscriptions_.push_back(t->onValueChanged.Subscribe([this](bool on) {
        // Choosing a count switches one toggle on and another off; reacting only to the one going
        // on gives a single tap sound.
        if (on) playTap();
      }));
  selectPlayerCount(PlayerPreference::playerCount());
  // Button states are set from this once, at start-up. The click handlers read onlinePlayAvailable
  // again for themselves.
  const bool online = onlinePlayAvailable;
  for (auto* b : {&mOnlineBtn, &mFriendsBtn})
    if (*b)
      (*b)->ChangeButtonState(online ? ZelkUiFramework::ButtonState::Enabled
                                     : ZelkUiFramework::ButtonState::Disabled);
}

void MacTitleScene::setupProfile() {
  auto& random = GetEngine().GameRandom();
  // -1 means no avatar is chosen yet, the value MenuBackend::Logout stores.
  if (PlayerProfile::guestAvatarIndex() == -1) PlayerProfile::setGuestAvatarIndex(random.Range(0, 9));
  // Only the exact name "Player" counts as unset. It becomes for instance "Player427", which no
  // longer matches, so later starts keep it.
  if (PlayerProfile::playerName() == "Player")
    PlayerProfile::setPlayerName("Player" + std::to_string(random.Range(100, 999)));
  PlayerProfile::setBackendID("1234");
  PlayerPreference::save();
  refreshProfile();
}

void MacTitleScene::refreshProfile() {
  const auto& avatars = ZelkUiFramework::GameSkinData::gameSkin().currentGameData().guestAvatars;
  const int index = PlayerProfile::guestAvatarIndex();
  // An index outside the skin's list, such as -1, leaves the picture as it was. With 6 avatars, 0
  // to 5 are accepted.
  if (mAvatar && index >= 0 && index < int(avatars.size())) {
    mAvatar->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(avatars[size_t(index)], 256, 256);
    mAvatar->color = {1, 1, 1, 1};
  }
  if (mName) mName->SetText(PlayerProfile::playerName());
}

void MacTitleScene::refreshSoundToggles() {
  // The switches show "muted", hence the negation: music enabled gives a switch that is off.
  if (mSoundToggle) mSoundToggle->SetIsOn(!PlayerPreference::isMusicEnabled(), false);
  if (mSfxToggle) mSfxToggle->SetIsOn(!PlayerPreference::isSFXEnabled(), false);
  for (auto* t : {&mSoundToggle, &mSfxToggle})
    if (*t)
      if (auto* icons = (*t)->GetGameObject().GetComponent<SwitchIcons>()) icons->Refresh();
}

void MacTitleScene::playTap() {
  if (auto* sm = SoundManager::instance()) sm->PlayOneShot(AudioClips::ButtonTap, 1.0f);
}

// Opens or closes one window and keeps its flag in step. During a tween neither changes, so flag
// and window cannot drift apart here.
void MacTitleScene::setPanel(ObjectRef& panel, bool& flag, UIWindows window, bool show) {
  if (Game::tweeningUI) return;
  if (show) {
    // One panel at a time: the window controller closes the one on top.
    isShowingPlayerSelDlg = isShowingPvtRoomlDlg = isShowingPvtRoomJoinlDlg = isShowingSettingsDlg = false;
    // This dialog is shown with SetActive and not through the window controller, so opening
    // another window would not close it.
    if (isShowingNoNetDlg) hideNoInternetDialog();
    ShowWindow(window);
  } else {
    HideWindow(window);
  }
  // Must come last: the show branch has just cleared all four panel flags, including the one
  // passed in by reference.
  flag = show;
  (void)panel;
}

void MacTitleScene::showPlayerSelectionDialog() {
  setPanel(mSelectPlayersDlg, isShowingPlayerSelDlg, UIWindows::BetSelectionWindow, true);
}
void MacTitleScene::hidePlayerSelectionDialog() {
  setPanel(mSelectPlayersDlg, isShowingPlayerSelDlg, UIWindows::BetSelectionWindow, false);
}
void MacTitleScene::showPrivateRoomDialog() {
  setPanel(mPrivateRoomDlg, isShowingPvtRoomlDlg, UIWindows::PvtRoomTypeWindow, true);
}
void MacTitleScene::hidePrivateRoomDialog() {
  setPanel(mPrivateRoomDlg, isShowingPvtRoomlDlg, UIWindows::PvtRoomTypeWindow, false);
}
void MacTitleScene::showPrivateRoomJoinDialog() {
  setPanel(mPrivateRoomJoinDlg, isShowingPvtRoomJoinlDlg, UIWindows::PvtRoomJoinWindow, true);
  // Each opening starts with an empty field, not the code typed last time.
  if (mRoomCodeInputField) mRoomCodeInputField->SetText("");
}
void MacTitleScene::hidePrivateRoomJoinDialog() {
  setPanel(mPrivateRoomJoinDlg, isShowingPvtRoomJoinlDlg, UIWindows::PvtRoomJoinWindow, false);
}
void MacTitleScene::showNoInternetDialog() {
  if (mNoInternetDlg) mNoInternetDlg->SetActive(true);
  isShowingNoNetDlg = true;
}
void MacTitleScene::hideNoInternetDialog() {
  if (mNoInternetDlg) mNoInternetDlg->SetActive(false);
  isShowingNoNetDlg = false;
}

void MacTitleScene::showSettingsDialog() {
  setPanel(mSettingsDlg, isShowingSettingsDlg, UIWindows::UpdateProfileWindow, true);
  if (auto* settings = mSettings.Get()) settings->Load();
}
void MacTitleScene::hideSettingsDialog() {
  setPanel(mSettingsDlg, isShowingSettingsDlg, UIWindows::UpdateProfileWindow, false);
}

void MacTitleScene::onSettingsClick() {
  if (Game::tweeningUI) return;
  playTap();
  showSettingsDialog();
}

void MacTitleScene::onSaveSettings() {
  if (Game::tweeningUI) return;
  // The window closes only when Save reports success; otherwise it stays open with the entries.
  if (auto* settings = mSettings.Get(); settings && settings->Save()) hideSettingsDialog();
}

void MacTitleScene::onPlayOfflineGame() {
  if (Game::tweeningUI) return;
  playTap();
  // The mode is set before the panel opens because onLoadGameScene later picks its path from it.
  Game::SetGameMode(Game::PlayModes::Offline);
  showPlayerSelectionDialog();
}

void MacTitleScene::onPlayOnlineGame() {
  // Availability is checked here as well as on the button, so a call that bypasses the button
  // cannot start an online game.
  if (Game::tweeningUI || !onlinePlayAvailable) return;
  playTap();
  Game::SetGameMode(Game::PlayModes::OnlineRandom);
  showPlayerSelectionDialog();
}

void MacTitleScene::onPlayWithFriends() {
  if (Game::tweeningUI || !onlinePlayAvailable) return;
  playTap();
  Game::SetGameMode(Game::PlayModes::OnlinePrivate);
  showPrivateRoomDialog();
}

void MacTitleScene::onCreatePrivateRoom() {
  if (Game::tweeningUI) return;
  playTap();
  // Create and Join both end in onLoadGameScene, which asks for a room code only in Join mode.
  GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Create;
  showPlayerSelectionDialog();  // replaces the private-room panel
}

void MacTitleScene::onJoinPrivateRoom() {
  if (Game::tweeningUI) return;
  playTap();
  GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Join;
  showPrivateRoomJoinDialog();  // replaces the private-room panel
}

int MacTitleScene::selectedPlayerCount() const {
  for (const auto& t : mSelectPlayerToggles) {
    if (!t || !t->IsOn()) continue;
    if (auto* tag = t->GetGameObject().GetComponent<ZelkUiFramework::ObjectTag>()) {
      // atoi gives 0 for text that is not a number, so such a tag fails the range check and the
      // search moves on; the tag "3" returns 3.
      const int n = std::atoi(tag->tag.c_str());
      if (n >= 2 && n <= 4) return n;
    }
  }
  return 0;
}

// Turns on the toggle whose tag equals count, without switching the others off itself. A count of
// 7 matches no toggle, and the check at the end then makes sure some valid one is on.
void MacTitleScene::selectPlayerCount(int count) {
  for (const auto& t : mSelectPlayerToggles) {
    if (!t) continue;
    auto* tag = t->GetGameObject().GetComponent<ZelkUiFramework::ObjectTag>();
    if (tag && std::atoi(tag->tag.c_str()) == count) t->SetIsOn(true, false);
  }
  // The group keeps exactly one on; a stored count outside 2-4 falls back to the first toggle.
  if (selectedPlayerCount() == 0 && mSelectPlayerToggles[0]) mSelectPlayerToggles[0]->SetIsOn(true, false);
}

void MacTitleScene::onLoadGameScene() {
  if (Game::tweeningUI) return;
  const int count = selectedPlayerCount();
  // No usable toggle is on, so there is no seat count to start with.
  if (count == 0) return;
  playTap();
  // NUM_OF_PLAYERS serves the coming table, while the preference preselects the same count at the
  // next InitApp.
  GameConsts::NUM_OF_PLAYERS = count;
  PlayerPreference::setPlayerCount(count);
  // Offline play needs neither a room code nor the network check.
  if (Game::playMode == Game::PlayModes::Offline) return loadTableScenes();
  if (Game::playMode == Game::PlayModes::OnlinePrivate &&
      GameConsts::PVT_TABLE_MODE == GameConsts::PvtTableMode::Join) {
    // A missing input field counts as empty text and so fails the length check. " 4821 " is
    // accepted as "4821".
    const std::string code = Trimmed(mRoomCodeInputField ? mRoomCodeInputField->GetText() : std::string());
    if (code.size() != 4) return;  // a code of another length is ignored without a message
    hidePrivateRoomJoinDialog();
    GameConsts::PVT_ROOM_CODE = code;
  }
  DialogBox::ShowLoadingScreen(Game::GetLocTxt(LKeys::PLEASEWAIT));
  runNetworkCheck();
}

void MacTitleScene::runNetworkCheck() {
  // The check may answer after this scene is gone, so the callback holds a handle it can test
  // instead of a bare this.
  auto self = HandleAs<MacTitleScene>();
  auto finish = [self](bool online) {
    // Done before testing self, so the loading screen goes away even when the title no longer
    // exists.
    DialogBox::HideLoadingScreen();
    if (!self) return;
    if (online) return self->loadTableScenes();
    DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::CHECKCONNECTION),
                    Game::GetLocTxt(LKeys::OK), [](bool, bool) {});
  };
  if (networkCheck)
    networkCheck(finish);
  else
    finish(false);
}

void MacTitleScene::loadTableScenes() {
  auto& scenes = GetEngine().Scenes();
  // The table is requested in Single mode before the HUD in Additive mode, so that the HUD joins
  // the table instead of being replaced by it.
  scenes.LoadSceneAsync(Game::GAMESCENENAME, engine::LoadSceneMode::Single);
  // Until the drawn HUD exists the table scene carries its own headless one.
  if (scenes.Has(Game::GAMESCENEHUDNAME))
    scenes.LoadSceneAsync(Game::GAMESCENEHUDNAME, engine::LoadSceneMode::Additive);
}

void MacTitleScene::ToggleMusic() {
  if (auto* sm = SoundManager::instance()) sm->ToggleMusic();
  // Must follow the toggle, since it reads the stored setting. Without a sound manager nothing was
  // flipped, and this puts the switch back.
  refreshSoundToggles();
  playTap();
}

void MacTitleScene::ToggleSFX() {
  if (auto* sm = SoundManager::instance()) sm->ToggleFX();
  refreshSoundToggles();
  playTap();
}

void MacTitleScene::onCloseClick() {
  playTap();
  HandleBack();
}

// Undoes one layer per call, and the order of the tests decides which. A dialog open over the
// settings window is closed first, because the settings test requires that no dialog is showing.
void MacTitleScene::HandleBack() {
  if (Game::tweeningUI) return;
  if (isShowingPlayerSelDlg) return hidePlayerSelectionDialog();
  if (isShowingPvtRoomlDlg) return hidePrivateRoomDialog();
  if (isShowingPvtRoomJoinlDlg) return showPrivateRoomDialog();  // replaces the code panel
  if (isShowingNoNetDlg) return hideNoInternetDialog();
  if (isShowingSettingsDlg && !DialogBox::showingDialog()) return hideSettingsDialog();
  if (DialogBox::showingDialog()) return DialogBox::ForceCloseDialogWithCancelCallback();
  if (DialogBox::showingLoadingScreen()) return;  // the message layer cancels it when it may
  showQuitDialog();
}

void MacTitleScene::showQuitDialog() {
  isShowingQuitDlg = true;
  auto self = HandleAs<MacTitleScene>();
  // Read before Show, because afterwards a dialog would be up in either case.
  const bool asked = !DialogBox::showingDialog();  // a request while one shows is dropped
  DialogBox::Show(Game::GetLocTxt(LKeys::QUIT), Game::GetLocTxt(LKeys::QUITCONFIRMATION),
                  Game::GetLocTxt(LKeys::QUIT), Game::GetLocTxt(LKeys::CANCEL), [self](bool yes, bool) {
                    if (!self) return;
                    // Cleared for both answers, so cancelling leaves the title as it was before
                    // the question.
                    self->isShowingQuitDlg = false;
                    if (yes) {
                      PlayerPreference::save();
                      self->GetEngine().Quit();
                    }
                  });
  // Skipped when the request was dropped; otherwise the mark would land on the other dialog's
  // button.
  if (asked) DialogBox::MarkYesDestructive();  // quitting is drawn as a warning; Enter cancels
}

void MacTitleScene::hideQuitDialog() {
  if (isShowingQuitDlg && DialogBox::showingDialog()) DialogBox::ForceCloseDialogWithCancelCallback();
  // Cleared here too, so the flag is down even when there was no dialog to close.
  isShowingQuitDlg = false;
}

}  // namespace ruvo
