// The main menu scene "IntroScene" of the phone skins: the start-up splash, the first-run language
// choice, the guest registration (name and avatar), the login, the header (name, coins, level), the
// choice of game mode, number of players and stake, the check that the stake is affordable, the start
// of the table scenes, the back key and quitting; the profile window and its editor, logging out, the
// settings screen, the news and the feedback form (intro_profile.cpp, intro_settings.cpp); the rating
// prompt, sharing, more games and the cross-promotion (intro_retention.cpp). The backend is reached
// through MenuBackend.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/localization/l_keys.h"
#include "common/localization/language_code.h"
#include "common/localization/localization_table.h"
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

class FortuneWheelManager;
class RoomTypeScreen;
}  // namespace ruvo
namespace ZelkUiFramework {
class DailyRewardsInterface;
}
namespace ruvo {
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

  // The profile window and the profile editor (UpdateProfileWindow).
  Ref<canvas::Image> _profileWindowPlayerProfileSprite;
  Ref<canvas::Text> _profileWindowPlayerNameLabel, _profileWindowPlayerLevelLabel,
      _profileWindowPlayerCoinsLabel;
  ObjectRef _updateProfileButton, _profileWindowEditNameButton, _profileLoader;
  Ref<UISlider> _profileWindowProfileLevelSlider;
  Ref<canvas::Text> _profileWindowGamePlayedStatsLabel, _profileWindowPlayerGamesWonLabel;
  Ref<canvas::Text> _accountIDLabel, _accountIDCopiedHintText;
  ObjectRef _updateGuestAvatarParent;
  Ref<canvas::InputField> _updateGuestNameInputField;
  std::vector<Ref<UIGuestAvatar>> updateGuestAvatars;
  Ref<canvas::ScrollRect> _updateAvatarScrollView;
  int _tmpGuestAvatarIndex = -1;
  int _selectedUpdatePlayerProfileIndex = -1;
  // The settings screen: the two tick marks and the six language buttons.
  ObjectRef _toggleMusicTickMark, _toggleSFXTickMark;
  ObjectRef _langButtonEnglish, _langButtonFrench, _langButtonItalian, _langButtondeutsch,
      _langButtonPortugues, _langButtonSpanish;
  // The news window and the feedback form.
  Ref<canvas::Text> _titleNewsTitleText, _titleNewsBodyText;
  Ref<canvas::InputField> _feedbackTitleField, _feedbackDescriptionField;
  // The free-reward wheel, the content of DailyRewardWindow (fortune_wheel_build.cpp).
  Ref<FortuneWheelManager> _freeRewardManager;
  // The daily rewards window's logic.
  Ref<ZelkUiFramework::DailyRewardsInterface> _dailyRewards;

  // The cross-promotion window: its banner picture and button, the address the button opens; the maker's
  // page on the other store (from the skin's data).
  Ref<canvas::Image> _adBannerImage;
  ObjectRef _checkOutButton;
  std::string _downloadURL, _iosDeveloperUrl;

  // True when this build is older than the one the remote configuration asks for (the room manager
  // answers it and shows its own update prompt); unset: never.
  static inline std::function<bool()> checkForNewVersion;
  // Whether the main menu, coming up logged in, checks for a claimable daily reward and opens its window.
  // Tests of the menu's other windows turn it off, so the window does not cover what they tap.
  static inline bool offerDailyRewards = true;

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

  // Profile, settings, news and feedback (intro_profile.cpp, intro_settings.cpp).
  void ShowPlayerProfileWindow();
  void CopyUserID();
  void ShowUpdateProfileWindow();
  void SelectUpdateAvatar(canvas::Image* spriteBG, int index);
  void SubmitUpdateUserName();
  void UpdateProfile(const std::string& typed);
  void CloseUpdateProfileWindow();
  void LogOutFromBackend();
  void ShowSettingsScreen();
  void ToggleMusic();
  void ToggleSFX();
  void UpdateSelectedLangColor();
  void ShowTermsOfUse();
  void ShowFacebookPage();
  void ShowGameRulesWindow();
  void ShowHowToPlayWindow();
  void ShowTitleNewsWindow();
  void ShowUserReportingWindow();
  void SubmitFeedback();
  // Guards the network and the login, opens DailyRewardWindow and asks the server for the wheel.
  void ShowFreeRewardWindow();
  // Daily rewards: the check when the main menu comes up logged in (the window opens when a day is
  // claimable; silent otherwise), and the menu button's opening of the window.
  void CheckForDailyRewards();
  void ShowDailyRewardsWindow();
  // Opens the daily rewards window once the main menu is up with no other window over it.
  void OpenDailyRewardsWindowWhenFree();

  // Rating, sharing, the maker's other games and the cross-promotion (intro_retention.cpp).
  // The rating check, 3 s after the main menu shows: on launches that are multiples of 5 (from the
  // second), online, once per run, never after the player rated; a player who said no to the enjoying
  // question is asked again on multiples of 20.
  void Rate();
  void ShowRateUsRequestDialog();
  void RateNow();
  void ShareTheGame();
  void SharePrivateRoomCode();
  void ShowMoreGamesWindow();
  void GetIosMoreGamesURL(bool openLink);
  // 3 s after a successful backend setup: on launches that are multiples of 7 (from the second), online,
  // once per run, the promotion of the remote configuration with its picture from the game server.
  void CheckForPeboAds();
  void FetchPeboAdData();
  void OnVisitPeboAdsButtonTap();
  void ShowPeboWindow();
  static bool RatePromptDue(int launchCount, bool didRate);
  static bool PromotionDue(int launchCount);
  // The fixed English share texts (the platforms' share sheets take them as they are).
  static std::string GameShareText(const std::string& gameTitle, const std::string& message);
  static std::string RoomShareText(const std::string& gameTitle, const std::string& message,
                                   const std::string& roomCode);
  static std::string ShareSubject(const std::string& playerName, const std::string& gameTitle);
  // The backend's share message, or the stored copy when it sent none.
  static std::string ShareMessage();
  // The maker's page: the skin's apps section, "dev" or "developer" (baseGoogleLink), "?id=" the
  // skin's androidDeveloperID.
  static std::string MoreGamesUrl();
  static constexpr float kRateDelay = 3, kRateRequestDelay = 1, kPeboAdsDelay = 3;
  static constexpr int kPromotionPictureWidth = 800, kPromotionPictureHeight = 400;

  // The longest display name the backend stores (and so the longest the menu accepts).
  static constexpr size_t kMaxNameLength = 25;
  // The feedback form: the shortest description taken, and where the report goes (the player's mail
  // program opens with it written; nothing is sent by the game itself).
  static constexpr size_t kMinFeedbackDescription = 10;
  static constexpr const char* kFeedbackAddress = "feedback@ruvo.example.org";
  // The mail address the form opens: subject the title, body the description and the account id, every
  // byte outside letters, digits and "-._~" percent-encoded.
  static std::string FeedbackMailUrl(const std::string& title, const std::string& description,
                                     const std::string& accountId);

  // Steps of the start-up and registration.
  void CloseSplashScreen();
  void ShowLoginScreenButtons();
  void ShowGuestLoginWindow();
  void SelectAvatar(canvas::Image* spriteBG, int index);
  void ChangeLanguage(ZelkUiFramework::LanguageCode code);
  // Why a cleaned name cannot be taken (PLAYERNAMEERROR: fewer than 3 or more than kMaxNameLength
  // characters; BADWORDINNAME), or nothing.
  static std::optional<ZelkUiFramework::LKeys> NameProblem(const std::string& cleaned);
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
  bool profileGuardsPass();
  void openProfileWindow();
  void fillProfileWindow();
  void buildUpdateAvatarTiles();
  void refreshHeaderAvatar();
  void openUrlWithNetwork(const std::string& url);
  void onRegisteredOnExistingAccount();

  std::vector<engine::Subscription> enabledSubscriptions_;
  engine::Subscription setupComplete_, loginStatus_;
  engine::TweenHandle coinsTween_, sliderTween_, scrollTween_;
  engine::TweenHandle profileSliderTween_, copiedHintTween_, updateScrollTween_;
  float shownCoins_ = 0;
  bool registering_ = false;  // a guest name was just submitted: the login takes it to the account
  int chosenAvatarAtRegistration_ = -1;
  ZelkUiFramework::LocalizationTable::ListenerId languageListener_ = 0;
  bool savingProfile_ = false;
};

// Builds the scene: canvas, the splash, language, main menu screens, the guest login, bet and
// private-room windows, and the controller.
void buildIntroScene(engine::Scene& scene);

}  // namespace ruvo
