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

  // TableHud.
  void ShowScreen(int screen, std::function<void()> onComplete, bool forceClose) override;
  int CurrentScreen() const override;
  void updateCollectiveBet(int amount) override;
  bool pauseScreenShown() const override { return gamePaused; }

  void InitApp() override;
  void HandleBack() override;
  void OnDestroy() override;

  void TogglePauseScreen();
  void QuitGame();
  void DoQuit();
  void ContinueToMainMenu();
  void ToggleMusic();
  void ToggleSFX();
  void MusicOff();
  void SFXOff();
  void revertBGSfxToOriginalState();
  void ShowGameRulesWindow();
  void ShowHowToPlayWindow();
  // The title scene the table returns to on this skin.
  static std::string TitleSceneName();

 private:
  void refreshSwitches();
  engine::TweenHandle betTween_;
};

// Builds the HUD's canvas, screens and windows under `hud` and returns its controller.
GameSceneUIController* BuildTableHud(engine::GameObject& hud, GameScene& table);

}  // namespace ruvo::tableview
