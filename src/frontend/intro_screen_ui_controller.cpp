/*
 * Drives the menu from start-up to the point where a table scene loads. CloseSplashScreen picks
 * between the main menu, the language choice and the guest window; a submitted name then runs
 * through startGuestLogin and the backend's setup-complete event into ContinueToMainMenu. From
 * there the play buttons set the game mode, open the stake window through LoadGameScene and reach
 * the table through onLoadGameScene, which checks the coins. Event subscriptions made while the
 * controller is enabled keep the header's name, coins and level current. Callbacks that may come
 * late mostly hold a handle to the controller and test it before use.
 */
#include "frontend/intro_screen_ui_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "backend/achievements_handler.h"
#include "backend/backend_manager.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "cards/game_manager.h"
#include "common/bad_word_filter.h"
#include "common/extension_utils.h"
#include "common/sound_manager.h"
#include "frontend/daily_rewards_interface.h"
#include "frontend/menu_backend.h"
#include "frontend/menu_backend_manager.h"
#include "frontend/room_type_screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/sprite_library.h"
#include "ui/ui_framework.h"
#include "ui/ui_hooks.h"
#include "ui/ui_localization.h"

namespace ruvo {

using ZelkUiFramework::LanguageCode;
using ZelkUiFramework::LKeys;

namespace {

constexpr const char* kGuestLoginType = "Guest";
// The skin index for which betWindowId picks the iOS stake window; other indexes get the ordinary
// one.
constexpr int kSkinWithIOSBetWindow = 2;

const ZelkUiFramework::GameData& SkinData() {
  return ZelkUiFramework::GameSkinData::gameSkin().currentGameData();
}

// Falls back both when the scene set no style and when the style has no entry for the current
// skin, so callers can paint without a check of their own.
engine::Color CurrentColor(const std::shared_ptr<ZelkUiFramework::UIColorStyle>& style,
                           engine::Color fallback) {
  if (!style) return fallback;
  const auto* entry = style->currentStyle();
  return entry ? entry->color : fallback;
}

// Tests the space and the range from tab to carriage return (9 to 13) directly, so the answer does
// not depend on the C locale as std::isspace does.
bool IsWhiteSpace(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Narrows a half-open range from both ends. Text of nothing but white space ends with first equal
// to last and gives an empty string, which is what the empty-room-code check in onJoinPrivateGame
// relies on.
std::string Trimmed(std::string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && IsWhiteSpace(static_cast<unsigned char>(s[first])))
    ++first;
  while (last > first && IsWhiteSpace(static_cast<unsigned char>(s[last - 1])))
    --last;
  return std::string(s.substr(first, last - first));
}

}  // namespace

// The value is clamped before it is stored, so value() stays within 0 to 1 and a tween can start
// from it. 1.3 becomes 1 and the fill spans its whole parent; at 0 the fill object is switched
// off. The value is kept even when no fill is set.
void UISlider::setValue(float v) {
  value_ = std::clamp(v, 0.0f, 1.0f);
  if (auto* f = fill.Get()) {
    f->GetTransform().SetAnchors({0, 0}, {value_, 1});
    f->SetActive(value_ > 0);
  }
}

// Works in three passes: trim, collapse, filter. "  Jo   Ann! " becomes "Jo   Ann!", then "Jo
// Ann!", then "Jo Ann". The result is pure ASCII, so its size() counts characters and the length
// limits can be compared with it directly.
std::string IntroScreenUIController::CleanName(std::string_view typed) {
  const std::string trimmed = Trimmed(typed);
  std::string collapsed;
  for (size_t i = 0; i < trimmed.size(); ++i) {
    const auto c = static_cast<unsigned char>(trimmed[i]);
    if (!IsWhiteSpace(c)) {
      collapsed += char(c);
      continue;
    }
    // One space stands for the whole run. The inner loop stops on the run's last white-space byte,
    // and the outer loop's ++i then steps past it.
    collapsed += ' ';
    while (i + 1 < trimmed.size() && IsWhiteSpace(static_cast<unsigned char>(trimmed[i + 1])))
      ++i;
  }
  // Bytes from 0x80 up are dropped before isalnum sees them, so a UTF-8 letter disappears whole
  // rather than leaving half a sequence: "José" becomes "Jos".
  std::string out;
  for (unsigned char c : collapsed)
    if (c == ' ' || (c < 0x80 && std::isalnum(c))) out += char(c);
  return out;
}

// The branch point for start-up and registration: a skin in another game mode registers locally
// and goes without the login and the daily reward check.
bool IntroScreenUIController::skinUsesBackend() const {
  return SkinData().gameMode == int(ZelkUiFramework::GameMode::Online);
}

// A window the scene does not have counts as closed.
bool IntroScreenUIController::windowOpen(UIWindows window) const {
  const UIWindow* w = GetWindow(window);
  return w && w->IsActive();
}

void IntroScreenUIController::OnEnable() {
  auto self = HandleAs<IntroScreenUIController>();
  // The subscriptions live in enabledSubscriptions_, and OnDisable ends them by clearing that
  // list. A new listener for the enabled time belongs there too, or it would go on after the menu
  // is disabled.
  enabledSubscriptions_.push_back(PlayerProfile::onPlayerXPModifiedEvent.Subscribe([self](int) {
    if (self) self->onXPChanged(true);
  }));
  enabledSubscriptions_.push_back(
      PlayerProfile::onPlayerNameUpdatedEvent.Subscribe([self](const std::string& n) {
        if (self && self->mainMenuProfileNameLabel)
          self->mainMenuProfileNameLabel->SetText(ExtensionUtils::Truncate(n, kHeaderNameLength));
      }));
  // One handler serves both the online and the offline balance, so a change to either one runs the
  // same count in the header.
  auto coins = [self](int prev, int cur) {
    if (self) self->onCoinsChanged(prev, cur);
  };
  enabledSubscriptions_.push_back(Currency::onPlayerCoinsUpdatedEvent.Subscribe(coins));
  enabledSubscriptions_.push_back(PlayerPreference::onPlayerOfflineCoinsUpdatedEvent.Subscribe(coins));
  // Texts the menu writes itself (the level caption, the profile window's lines) follow the language.
  languageListener_ =
      ZelkUiFramework::UILocalization::Table().AddLanguageChangedListener([self](LanguageCode) {
        if (!self) return;
        self->onXPChanged(true);
        if (self->windowOpen(UIWindows::ProfileWindow)) self->fillProfileWindow();
      });
  enabledSubscriptions_.push_back(MenuBackend::Current().onLoginEvent.Subscribe(
      [self](bool success, const std::string&, bool, const std::string&) {
        if (self) self->onLogin(success);
      }));
}

// The language listener is registered by id and is not an engine::Subscription, so clearing the
// list does not end it. An id of 0 means that none is registered.
void IntroScreenUIController::OnDisable() {
  enabledSubscriptions_.clear();
  if (languageListener_)
    ZelkUiFramework::UILocalization::Table().RemoveLanguageChangedListener(languageListener_);
  languageListener_ = 0;
}

void IntroScreenUIController::OnDestroy() {
  // Some delayed calls, such as the splash's end and the daily rewards retry, capture a bare this
  // and must not run once the controller is gone.
  CancelInvoke();
  setupComplete_.Reset();
  loginStatus_.Reset();
  // This callback is static and would otherwise outlive the scene's controller.
  BackendManager::showLoginScreen = nullptr;
}

void IntroScreenUIController::InitApp() {
  // The base set-up runs first, because the code below already shows screens.
  UIController::InitApp();
  // The game's backend manager serves the menu when the application gave it the online services.
  if (UseBackendManagerForMenu(GetEngine().Scenes().PersistentScene())) {
    auto self = HandleAs<IntroScreenUIController>();
    // Only this kind of backend reports login progress as text; with another one the cast gives
    // null and the splash label is written just by the menu itself.
    if (auto* backend = dynamic_cast<BackendManagerMenuBackend*>(&MenuBackend::Current()))
      loginStatus_ = backend->onLoginStatusEvent.Subscribe([self](const std::string& status) {
        if (self && self->splashScreenStatusLabel) self->splashScreenStatusLabel->SetText(status);
      });
    // A first login the backend could not serve: the language choice and the guest window again.
    BackendManager::showLoginScreen = [self] {
      if (!self) return;
      self->ShowScreen(UIScreens::LoginScreen, nullptr, [self] {
        if (self) self->ShowLoginScreenButtons();
      });
    };
  }
  if (versionLabel) versionLabel->SetText("V " + SkinData().bundleVersionAndroid);
  if (auto* manager = GameManager::instance()) manager->introScreenUIController = GetHandle();
  buildGuestAvatarTiles();
  GetIosMoreGamesURL(false);
  // A session that is already logged in needs no splash and no second login, so the menu comes up
  // at once.
  if (MenuBackend::Current().loggedInToCurrentSession()) {
    ContinueToMainMenu();
  } else {
    ShowScreen(UIScreens::SplashScreen);
    Invoke("CloseSplashScreen", _splashScreenDisplayDuration, [this] { CloseSplashScreen(); });
  }
  // The splash's language buttons choose the language, then go on to the login buttons.
  const std::pair<ObjectRef*, LanguageCode> languages[] = {
      {&_splashscreenLangButtonEnglish, LanguageCode::en},
      {&_splashscreenLangButtonFrench, LanguageCode::fr},
      {&_splashscreenLangButtonItalian, LanguageCode::it},
      {&_splashscreenLangButtondeutsch, LanguageCode::de},
      {&_splashscreenLangButtonPortugues, LanguageCode::pt},
      {&_splashscreenLangButtonSpanish, LanguageCode::es}};
  auto self = HandleAs<IntroScreenUIController>();
  // The table of buttons is local, so each listener takes its own copy of the language code.
  // Buttons missing from the scene, or objects without a UIButton, are passed over.
  for (const auto& [button, code] : languages)
    if (auto* o = button->Get())
      if (auto* b = o->GetComponent<ZelkUiFramework::UIButton>())
        b->AddListener([self, code = code] {
          if (!self) return;
          // The order matters: ChangeLanguage sets the "language chosen" flag, and without it
          // ShowLoginScreenButtons would show the language buttons again instead of the guest
          // window.
          self->ChangeLanguage(code);
          self->ShowLoginScreenButtons();
        });
  // The settings screen's language buttons only choose the language.
  const std::pair<ObjectRef*, LanguageCode> settingsLanguages[] = {
      {&_langButtonEnglish, LanguageCode::en},   {&_langButtonFrench, LanguageCode::fr},
      {&_langButtonItalian, LanguageCode::it},   {&_langButtondeutsch, LanguageCode::de},
      {&_langButtonPortugues, LanguageCode::pt}, {&_langButtonSpanish, LanguageCode::es}};
  for (const auto& [button, code] : settingsLanguages)
    if (auto* o = button->Get())
      if (auto* b = o->GetComponent<ZelkUiFramework::UIButton>())
        b->AddListener([self, code = code] {
          if (self) self->ChangeLanguage(code);
        });
  ZelkUiFramework::UIHooks::MainMenuStarted();
}

// Fills the guest window's row with one tile for each picture of the skin. Without a template or a
// parent there is no row, and without a factory no tile is made.
void IntroScreenUIController::buildGuestAvatarTiles() {
  auto* templ = _guestAvatarTemplate.Get();
  auto* parent = _guestAvatarParent.Get();
  if (!templ || !parent) return;
  templ->SetActive(false);
  const auto& pictures = SkinData().guestAvatars;
  auto self = HandleAs<IntroScreenUIController>();
  for (size_t i = 0; i < pictures.size(); ++i) {
    UIGuestAvatar* avatar = guestAvatarTileFactory ? guestAvatarTileFactory(*parent, int(i)) : nullptr;
    if (!avatar) continue;
    avatar->GetGameObject().SetActive(true);
    // The index is the picture's place in the skin's list, not the tile's place in guestAvatars.
    // The two differ as soon as the factory returns null for a picture, so the profile must be
    // given this index.
    avatar->index = int(i);
    if (auto* image = avatar->avatarSprite.Get()) {
      image->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(pictures[i], 128, 128);
      image->color = {1, 1, 1, 1};
    }
    auto tileRef = avatar->HandleAs<UIGuestAvatar>();
    // The tile may be destroyed before a tap arrives, so the closure holds handles to the tile and
    // the menu instead of pointers.
    avatar->onTap = [self, tileRef] {
      if (self && tileRef) self->SelectAvatar(tileRef->bgSprite.Get(), tileRef->index);
    };
    guestAvatars.push_back(avatar->HandleAs<UIGuestAvatar>());
  }
  // The row starts 30 percent along; ShowGuestLoginWindow later scrolls it from this same 0.3 back
  // to 0, so the two numbers have to match or the row would jump.
  if (auto* scroll = _avatarScrollView.Get())
    scroll->SetNormalizedPosition({0.3f, scroll->NormalizedPosition().y});
}

void IntroScreenUIController::resetAvatarTiles() {
  const engine::Color off = CurrentColor(_guestAvatarDeselectedColor, {0.2f, 0.24f, 0.3f, 1});
  for (const auto& tile : guestAvatars)
    if (tile)
      if (auto* bg = tile->bgSprite.Get()) bg->color = off;
}

// All tiles are painted as unselected first, which leaves at most one marked. The index goes to
// the profile at once, and SubmitUserName reads it there, with -1 standing for no choice yet.
void IntroScreenUIController::SelectAvatar(canvas::Image* spriteBG, int index) {
  resetAvatarTiles();
  if (spriteBG) spriteBG->color = CurrentColor(_guestAvatarSelectedColor, {0.25f, 0.8f, 0.55f, 1});
  PlayerProfile::setGuestAvatarIndex(index);
}

void IntroScreenUIController::ChangeLanguage(LanguageCode code) {
  // This flag also counts on later starts: CloseSplashScreen goes straight to the guest window
  // once a language has been chosen. Hence the save at the end of the method.
  PlayerPreference::setDefaultLangSelected(true);
  if (auto* sm = SoundManager::instance()) sm->PlayOneShot(AudioClips::ButtonTap, 1.0f);
  ZelkUiFramework::UILocalization::SetLanguage(code);  // stores the code and refreshes every label
  UpdateSelectedLangColor();
  PlayerPreference::save();
}

// The start-up decision, taken when the splash time is over. Without a backend, a registered
// player goes to the menu and others to the guest window. With one and a network, a registered
// player logs in, and a new one gets the language choice or the guest window. Offline, a
// registered player still gets the menu, but a first run ends in a dialog that quits, since
// registration needs the backend.
void IntroScreenUIController::CloseSplashScreen() {
  if (!skinUsesBackend()) {
    if (PlayerPreference::isLoggedIn()) return ContinueToMainMenu();
    auto self = HandleAs<IntroScreenUIController>();
    return ShowWindow(UIWindows::GuestLoginWindow, nullptr, [self] {
      if (self) self->resetAvatarTiles();
    });
  }
  if (Game::isConnectedToInternet()) {
    auto self = HandleAs<IntroScreenUIController>();
    // Subscribed before Login is called, so that an answer which comes quickly still finds its
    // listener. onBackendSetupComplete is what leads on to the main menu.
    setupComplete_ = MenuBackend::Current().onBackendSetupCompleteEvent.Subscribe([self](bool success) {
      if (self) self->onBackendSetupComplete(success);
    });
    if (MenuBackend::Current().loggedInToCurrentSession()) return ContinueToMainMenu();
    if (PlayerPreference::isLoggedIn()) {
      // The splash stays up during the login, so its status label is the place to say what is
      // going on.
      if (splashScreenStatusLabel) splashScreenStatusLabel->SetText(Game::GetLocTxt(LKeys::LOGGINGIN));
      return MenuBackend::Current().Login(PlayerPreference::loginType());
    }
    if (PlayerPreference::defaultLangSelected()) return ShowGuestLoginWindow();
    return ShowScreen(UIScreens::LoginScreen, nullptr, [self] {
      if (!self) return;
      self->resetAvatarTiles();
      self->ShowLoginScreenButtons();
    });
  }
  if (!PlayerPreference::isLoggedIn()) {
    auto self = HandleAs<IntroScreenUIController>();
    DialogBox::Show(Game::GetLocTxt(LKeys::NONET), Game::GetLocTxt(LKeys::CHECKCONNECTION),
                    Game::GetLocTxt(LKeys::OK), [self](bool, bool) {
                      if (self) self->GetEngine().Quit();
                    });
    return;
  }
  ContinueToMainMenu();  // registered before: offline use
}

// The menu opens on failure as well as on success, so a player is not held on the splash by a
// backend that fails to set up. Just the promotion check depends on success.
void IntroScreenUIController::onBackendSetupComplete(bool success) {
  setupComplete_.Reset();
  // The exchange stands first so that the flag is cleared whatever the other conditions say. After
  // a failed registration, a later ordinary login must not push the typed name and avatar to the
  // account.
  if (std::exchange(registering_, false) && success && !MenuBackend::Current().isNewAccount())
    onRegisteredOnExistingAccount();
  ContinueToMainMenu();
  SetupGameSpecificStats();
  if (!success) return;
  auto self = HandleAs<IntroScreenUIController>();
  Invoke("CheckForPeboAds", kPeboAdsDelay, [self] {
    if (self) self->CheckForPeboAds();
  });
}

void IntroScreenUIController::onLogin(bool success) {
  // Success needs nothing here, since the setup-complete event carries the flow on. A failed login
  // of an already registered player does not bring up the registration either.
  if (success || PlayerPreference::isLoggedIn()) return;
  // A first login failed: back to the language choice, or with a language chosen the guest window, so
  // the screen is never left without a way on.
  auto self = HandleAs<IntroScreenUIController>();
  ShowScreen(UIScreens::LoginScreen, nullptr, [self] {
    if (self) self->ShowLoginScreenButtons();
  });
}

// The device's guest id names one account: registering again after a logout logs in to it, and the login
// would bring back the account's old name and avatar. The player just typed a name and tapped a face,
// so those go to the account instead.
void IntroScreenUIController::onRegisteredOnExistingAccount() {
  const std::string typed = MenuBackend::Current().guestname();
  // If "Anna" was typed and the login brought back "Bob", the two differ and "Anna" is sent. If
  // they are equal, the request is spared.
  if (!typed.empty() && typed != PlayerProfile::playerName())
    MenuBackend::Current().UpdateUserTitleDisplayName(typed, [](bool, bool) {});
  // -1 means that no avatar was recorded at registration, and then the account's own avatar stays.
  if (chosenAvatarAtRegistration_ >= 0) {
    PlayerProfile::setGuestAvatarIndex(chosenAvatarAtRegistration_);
    MenuBackend::Current().UpdateUserAvatarURL(std::to_string(chosenAvatarAtRegistration_));
  }
}

// Shows one of two steps: the language buttons until a language has been chosen, then the guest
// window with those buttons hidden.
void IntroScreenUIController::ShowLoginScreenButtons() {
  if (!PlayerPreference::defaultLangSelected()) {
    if (auto* g = _selectLangButtons.Get()) g->SetActive(true);
    return;
  }
  if (auto* g = _selectLangButtons.Get()) g->SetActive(false);
  ShowGuestLoginWindow();
}

void IntroScreenUIController::ShowGuestLoginWindow() {
  auto self = HandleAs<IntroScreenUIController>();
  // Registration cannot go on without a network, so here the connection check is given a callback
  // that quits the game.
  if (!CheckIfConnectedToInternet(true, [self] {
        if (self) self->GetEngine().Quit();
      }))
    return;
  ShowWindow(UIWindows::GuestLoginWindow, nullptr, [self] {
    if (!self) return;
    // The row scrolls once so the player sees there are more faces.
    if (auto* scroll = self->_avatarScrollView.Get()) {
      auto scrollRef = scroll->HandleAs<canvas::ScrollRect>();
      // Runs from 0.3 to 0 over one second and keeps the vertical position as it is. The scroll
      // view is reached through a handle, because it may go away while the tween runs.
      self->scrollTween_ = engine::tween::Float(*self, 0.3f, 0.0f, 1.0f, [scrollRef](float x) {
                             if (scrollRef)
                               scrollRef->SetNormalizedPosition({x, scrollRef->NormalizedPosition().y});
                           }).SetEase(engine::Ease::CircInOut);
    }
  });
}

void IntroScreenUIController::showError(LKeys key) {
  DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(key), Game::GetLocTxt(LKeys::OK),
                  [](bool, bool) {});
}

void IntroScreenUIController::SubmitUserName() {
  if (!CheckIfConnectedToInternet()) return;
  // A missing input field counts as an empty name, which the length check then refuses.
  const std::string name = CleanName(_guestNameInputField ? _guestNameInputField->GetText() : std::string());
  if (!skinUsesBackend()) {
    // A skin without a backend checks just the length, 3 to 25 characters after cleaning: "Al" is
    // refused and "Ann" taken. It asks for no avatar and can finish registering right here.
    if (name.size() < 3 || name.size() > kMaxNameLength) return showError(LKeys::PLAYERNAMEERROR);
    MenuBackend::Current().setGuestname(name);
    PlayerProfile::setPlayerName(name);
    PlayerPreference::setIsLoggedIn(true);
    PlayerPreference::save();
    HideWindow(UIWindows::GuestLoginWindow);
    return ContinueToMainMenu();
  }
  if (PlayerProfile::guestAvatarIndex() == -1) return showError(LKeys::CHOOSESUITABLEAVATAR);
  if (auto problem = NameProblem(name)) return showError(*problem);
  registering_ = true;
  // A copy is kept because the login may replace the profile's avatar with the account's;
  // onRegisteredOnExistingAccount puts this one back.
  chosenAvatarAtRegistration_ = PlayerProfile::guestAvatarIndex();
  MenuBackend::Current().setGuestname(name);
  PlayerProfile::setPlayerName(name);
  PlayerPreference::save();
  auto self = HandleAs<IntroScreenUIController>();
  // The steps are chained through callbacks: the window hides, then the splash is shown, then the
  // login starts. That way the splash's status label is in place before startGuestLogin writes to
  // it.
  HideWindow(UIWindows::GuestLoginWindow, nullptr, [self] {
    if (self)
      self->ShowScreen(UIScreens::SplashScreen, nullptr, [self] {
        if (self) self->startGuestLogin();
      });
  });
}

void IntroScreenUIController::startGuestLogin() {
  if (splashScreenStatusLabel) splashScreenStatusLabel->SetText(Game::GetLocTxt(LKeys::LOGGINGIN));
  // A subscription from CloseSplashScreen may still be waiting and is then reused. After an
  // earlier answer it has been dropped, so a new registration has to subscribe again.
  if (!setupComplete_.Attached()) {
    auto self = HandleAs<IntroScreenUIController>();
    setupComplete_ = MenuBackend::Current().onBackendSetupCompleteEvent.Subscribe([self](bool success) {
      if (self) self->onBackendSetupComplete(success);
    });
  }
  MenuBackend::Current().Login(kGuestLoginType);
}

// The common end of all start-up paths. It may run with no login at all, so what needs the backend
// (sharing, profile, daily rewards) depends on the skin's mode, and the header is filled from the
// stored profile.
void IntroScreenUIController::ContinueToMainMenu() {
  const bool backend = skinUsesBackend();
  auto self = HandleAs<IntroScreenUIController>();
  ShowScreen(UIScreens::MainMenuScreen, nullptr, [self, backend] {
    if (!self) return;
    if (backend && MenuBackend::Current().isNewAccount())
      DialogBox::ShowToastMessage(Game::GetLocTxt(LKeys::TIPYOUCANCHANGEUSERNAME), 3);
    self->Invoke("Rate", kRateDelay, [self] {
      if (self) self->Rate();
    });
  });
  for (auto* button : {&_shareButton, &_playerProfileButton})
    if (auto* o = button->Get()) o->SetActive(backend);
  refreshHeader();
  Game::SetUIState(int(UIScreens::MainMenuScreen));
  ZelkUiFramework::UIHooks::HideBanner();
  // The play buttons and the back key do nothing while this flag is set, so it is cleared for the
  // menu to respond.
  Game::tweeningUI = false;
  copyStoredChoices();
  Invoke("ShowBanner", 1.5, [] { ZelkUiFramework::UIHooks::ShowBanner(); });
  if (backend && offerDailyRewards) CheckForDailyRewards();
}

void IntroScreenUIController::CheckForDailyRewards() {
  auto* manager = BackendManager::instance();
  if (!manager || !manager->CanCallBackend()) return;
  if (auto* ui = _dailyRewards.Get()) ui->Init();
}

void IntroScreenUIController::OpenDailyRewardsWindowWhenFree() {
  // Also ends the retry loop: if the window was opened some other way in the meantime, no further
  // call is scheduled.
  if (windowOpen(UIWindows::DailyRewardsWindow)) return;
  // The answer may come while the menu is still arriving or another window (a dialog's owner) is up: the
  // window waits for the main menu to be free rather than closing what the player looks at.
  auto* top = UIGame::activeScreen.Get();
  const UIWindow* other = UIGame::activeWindow.Get();
  if (Game::tweeningUI || (other && other->IsActive()) || !top ||
      top->screenName != UIScreens::MainMenuScreen) {
    // Looks again every quarter of a second until no tween runs, no other window is active and the
    // main menu is the top screen.
    Invoke("OpenDailyRewardsWindow", 0.25f, [this] { OpenDailyRewardsWindowWhenFree(); });
    return;
  }
  ShowWindow(UIWindows::DailyRewardsWindow);
}

void IntroScreenUIController::ShowDailyRewardsWindow() {
  if (!CheckIfConnectedToInternet()) return;
  auto* manager = BackendManager::instance();
  if (!manager || !manager->loggedInToCurrentSession)
    return DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::NOTLOGGEDINMESSAGE),
                           Game::GetLocTxt(LKeys::OK), [](bool, bool) {});
  if (auto* ui = _dailyRewards.Get()) ui->Init(true);
}

void IntroScreenUIController::refreshHeader() {
  if (mainMenuProfileNameLabel)
    mainMenuProfileNameLabel->SetText(
        ExtensionUtils::Truncate(PlayerProfile::playerName(), kHeaderNameLength));
  // A count still running would overwrite the exact total written here on its next step.
  coinsTween_.Kill();
  shownCoins_ = float(PlayerProfile::totalCoins());
  if (mainMenuCoinsLabel) mainMenuCoinsLabel->SetText(std::to_string(PlayerProfile::totalCoins()));
  const auto& avatars = SkinData().guestAvatars;
  const int index = PlayerProfile::guestAvatarIndex();
  // The stored index can be -1, or too high for a skin with fewer pictures; in both cases the
  // picture already shown stays.
  if (_mainMenuProfileImage && index >= 0 && index < int(avatars.size())) {
    _mainMenuProfileImage->sprite =
        ZelkUiFramework::SpriteLibrary::Current().Get(avatars[size_t(index)], 160, 160);
    _mainMenuProfileImage->color = {1, 1, 1, 1};
  }
  onXPChanged(true);
}

// Counts the label from the old balance to the new one. Going from 1000 to 1500, it shows 1000 at
// once, waits 0.1 s, then climbs for 1 s, quickly at first and slower near the end. A count in
// progress is killed first, so two tweens never write to the label together.
void IntroScreenUIController::onCoinsChanged(int prevBalance, int curBalance) {
  coinsTween_.Kill();
  shownCoins_ = float(prevBalance);
  auto label = mainMenuCoinsLabel;
  if (label) label->SetText(std::to_string(prevBalance));
  coinsTween_ = engine::tween::Float(*this, float(prevBalance), float(curBalance), kCoinsCountTime,
                                     [this, label](float v) {
                                       shownCoins_ = v;
                                       // Truncation keeps fractions out of the label: 1234.7 shows
                                       // as 1234.
                                       if (label) label->SetText(std::to_string(int(std::trunc(v))));
                                     })
                    .SetEase(engine::Ease::CubicOut)
                    .SetDelay(kCoinsCountDelay);
}

// Also called for a changed language, since the level caption is composed here. The level and the
// bar's value come through a callback, so nothing after the GetPlayerLevel call may rely on them
// being set.
void IntroScreenUIController::onXPChanged(bool animate) {
  auto self = HandleAs<IntroScreenUIController>();
  Game::GetPlayerLevel([self, animate](int level, float normalizedXP, bool didLevelup, int, int) {
    if (!self) return;
    if (didLevelup) AchievementsHandler::CountLevelUp();
    if (self->mainMenuLevelLabel)
      self->mainMenuLevelLabel->SetText(Game::GetLocTxt(LKeys::LEVEL) + " " + std::to_string(level));
    UISlider* slider = self->_mainMenuProfileLevelSlider.Get();
    if (!slider) return;
    self->sliderTween_.Kill();
    // Read after the old tween is killed, so a new one starts where the bar stands now. From 0.9
    // to 0.1 the bar falls in 0.1 s; from 0.2 to 0.6 it rises in 1 s.
    const float from = slider->value();
    if (!animate) return slider->setValue(normalizedXP);
    // Down means a new level: the bar drops quickly; a rise fills over a second.
    const float duration = normalizedXP < from ? 0.1f : 1.0f;
    auto sliderRef = slider->HandleAs<UISlider>();
    self->sliderTween_ = engine::tween::Float(*self, from, normalizedXP, duration,
                                              [sliderRef](float v) {
                                                if (sliderRef) sliderRef->setValue(v);
                                              })
                             .SetEase(engine::Ease::CubicIn)
                             .SetDelay(0.5f);
  });
}

// The stored preferences are the source and GameConsts holds the working copy, so this has to run
// after a stored choice changes.
void IntroScreenUIController::copyStoredChoices() {
  GameConsts::NUM_OF_PLAYERS = PlayerPreference::playerCount();
  GameConsts::PLAYER_BET_AMOUNT = PlayerPreference::playerBet();
}

// With no check installed, the build counts as current.
bool IntroScreenUIController::outdatedBuild() {
  return checkForNewVersion && checkForNewVersion();
}

// Stops at the first check that fails, so the player is not told about a missing login when the
// network is what is missing.
bool IntroScreenUIController::onlineActionAllowed() {
  if (!CheckIfConnectedToInternet()) return false;
  if (!MenuBackend::Current().loggedInToCurrentSession()) {
    showError(LKeys::NOTLOGGEDINMESSAGE);
    return false;
  }
  return !outdatedBuild();
}

void IntroScreenUIController::PlayOfflineGame() {
  if (Game::tweeningUI) return;
  // The mode must be set before openBetWindow, which passes Game::playMode on to LoadGameScene.
  Game::SetGameMode(Game::PlayModes::Offline);
  openBetWindow();
}

void IntroScreenUIController::PlayOnlineRandom() {
  if (Game::tweeningUI || !onlineActionAllowed()) return;
  LoadGameScene(int(Game::PlayModes::OnlineRandom));
}

void IntroScreenUIController::PlayOnlinePrivate() {
  if (Game::tweeningUI || !onlineActionAllowed()) return;
  Game::SetGameMode(Game::PlayModes::OnlinePrivate);
  // Voice chat is not part of this build, so there is no microphone permission to ask for.
  ShowWindow(UIWindows::PvtRoomTypeWindow);
}

void IntroScreenUIController::createPrivateRoom() {
  GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Create;
  LoadGameScene(int(Game::PlayModes::OnlinePrivate));
}

void IntroScreenUIController::joinPrivateRoom() {
  GameConsts::PVT_TABLE_MODE = GameConsts::PvtTableMode::Join;
  if (mRoomCodeInputField) mRoomCodeInputField->SetText("");
  ShowWindow(UIWindows::PvtRoomJoinWindow);
}

// Opens the stake window rather than a scene; the table itself is loaded by onLoadGameScene once
// the stake is settled. Offline play skips the network check.
void IntroScreenUIController::LoadGameScene(int gamemode) {
  if (outdatedBuild()) return;
  const auto mode = static_cast<Game::PlayModes>(gamemode);
  Game::SetGameMode(mode);
  GameConsts::NUM_OF_PLAYERS = PlayerPreference::playerCount();
  if (mode == Game::PlayModes::Offline || CheckIfConnectedToInternet()) onShowRoomTypeScreen();
}

void IntroScreenUIController::openBetWindow() {
  LoadGameScene(int(Game::playMode));
}

UIWindows IntroScreenUIController::betWindowId() const {
  return Game::currentSkinIndex() == kSkinWithIOSBetWindow ? UIWindows::BetSelectionWindowIOS
                                                           : UIWindows::BetSelectionWindow;
}

void IntroScreenUIController::onShowRoomTypeScreen() {
  const bool ios = betWindowId() == UIWindows::BetSelectionWindowIOS;
  // Has to be the window that belongs to betWindowId, or the callback would initialise one window
  // while the other is shown.
  Ref<RoomTypeScreen> window = ios ? mBeteSelWindowIOS : mBeteSelWindow;
  ShowWindow(betWindowId(), [window] {
    if (window) window->init();
  });
}

void IntroScreenUIController::onLoadGameScene() {
  if (Game::isOnlineGame() && !CheckIfConnectedToInternet()) return;
  const int coins = PlayerPreference::coins();
  const int bet = PlayerPreference::playerBet();
  // A balance equal to the stake is enough: 500 coins cover a stake of 500. With 0 coins play is
  // refused even at a stake of 0.
  if (coins > 0 && coins >= bet) return loadTableScenes();
  onNotEnoughCoins(bet);
}

void IntroScreenUIController::loadTableScenes() {
  auto& scenes = GetEngine().Scenes();
  // A Single load replaces the scenes that are open, so the HUD scene has to follow it and be
  // added on top. Skins without a HUD scene load just the table.
  scenes.LoadSceneAsync(Game::GAMESCENENAME, engine::LoadSceneMode::Single);
  if (scenes.Has(Game::GAMESCENEHUDNAME))
    scenes.LoadSceneAsync(Game::GAMESCENEHUDNAME, engine::LoadSceneMode::Additive);
}

void IntroScreenUIController::onNotEnoughCoins(int minCoinsRequired) {
  // No reward video can be ready without an advertising manager, so the prompt has one button.
  const std::string body = Game::GetLocTxt(LKeys::NOTENOUGHCOINS) + "\n" +
                           Game::GetLocTxt(LKeys::MINCOINSREQ) + " <size=30>" +
                           std::to_string(minCoinsRequired) + "</size>.\n";
  DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), body, Game::GetLocTxt(LKeys::OK), [](bool, bool) {});
}

void IntroScreenUIController::onHideRoomTypeScreen() {
  HandleBack();
}

// The stake is stored first, because HandleBack closes the window and then copies the stored stake
// into GameConsts.
void IntroScreenUIController::onChangeBetAmount(int value) {
  PlayerPreference::setPlayerBet(value);
  HandleBack();
}

void IntroScreenUIController::onJoinPrivateGame(canvas::InputField* editbox) {
  if (Game::isOnlineGame() && !CheckIfConnectedToInternet()) return;
  // " 1234 " is taken as "1234". "123" is refused, as a code needs at least four characters.
  const std::string code = Trimmed(editbox ? editbox->GetText() : std::string());
  if (code.empty()) return showError(LKeys::EMPTYROOMCODE);
  if (code.size() <= 3) return showError(LKeys::ROOMCODEMINDIGTS);
  GameConsts::PVT_ROOM_CODE = code;
  // With the private mode set, onLoadGameScene checks the network again and then applies the same
  // coin rule as for other games.
  Game::SetGameMode(Game::PlayModes::OnlinePrivate);
  onLoadGameScene();
}

void IntroScreenUIController::SetupGameSpecificStats() {
  for (const char* key : {"gamesPlayed", "gamesWon"}) {
    // The answer may come after the loop has moved on, so the callback keeps its own copy of the
    // key and uses it to tell which count it received.
    const std::string name = key;
    MenuBackend::Current().GetLocalPlayerTitleData(name, [name](bool ok, const std::string& value) {
      int parsed = 0;
      if (ok) {
        try {
          // std::stoi throws on text that does not start with a number or is out of range; such a
          // value counts as 0.
          parsed = std::stoi(value);
        } catch (...) {
          parsed = 0;
        }
      }
      if (name == "gamesPlayed")
        PlayerProfile::setGamesPlayed(parsed);
      else
        PlayerProfile::setGamesWon(parsed);
      if (!ok) MenuBackend::Current().UpdateUserData(name, "0", true);
    });
  }
}

// One press undoes one step, and the first case that fits wins. In the private-room flow, the join
// window and the stake window lead back to the room type window instead of closing to the menu.
void IntroScreenUIController::HandleBack() {
  if (Game::tweeningUI || DialogBox::showingLoadingScreen()) return;
  const auto screen = static_cast<UIScreens>(Game::uiScreen);
  if (screen == UIScreens::SplashScreen) return;
  const bool betOpen =
      windowOpen(UIWindows::BetSelectionWindow) || windowOpen(UIWindows::BetSelectionWindowIOS);
  if (windowOpen(UIWindows::PvtRoomJoinWindow) ||
      (betOpen && Game::playMode == Game::PlayModes::OnlinePrivate)) {
    ShowWindow(UIWindows::PvtRoomTypeWindow);
  } else if (DialogBox::showingDialog()) {
    DialogBox::ForceCloseDialogWithCancelCallback();
  } else if (int(screen) > int(UIScreens::MainMenuScreen) && screen <= UIScreens::SettingsScreen) {
    // An open window is closed before the screen is left. With none open, the screen whose enum
    // value is one lower is shown, so the order of UIScreens is part of this behaviour.
    if (IsAnyWindowOpen())
      HideAllWindows(false);
    else
      ShowScreen(static_cast<UIScreens>(int(screen) - 1));
  } else if (screen == UIScreens::LoginScreen || screen == UIScreens::MainMenuScreen) {
    if (windowOpen(UIWindows::GuestLoginWindow)) {
      // ShowLoginScreenButtons hid these buttons when it opened the guest window; they come back
      // so that the player can choose another language.
      if (auto* g = _selectLangButtons.Get()) g->SetActive(true);
      HideWindow(UIWindows::GuestLoginWindow);
      return;
    }
    if (windowOpen(UIWindows::UpdateProfileWindow)) return CloseUpdateProfileWindow();
    if (IsAnyWindowOpen())
      HideAllWindows(false);
    else
      ShowQuitDialog();  // no exit advertisement can be ready without an advertising manager
  }
  copyStoredChoices();
}

void IntroScreenUIController::ShowQuitDialog() {
  auto self = HandleAs<IntroScreenUIController>();
  // Read before Show, because afterwards it would be true for this dialog too. If another dialog
  // was already up, the marking is skipped.
  const bool asked = !DialogBox::showingDialog();
  DialogBox::Show(
      Game::GetLocTxt(LKeys::QUIT), Game::GetLocTxt(LKeys::QUITCONFIRMATION), Game::GetLocTxt(LKeys::QUIT),
      Game::GetLocTxt(LKeys::CANCEL),
      [self](bool yes, bool) {
        // Cancelling leaves the game as it is; on yes the preferences are saved before the engine
        // is told to quit.
        if (!yes || !self) return;
        PlayerPreference::save();
        self->GetEngine().Quit();
      },
      false, true);
  if (asked) DialogBox::MarkYesDestructive();
}

}  // namespace ruvo
