// The main menu scene "IntroScene" of the phone skins: the start-up splash, the first-run language
// choice, the guest registration (name and avatar), the login, the header (name, coins, level), the
// choice of game mode, number of players and stake, the check that the stake is affordable, the start
// of the table scenes, the back key and quitting. The backend is reached through MenuBackend.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/localization/l_keys.h"
#include "common/localization/language_code.h"
#include "platform/canvas/image.h"
#include "platform/canvas/input_field.h"
#include "platform/canvas/scroll_view.h"
#include "platform/canvas/text.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "ui/ui_controller.h"
#include "ui/ui_style.h"

namespace ruvo {

class RoomTypeScreen;
class PvtRoomTypeWindow;
class PvtRoomJoinScreen;

// One avatar tile of the guest login window.
class UIGuestAvatar : public engine::Component {
 public:
  engine::Handle<canvas::Image> avatarSprite;
  engine::Handle<canvas::Image> bgSprite;  // its colour marks the selection
  int index = 0;                           // the avatar's position in the skin's list
  std::function<void()> onTap;             // set by the menu: selects this tile
};

// A bar from 0 to 1: the fill object's right edge stands at the value (the header's level progress).
class UISlider : public engine::Component {
 public:
  engine::Handle<engine::GameObject> fill;
  float value() const { return value_; }
  void setValue(float v);

 private:
  float value_ = 0;
};

class IntroScreenUIController : public ZelkUiFramework::UIController {
 public:
  using ObjectRef = engine::Handle<engine::GameObject>;
  template <class T>
  using Ref = engine::Handle<T>;

  float _splashScreenDisplayDuration = 2;
  Ref<canvas::Text> splashScreenStatusLabel;
  Ref<engine::GameObject> _splashscreenLangButtonEnglish, _splashscreenLangButtonFrench,
      _splashscreenLangButtonItalian, _splashscreenLangButtondeutsch, _splashscreenLangButtonPortugues,
      _splashscreenLangButtonSpanish;
  ObjectRef _selectLangButtons;
  Ref<canvas::Text> mainMenuProfileNameLabel, versionLabel, mainMenuCoinsLabel;
  Ref<canvas::Image> _mainMenuProfileImage;
  Ref<UISlider> _mainMenuProfileLevelSlider;
  Ref<canvas::Text> mainMenuLevelLabel;  // "Level N" beside the slider
  ObjectRef _shareButton, _playerProfileButton;
  ObjectRef _guestAvatarTemplate, _guestAvatarParent;
  // Makes one tile like the template under the parent (the scene's builder sets it).
  std::function<UIGuestAvatar*(engine::GameObject& parent, int index)> guestAvatarTileFactory;
  std::vector<Ref<UIGuestAvatar>> guestAvatars;
  std::shared_ptr<ZelkUiFramework::UIColorStyle> _guestAvatarSelectedColor, _guestAvatarDeselectedColor;
  Ref<canvas::InputField> _guestNameInputField;
  Ref<canvas::ScrollRect> _avatarScrollView;
  Ref<RoomTypeScreen> mBeteSelWindow, mBeteSelWindowIOS;
  Ref<PvtRoomTypeWindow> mPvtRoomTypeWindow;
  Ref<PvtRoomJoinScreen> mPvtRoomJoinScreen;
  Ref<canvas::InputField> mRoomCodeInputField;

  // True when this build is older than the one the remote configuration asks for (the room manager
  // answers it and shows its own update prompt); unset: never.
  static inline std::function<bool()> checkForNewVersion;

  void InitApp() override;
  void HandleBack() override;

  // Button operations.
  void PlayOfflineGame();
  void PlayOnlineRandom();
  void PlayOnlinePrivate();
  void createPrivateRoom();
  void joinPrivateRoom();
  void onJoinPrivateGame(canvas::InputField* editbox);
  void onJoinPrivateGameFromField() { onJoinPrivateGame(mRoomCodeInputField.Get()); }
  void onLoadGameScene();
  void onHideRoomTypeScreen();
  void onChangeBetAmount(int value);
  void SubmitUserName();
  void ShowQuitDialog();

  // Steps of the start-up and registration.
  void CloseSplashScreen();
  void ShowLoginScreenButtons();
  void ShowGuestLoginWindow();
  void SelectAvatar(canvas::Image* spriteBG, int index);
  void ChangeLanguage(ZelkUiFramework::LanguageCode code);
  void ContinueToMainMenu();
  void LoadGameScene(int gamemode);  // a Game::PlayModes value
  void onShowRoomTypeScreen();
  void onNotEnoughCoins(int minCoinsRequired);
  void SetupGameSpecificStats();

  // The name as registration keeps it: leading and trailing white space trimmed, every run of white
  // space made one space, then every character other than ASCII letters, digits and the space deleted.
  static std::string CleanName(std::string_view typed);
  // The header's name: the first 6 characters.
  static constexpr int kHeaderNameLength = 6;

  // Virtual-time figures the tests read.
  static constexpr float kCoinsCountTime = 1.0f, kCoinsCountDelay = 0.1f;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool skinUsesBackend() const;
  bool windowOpen(UIWindows window) const;
  void resetAvatarTiles();
  void buildGuestAvatarTiles();
  void showError(ZelkUiFramework::LKeys key);
  void startGuestLogin();
  void onBackendSetupComplete(bool success);
  void onLogin(bool success);
  void refreshHeader();
  void onCoinsChanged(int prevBalance, int curBalance);
  void onXPChanged(bool animate);
  void loadTableScenes();
  bool onlineActionAllowed();
  bool outdatedBuild();
  void copyStoredChoices();
  void openBetWindow();
  UIWindows betWindowId() const;

  std::vector<engine::Subscription> enabledSubscriptions_;
  engine::Subscription setupComplete_, loginStatus_;
  engine::TweenHandle coinsTween_, sliderTween_, scrollTween_;
  float shownCoins_ = 0;
};

// Builds the scene: canvas, the splash, language, main menu screens, the guest login, bet and
// private-room windows, and the controller.
void buildIntroScene(engine::Scene& scene);

}  // namespace ruvo
