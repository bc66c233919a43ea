// The table scene's screen controller: the gameplay screen (pause, stake, help), the pause screen with
// the music and sound switches, the result screen holding the result panel, the rules and how-to-play
// windows and the ways back to the title. It is the table's TableHud.
#pragma once

#include <string>

#include "platform/canvas/button.h"
#include "platform/canvas/text.h"
#include "platform/engine/tween.h"
#include "table/table_hud.h"
#include "table/table_widgets.h"
#include "ui/ui_controller.h"

namespace ruvo {
class GameScene;
}

namespace ruvo::tableview {

class UIChatPanel;
class UIChatPanelPWF;

class GameSceneUIController : public ZelkUiFramework::UIController, public TableHud {
 public:
  engine::Handle<canvas::Text> gamePlayScreenCoinsLabel;
  ObjectRef toggleMusicTickMark, toggleSFXTickMark, mBetsIcon;
  engine::Handle<canvas::Toggle> mSfxToggle, mSoundToggle;  // on = muted
  bool gamePaused = false;
  bool didGoBackToMainMenu = false;
  bool mSFXDefVal = true, mMusicDefVal = true, mIsMusicSfxToggledAutomactically = false;
  engine::Handle<GameScene> table;
  // The scene to load on leaving; empty: the title of the skin ("MacTitleScene" or "IntroScene").
  std::string leaveTo;
  int displayedBet = 0;
  // Online parts.
  ObjectRef mRejoinNotification, mChatButton, mChatNotofocation;
  engine::Handle<canvas::Text> mRejoinNotificationText;
  bool mIsShwoingPWFChatWindow = false;
  std::string mChatText;  // the private-room chat history
  engine::Handle<UIChatPanel> mChatWindow;
  engine::Handle<UIChatPanelPWF> mChatWindowPWF;

  // TableHud.
  void ShowScreen(int screen, std::function<void()> onComplete, bool forceClose) override;
  int CurrentScreen() const override;
  void updateCollectiveBet(int amount) override;
  bool pauseScreenShown() const override { return gamePaused; }
  void closeChatWindow() override { CloseChatWindow(); }
  void showDialog(const std::string& title, const std::string& body, const std::string& yes,
                  const std::string& no, std::function<void(bool)> callback) override;
  void showAlert(const std::string& title, const std::string& body, const std::string& ok,
                 std::function<void()> callback) override;
  std::string gameTitle() const override;
  void hideLoadingScreen() override;
  bool showingLoadingScreen() const override;
  void closeDialogAsCancelled() override;
  void share(const std::string& message, const std::string& title, const std::string& subject) override;
  void showRejoinPanel(const std::string& message) override;
  void hideRejoinPanel() override;
  void enableChatButton() override;
  void disableChatButton() override;
  void showChatWindow() override { ShowChatWindow(); }
  bool chatWindowOpen() const override;
  void onChatMessage(const std::string& line) override;
  void onPrepareForChat() override;
  void ContinueToMenu() override;

  void InitApp() override;
  void HandleBack() override;
  void OnDestroy() override;

  void TogglePauseScreen();
  void QuitGame();
  void DoQuit();
  void ContinueToMainMenu() override;
  void ToggleMusic();
  void ToggleSFX();
  void MusicOff();
  void SFXOff();
  void revertBGSfxToOriginalState();
  void ShowGameRulesWindow();
  void ShowHowToPlayWindow();
  void ShowChatWindow();
  void CloseChatWindow();
  // The title scene the table returns to on this skin.
  static std::string TitleSceneName();

 private:
  void refreshSwitches();
  engine::TweenHandle betTween_;
};

// Builds the HUD's canvas, screens and windows under `hud` and returns its controller.
GameSceneUIController* BuildTableHud(engine::GameObject& hud, GameScene& table);

}  // namespace ruvo::tableview
