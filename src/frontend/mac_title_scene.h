// The desktop title "MacTitleScene" (skin 10): the local profile, offline play with a player count,
// online random and private play (enabled once an online table exists in the build), the music and
// sound switches, the back key and the quit dialog. No login, no bets, no backend.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/canvas/button.h"
#include "platform/canvas/input_field.h"
#include "platform/canvas/text.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "platform/engine/scene.h"
#include "ui/ui_button.h"
#include "ui/ui_controller.h"

namespace ruvo {

class SoundManager;
class TitleSettings;

class MacTitleScene : public ZelkUiFramework::UIController {
 public:
  using ObjectRef = engine::Handle<engine::GameObject>;

  ObjectRef mProfileDlg;
  engine::Handle<SoundManager> mSoundMgr;
  ObjectRef mSelectPlayersDlg;
  std::array<engine::Handle<canvas::Toggle>, 3> mSelectPlayerToggles;
  ObjectRef mNoInternetDlg;
  ObjectRef mPrivateRoomDlg;
  ObjectRef mPrivateRoomJoinDlg;
  ObjectRef mQuitDlg;
  engine::Handle<canvas::InputField> mRoomCodeInputField;
  bool isShowingPlayerSelDlg = false;
  bool isShowingPvtRoomlDlg = false;
  bool isShowingPvtRoomJoinlDlg = false;
  bool isShowingQuitDlg = false;
  bool isShowingNoNetDlg = false;
  // The settings window (name, avatar, language, music, effects) and its logic.
  ObjectRef mSettingsDlg, mSettingsBtn;
  engine::Handle<TitleSettings> mSettings;
  bool isShowingSettingsDlg = false;
  engine::Handle<canvas::Toggle> mSfxToggle;    // on while effects are off
  engine::Handle<canvas::Toggle> mSoundToggle;  // on while music is off
  engine::Handle<canvas::Image> mAvatar;
  engine::Handle<canvas::Text> mName;
  engine::Handle<canvas::Text> mVersion;

  // The buttons of the title page, for the keyboard and the tests.
  engine::Handle<ZelkUiFramework::UIButton> mOfflineBtn, mOnlineBtn, mFriendsBtn, mQuitBtn, mStartBtn;

  // Online play needs the room client; until a build installs it, the online buttons are disabled.
  static inline bool onlinePlayAvailable = false;
  // The network check before an online table: calls done(true) when the network is there. Without one
  // installed the network counts as absent.
  static inline std::function<void(std::function<void(bool)> done)> networkCheck;

  void InitApp() override;
  void HandleBack() override;

  void onPlayOfflineGame();
  void onPlayOnlineGame();
  void onPlayWithFriends();
  void onCreatePrivateRoom();
  void onJoinPrivateRoom();
  void onLoadGameScene();
  void ToggleMusic();
  void ToggleSFX();
  void onCloseClick();
  void showQuitDialog();
  void hideQuitDialog();

  void showPlayerSelectionDialog();
  void hidePlayerSelectionDialog();
  void showPrivateRoomDialog();
  void hidePrivateRoomDialog();
  void showPrivateRoomJoinDialog();
  void hidePrivateRoomJoinDialog();
  void showNoInternetDialog();
  void hideNoInternetDialog();
  void onSettingsClick();
  void onSaveSettings();
  void showSettingsDialog();
  void hideSettingsDialog();
  // Shows the stored avatar and name on the profile panel.
  void refreshProfile();

  // The seat count the player-count toggles stand for (the first toggle that is on), or 0.
  int selectedPlayerCount() const;
  void selectPlayerCount(int count);

 private:
  void setupProfile();
  void refreshSoundToggles();
  void playTap();
  void runNetworkCheck();
  void loadTableScenes();
  void setPanel(ObjectRef& panel, bool& flag, UIWindows window, bool show);
  std::vector<engine::Subscription> subscriptions_;
};

// Builds the title scene: canvas, background, profile, buttons, the panels and the controller.
void buildMacTitleScene(engine::Scene& scene);

}  // namespace ruvo
