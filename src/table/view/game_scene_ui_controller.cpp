/*
 * Drives the table's screens, windows, dialogs and sound switches, and carries the player back to
 * a title scene. Leaving through the quit dialog runs QuitGame, DoQuit and ContinueToMainMenu in
 * that order, and a flag in the last lets the scene load start only once. Game::tweeningUI is
 * shared state: while it is set, ShowScreen and DoQuit queue themselves again, whereas
 * TogglePauseScreen ignores the press. Delayed steps that touch the controller hold a handle to it
 * and test that first, because it may be destroyed before they run.
 */
#include "table/view/game_scene_ui_controller.h"

#include <cmath>

#include "backend/player_preference.h"
#include "cards/game.h"
#include "common/localization/l_keys.h"
#include "common/sound_manager.h"
#include "platform/engine/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "table/game_scene.h"
#include "table/view/chat_view.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/share_sheet.h"
#include "ui/ui_hooks.h"

namespace ruvo::tableview {

using ZelkUiFramework::LKeys;

// Skins 10 and 11 go back to MACTITLESCENE; another index, 3 for example, goes to INTROSCENENAME.
std::string GameSceneUIController::TitleSceneName() {
  const int skin = Game::currentSkinIndex();
  return skin == 10 || skin == 11 ? Game::MACTITLESCENE : Game::INTROSCENENAME;
}

void GameSceneUIController::InitApp() {
  UIController::InitApp();
  auto self = HandleAs<GameSceneUIController>();
  UIController::ShowScreen(UIScreens::GameplayScreen, nullptr, [self] {
    if (self) self->refreshSwitches();
  });
  // Set after the request above, so that whatever it left behind, the state now reads as gameplay
  // with no transition running. The next ShowScreen or TogglePauseScreen then passes its
  // tweeningUI check.
  Game::SetUIState(int(UIScreens::GameplayScreen));
  Game::tweeningUI = false;
  const int skin = Game::currentSkinIndex();
  if (skin == 10 || skin == 11) setShown(mBetsIcon, false);
  refreshSwitches();
}

void GameSceneUIController::OnDestroy() {
  // Drops delayed calls still pending, such as the retries queued by ShowScreen and DoQuit.
  CancelInvoke();
}

void GameSceneUIController::ShowScreen(int screen, std::function<void()> onComplete, bool forceClose) {
  // BuildTableHud builds its result screen under GameOverScreen, so the iOS id is mapped to that
  // one.
  if (screen == int(UIScreens::GameOverScreenIOS)) screen = int(UIScreens::GameOverScreen);
  // A transition already running would drop the request with its callback, and the table waits for
  // that callback: ask again once it is over.
  if (Game::tweeningUI) {
    auto self = HandleAs<GameSceneUIController>();
    // The retry goes through the same check, so a transition with 0.2 s left costs about four
    // rounds of 0.05 s. The lambda owns a copy of onComplete, which keeps the callback alive while
    // it waits.
    InvokeDelayed(
        [self, screen, onComplete, forceClose] {
          if (self) self->ShowScreen(screen, onComplete, forceClose);
        },
        0.05);
    return;
  }
  // Updated only once the request gets past the wait, so pauseScreenShown() does not announce a
  // pause that is still queued.
  gamePaused = screen == int(UIScreens::PauseScreen);
  UIController::ShowScreen(UIScreens(screen), nullptr, std::move(onComplete), forceClose);
}

int GameSceneUIController::CurrentScreen() const {
  return Game::uiScreen;
}

// Counts up from 0 to the new amount on each call, not from the amount shown before. The old tween
// is killed first, or both would write to the same label.
void GameSceneUIController::updateCollectiveBet(int amount) {
  if (Game::currentSkinIndex() == 10) return;
  betTween_.Kill();
  displayedBet = 0;
  auto self = HandleAs<GameSceneUIController>();
  auto write = [self](float v) {
    if (!self) return;
    self->displayedBet = int(std::lround(v));
    if (auto* label = self->gamePlayScreenCoinsLabel.Get())
      label->SetText(std::to_string(self->displayedBet));
  };
  // The tween starts after a 0.1 s delay; this write keeps the previous amount from standing there
  // meanwhile. With CubicOut, a stake of 200 already reads 175 halfway through the second.
  write(0);
  betTween_ = engine::tween::Float(*this, 0, float(amount), 1.0f, write)
                  .SetDelay(0.1f)
                  .SetEase(engine::Ease::CubicOut);
}

// Closes the topmost thing first: a loading screen swallows the key, then come the dialog, the
// open windows and finally the screen itself.
void GameSceneUIController::HandleBack() {
  if (DialogBox::showingLoadingScreen()) return;
  if (DialogBox::showingDialog()) return DialogBox::CloseDialogWithCancelCallback();
  if (IsAnyWindowOpen()) {
    // HideAllWindows does not pass through CloseChatWindow, so the chat flag is cleared here;
    // otherwise chatWindowOpen() would still report true.
    mIsShwoingPWFChatWindow = false;
    return HideAllWindows(false);
  }
  if (Game::uiScreen > int(UIScreens::GameplayScreen)) return QuitGame();
  TogglePauseScreen();
}

void GameSceneUIController::TogglePauseScreen() {
  // Ignored during a transition, before the flag is flipped, so that gamePaused stays in step with
  // the screen.
  if (Game::tweeningUI) return;
  gamePaused = !gamePaused;
  // The switches are brought up to date before the pause screen comes in.
  if (gamePaused) refreshSwitches();
  UIController::ShowScreen(gamePaused ? UIScreens::PauseScreen : UIScreens::GameplayScreen);
}

// Draws both sets of controls from the stored preferences. The tick marks show what is on while
// the toggles show what is muted: with music on, its tick is visible and mSoundToggle is off.
// mSoundToggle stands for music, mSfxToggle for effects.
void GameSceneUIController::refreshSwitches() {
  const bool music = PlayerPreference::isMusicEnabled(), sfx = PlayerPreference::isSFXEnabled();
  setShown(toggleMusicTickMark, music);
  setShown(toggleSFXTickMark, sfx);
  if (auto* t = mSoundToggle.Get()) t->SetIsOn(!music, false);
  if (auto* t = mSfxToggle.Get()) t->SetIsOn(!sfx, false);
}

// Without a SoundManager the preference is flipped directly, so the switch still works. The redraw
// comes last because it reads the setting back.
void GameSceneUIController::ToggleMusic() {
  if (auto* s = SoundManager::instance())
    s->ToggleMusic();
  else
    PlayerPreference::setIsMusicEnabled(!PlayerPreference::isMusicEnabled());
  refreshSwitches();
}

void GameSceneUIController::ToggleSFX() {
  if (auto* s = SoundManager::instance())
    s->ToggleFX();
  else
    PlayerPreference::setIsSFXEnabled(!PlayerPreference::isSFXEnabled());
  refreshSwitches();
}

// Saves the music setting before muting, for revertBGSfxToOriginalState, which does nothing until
// the flag is raised here. Call it once per mute: a second call would save the muted state as the
// one to restore.
void GameSceneUIController::MusicOff() {
  mMusicDefVal = PlayerPreference::isMusicEnabled();
  mIsMusicSfxToggledAutomactically = true;
  if (mMusicDefVal) ToggleMusic();
}

// Saves the effects setting, then toggles only if effects were on; an unconditional toggle would
// switch them on for a player who had them off.
void GameSceneUIController::SFXOff() {
  mSFXDefVal = PlayerPreference::isSFXEnabled();
  if (mSFXDefVal) ToggleSFX();
}

void GameSceneUIController::revertBGSfxToOriginalState() {
  if (!mIsMusicSfxToggledAutomactically) return;
  if (auto* s = SoundManager::instance()) {
    // The saved values are passed explicitly, so the result does not depend on how the switches
    // stand at this moment.
    s->ToggleFX(mSFXDefVal);
    s->ToggleMusic(mMusicDefVal);
  }
  refreshSwitches();
}

void GameSceneUIController::ShowGameRulesWindow() {
  ShowWindow(UIWindows::GameRulesWindow);
}
void GameSceneUIController::ShowHowToPlayWindow() {
  ShowWindow(UIWindows::HowToPlayWindow);
}

void GameSceneUIController::QuitGame() {
  auto self = HandleAs<GameSceneUIController>();
  // Read before Show, because afterwards showingDialog() would be true for this very dialog. It
  // keeps the destructive mark off some other dialog that was already open.
  const bool asked = !DialogBox::showingDialog();  // a request while one shows is dropped
  DialogBox::Show(Game::GetLocTxt(LKeys::QUIT), Game::GetLocTxt(LKeys::QUITCONFIRMATION),
                  Game::GetLocTxt(LKeys::QUIT), Game::GetLocTxt(LKeys::CANCEL),
                  [self](bool yes, bool cancelled) {
                    if (!self || !yes || cancelled) return;
                    if (auto* t = self->table.Get()) {
                      // Stopped before leaving, so the countdown cannot start another game during
                      // the way out.
                      t->cancelNewGameTimer();
                      if (t->isOnlineGame() && t->mRoomMgr) t->mRoomMgr->DisconnectFromRoomServiceEx();
                    }
                    // The break between games: an interstitial over the way back to the menu.
                    if (ZelkUiFramework::UIHooks::InterstitialReady())
                      ZelkUiFramework::UIHooks::ShowInterstitial();
                    self->DoQuit();
                  });
  if (asked) DialogBox::MarkYesDestructive();  // quitting is drawn as a warning; Enter cancels
}

void GameSceneUIController::DoQuit() {
  auto self = HandleAs<GameSceneUIController>();
  // A screen transition running now (the result's countdown going back to the table) would drop the
  // hiding below together with the step that leaves: the player would stay on the table behind the
  // loading screen. Wait for it.
  if (Game::tweeningUI) {
    InvokeDelayed(
        [self] {
          if (self) self->DoQuit();
        },
        0.05);
    return;
  }
  const auto loading = [] { DialogBox::ShowLoadingScreen(Game::GetLocTxt(LKeys::PLEASEWAIT)); };
  if (Game::uiScreen == int(UIScreens::PauseScreen)) {
    HideScreen(UIScreens::PauseScreen, false, nullptr, [self, loading] {
      if (!self) return;
      loading();
      // From the pause screen the order is hide, loading screen, one second's wait, then the scene
      // load.
      self->InvokeDelayed(
          [self] {
            if (self) self->ContinueToMainMenu();
          },
          1.0);
    });
  } else if (Game::uiScreen == int(UIScreens::GameOverScreen)) {
    loading();
    // On as the hiding begins; a result screen already closed (its countdown is taking the player back
    // to the table) has no beginning, only the end.
    const auto leave = [self] {
      if (self) self->ContinueToMainMenu();
    };
    // The same step is given for the beginning and the end, so it may run twice;
    // didGoBackToMainMenu turns the second run into a no-op.
    HideScreen(UIScreens::GameOverScreen, false, leave, leave);
  } else {
    loading();
    ContinueToMainMenu();
  }
}

void GameSceneUIController::ContinueToMainMenu() {
  if (didGoBackToMainMenu) return;
  didGoBackToMainMenu = true;
  // The quit dialog may have disconnected already, hence the inRoom() test; other ways out reach
  // this point still in the room.
  if (auto* t = table.Get(); t && t->isOnlineGame() && t->mRoomMgr && t->mRoomMgr->inRoom())
    t->mRoomMgr->DisconnectFromRoomServiceEx();
  const std::string to = leaveTo.empty() ? TitleSceneName() : leaveTo;
  // The callback holds its own copy of the name and nothing of the controller, which the new scene
  // replaces. The loading screen is taken down even when the load fails, so it cannot stay up for
  // good.
  GetEngine().Scenes().LoadSceneAsync(to, engine::LoadSceneMode::Single, [to](engine::Scene* scene) {
    DialogBox::HideLoadingScreen();
    if (!scene) engine::log::Warn("The table cannot return to \"{}\": no such scene is registered", to);
  });
}

// --- Online ---

void GameSceneUIController::showDialog(const std::string& title, const std::string& body,
                                       const std::string& yes, const std::string& no,
                                       std::function<void(bool)> callback) {
  // Folds the dialog's two flags into one answer: true only for a yes that was not a cancellation.
  DialogBox::Show(title, body, yes, no, [callback](bool ok, bool cancelled) {
    if (callback) callback(ok && !cancelled);
  });
}

void GameSceneUIController::showAlert(const std::string& title, const std::string& body,
                                      const std::string& ok, std::function<void()> callback) {
  // An alert has one outcome, so the callback runs however the box was closed.
  DialogBox::Show(title, body, ok, [callback](bool, bool) {
    if (callback) callback();
  });
}

std::string GameSceneUIController::gameTitle() const {
  return ZelkUiFramework::GameSkinData::gameSkin().currentGameData().gameTitle;
}

void GameSceneUIController::hideLoadingScreen() {
  DialogBox::HideLoadingScreen();
}

bool GameSceneUIController::showingLoadingScreen() const {
  return DialogBox::showingLoadingScreen();
}

void GameSceneUIController::closeDialogAsCancelled() {
  if (DialogBox::showingDialog()) DialogBox::CloseDialogWithCancelCallback();
}

// The platform's share sheet, the main menu's too (on the desktop: the clipboard, a mail, a toast).
void GameSceneUIController::share(const std::string& message, const std::string& title,
                                  const std::string& subject) {
  ZelkUiFramework::ShareSheet::Current().Share(message, title, subject);
}

void GameSceneUIController::showRejoinPanel(const std::string& message) {
  if (auto* t = mRejoinNotificationText.Get()) t->SetText(message);
  setShown(mRejoinNotification, true);
}

void GameSceneUIController::hideRejoinPanel() {
  setShown(mRejoinNotification, false);
}

void GameSceneUIController::enableChatButton() {
  if (Game::isOnlineGame()) setShown(mChatButton, true);
}

void GameSceneUIController::disableChatButton() {
  setShown(mChatButton, false);
}

void GameSceneUIController::ShowChatWindow() {
  if (Game::playMode != Game::PlayModes::OnlinePrivate) return ShowWindow(UIWindows::ChatWindow);
  mIsShwoingPWFChatWindow = true;
  setShown(mChatNotofocation, false);
  auto self = HandleAs<GameSceneUIController>();
  // The panel is given the whole history, which includes lines that arrived while the window was
  // closed.
  ShowWindow(UIWindows::ChatWindowPWF, nullptr, [self] {
    if (self)
      if (auto* panel = self->mChatWindowPWF.Get()) panel->updateChat(self->mChatText);
  });
}

void GameSceneUIController::CloseChatWindow() {
  if (Game::playMode != Game::PlayModes::OnlinePrivate) return HideWindow(UIWindows::ChatWindow);
  mIsShwoingPWFChatWindow = false;
  HideWindow(UIWindows::ChatWindowPWF);
}

bool GameSceneUIController::chatWindowOpen() const {
  return mIsShwoingPWFChatWindow;
}

void GameSceneUIController::onChatMessage(const std::string& line) {
  if (Game::playMode != Game::PlayModes::OnlinePrivate) return;
  // Stored whether or not the window is open; only an open panel also gets the line at once.
  mChatText += line;
  if (auto* panel = mChatWindowPWF.Get(); panel && mIsShwoingPWFChatWindow) panel->onRecvChatMessage(line);
}

void GameSceneUIController::onPrepareForChat() {
  mChatText.clear();
  if (auto* panel = mChatWindowPWF.Get()) panel->updateChat("");
}

void GameSceneUIController::ContinueToMenu() {
  if (Game::playMode == Game::PlayModes::OnlinePrivate) revertBGSfxToOriginalState();
  const std::string to = TitleSceneName();
  DialogBox::ShowLoadingScreen(Game::GetLocTxt(LKeys::PLEASEWAIT));
  GetEngine().Scenes().LoadSceneAsync(to, engine::LoadSceneMode::Single,
                                      [](engine::Scene*) { DialogBox::HideLoadingScreen(); });
}

}  // namespace ruvo::tableview
