// The main menu's profile window, its editor (name and avatar, stored through the backend so they come
// back on a reinstall) and logging out.
#include <cmath>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "common/bad_word_filter.h"
#include "common/extension_utils.h"
#include "common/sound_manager.h"
#include "frontend/intro_screen_ui_controller.h"
#include "frontend/menu_backend.h"
#include "net/room_network_manager.h"
#include "platform/engine/device.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/sprite_library.h"
#include "ui/ui_framework.h"

namespace ruvo {

using ZelkUiFramework::LKeys;

namespace {

// Gives the fallback both when there is no style object and when the style has no current entry,
// so callers need no checks of their own.
engine::Color StyleColor(const std::shared_ptr<ZelkUiFramework::UIColorStyle>& style,
                         engine::Color fallback) {
  if (!style) return fallback;
  const auto* entry = style->currentStyle();
  return entry ? entry->color : fallback;
}

// Fallbacks for the avatar tiles, used when the controller's selected or deselected style gives no
// colour.
const engine::Color kSelectedTile{0.25f, 0.8f, 0.55f, 1}, kDeselectedTile{0.2f, 0.24f, 0.3f, 1};

// An empty name leaves the image as it was. The tint goes back to white because the image may
// carry a placeholder colour, such as the profile avatar's grey, which would darken the picture.
void SetSprite(canvas::Image* image, const std::string& sprite, int size) {
  if (!image || sprite.empty()) return;
  image->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(sprite, size, size);
  image->color = {1, 1, 1, 1};
}

}  // namespace

// Returns the message to show, or nothing when the name is acceptable. size() counts bytes, so an
// accented letter in UTF-8 takes two of the allowed length: "ab" is too short, while "éa" has
// three bytes and passes the lower bound. A filter that gives no answer counts as finding no bad
// word.
std::optional<LKeys> IntroScreenUIController::NameProblem(const std::string& cleaned) {
  if (cleaned.size() < 3 || cleaned.size() > kMaxNameLength) return LKeys::PLAYERNAMEERROR;
  if (BadWordFilter::ContainsBadWord(cleaned).value_or(false)) return LKeys::BADWORDINNAME;
  return std::nullopt;
}

// The connection is tested first, so the login message appears only when the device is online but
// has no session.
bool IntroScreenUIController::profileGuardsPass() {
  if (!CheckIfConnectedToInternet()) return false;
  if (MenuBackend::Current().loggedInToCurrentSession()) return true;
  showError(LKeys::NOTLOGGEDINMESSAGE);
  return false;
}

void IntroScreenUIController::ShowPlayerProfileWindow() {
  if (profileGuardsPass()) openProfileWindow();
}

void IntroScreenUIController::openProfileWindow() {
  // UpdateProfile and CloseUpdateProfileWindow also come through here, which is how the editor
  // gives way to the profile window.
  ShowWindow(UIWindows::ProfileWindow);  // closes the editor when it is the window on top
  for (auto* button : {&_updateProfileButton, &_profileWindowEditNameButton})
    if (auto* o = button->Get()) o->SetActive(true);
  fillProfileWindow();
}

// Writes the values the device already holds at once; the picture and the level arrive through
// callbacks, which may find the controller or its labels gone and test for that.
void IntroScreenUIController::fillProfileWindow() {
  auto set = [](const Ref<canvas::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
  };
  set(_profileWindowPlayerNameLabel, PlayerProfile::playerName());
  set(_profileWindowPlayerCoinsLabel, std::to_string(PlayerProfile::totalCoins()));
  set(_profileWindowGamePlayedStatsLabel, std::to_string(PlayerProfile::gamesPlayed()));
  set(_profileWindowPlayerGamesWonLabel, std::to_string(PlayerProfile::gamesWon()));
  // Shown before the picture is asked for, so that a callback answering immediately can still hide
  // it.
  if (auto* loader = _profileLoader.Get()) loader->SetActive(true);
  auto self = HandleAs<IntroScreenUIController>();
  MenuBackend::Current().GetLocalPlayerProfileImage([self](const std::string& sprite) {
    if (!self || sprite.empty()) return;
    SetSprite(self->_profileWindowPlayerProfileSprite.Get(), sprite, 200);
    if (auto* loader = self->_profileLoader.Get()) loader->SetActive(false);
  });
  // A fade left from an earlier copy is stopped before the hint is hidden, so reopening the window
  // starts without it.
  copiedHintTween_.Kill();
  if (auto* hint = _accountIDCopiedHintText.Get()) hint->GetGameObject().SetActive(false);
  set(_profileWindowPlayerLevelLabel, "");
  set(_accountIDLabel, Game::GetLocTxt(LKeys::PROFILEID) + ": " + MenuBackend::Current().accountID());
  Game::GetPlayerLevel([self](int level, float normalizedXP, bool, int xp, int nextLevelXP) {
    if (!self) return;
    if (self->_profileWindowPlayerLevelLabel)
      self->_profileWindowPlayerLevelLabel->SetText(Game::GetLocTxt(LKeys::LEVEL) + ": " +
                                                    std::to_string(level) + "\nXP: " + std::to_string(xp) +
                                                    "/" + std::to_string(nextLevelXP));
    UISlider* slider = self->_profileWindowProfileLevelSlider.Get();
    if (!slider) return;
    // The previous animation is stopped before the current value is read, so the new one starts
    // from where the bar really stands and two never write to it together.
    self->profileSliderTween_.Kill();
    const float from = slider->value();
    auto sliderRef = slider->HandleAs<UISlider>();
    // A falling value is run quickly: from 0.8 to 0.1, as after a new level, takes 0.1 seconds,
    // while 0.2 to 0.6 takes a full second. Both wait half a second first.
    self->profileSliderTween_ =
        engine::tween::Float(*self, from, normalizedXP, normalizedXP < from ? 0.1f : 1.0f,
                             [sliderRef](float v) {
                               if (sliderRef) sliderRef->setValue(v);
                             })
            .SetEase(engine::Ease::CubicIn)
            .SetDelay(0.5f);
  });
}

// The id is copied even when there is no hint label to show for it.
void IntroScreenUIController::CopyUserID() {
  engine::Device::Current().SetClipboardText(MenuBackend::Current().accountID());
  auto* hint = _accountIDCopiedHintText.Get();
  if (!hint) return;
  hint->GetGameObject().SetActive(true);
  // The last fade may have left the text fully transparent, so activating the object alone would
  // not make it visible again.
  hint->color.a = 1;
  auto hintRef = hint->HandleAs<canvas::Text>();
  // A second tap during the fade restarts it instead of letting two fades write the same alpha.
  copiedHintTween_.Kill();
  copiedHintTween_ = engine::tween::Float(*this, 1.0f, 0.0f, 1.0f, [hintRef](float a) {
    if (hintRef) hintRef->color.a = a;
  });
}

void IntroScreenUIController::ShowUpdateProfileWindow() {
  if (Game::tweeningUI) return;
  // The row starts a little scrolled, at 0.3, and the callback given to ShowWindow slides it back
  // to 0 over one second. The vertical position is kept.
  if (auto* scroll = _updateAvatarScrollView.Get())
    scroll->SetNormalizedPosition({0.3f, scroll->NormalizedPosition().y});
  auto self = HandleAs<IntroScreenUIController>();
  ShowWindow(UIWindows::UpdateProfileWindow, [self] {
    if (!self) return;
    if (auto* scroll = self->_updateAvatarScrollView.Get()) {
      auto scrollRef = scroll->HandleAs<canvas::ScrollRect>();
      self->updateScrollTween_ = engine::tween::Float(*self, 0.3f, 0.0f, 1.0f, [scrollRef](float x) {
                                   if (scrollRef)
                                     scrollRef->SetNormalizedPosition({x, scrollRef->NormalizedPosition().y});
                                 }).SetEase(engine::Ease::CircInOut);
    }
  });
  // Remembers the stored avatar so CloseUpdateProfileWindow can put it back; UpdateProfile moves
  // this mark when a choice is applied.
  _tmpGuestAvatarIndex = PlayerProfile::guestAvatarIndex();
  // -1 means that no tile has been tapped since the editor opened or since the last submit.
  _selectedUpdatePlayerProfileIndex = -1;
  buildUpdateAvatarTiles();
}

// The editor's tiles are made at its first opening and only coloured again later: the same pictures in
// the same order each time.
void IntroScreenUIController::buildUpdateAvatarTiles() {
  auto* parent = _updateGuestAvatarParent.Get();
  const engine::Color off = StyleColor(_guestAvatarDeselectedColor, kDeselectedTile);
  auto self = HandleAs<IntroScreenUIController>();
  // If the parent or the factory is missing the list stays empty, so a later opening tries again.
  if (updateGuestAvatars.empty() && parent && guestAvatarTileFactory) {
    const auto& pictures = ZelkUiFramework::GameSkinData::gameSkin().currentGameData().guestAvatars;
    for (size_t i = 0; i < pictures.size(); ++i) {
      UIGuestAvatar* avatar = guestAvatarTileFactory(*parent, int(i));
      if (!avatar) continue;
      avatar->GetGameObject().SetActive(true);
      avatar->index = int(i);
      SetSprite(avatar->avatarSprite.Get(), pictures[i], 128);
      auto tileRef = avatar->HandleAs<UIGuestAvatar>();
      // The handler holds handles to the controller and the tile, and looks up the background only
      // when the tap comes.
      avatar->onTap = [self, tileRef] {
        if (self && tileRef) self->SelectUpdateAvatar(tileRef->bgSprite.Get(), tileRef->index);
      };
      updateGuestAvatars.push_back(tileRef);
    }
  }
  // All tiles are cleared first, because the last visit may have ended with a tile selected but
  // never submitted.
  for (const auto& tile : updateGuestAvatars)
    if (tile)
      if (auto* bg = tile->bgSprite.Get()) bg->color = off;
  if (_updateGuestNameInputField) _updateGuestNameInputField->SetText(PlayerProfile::playerName());
  const int chosen = PlayerProfile::guestAvatarIndex();
  // An index of -1, no avatar chosen yet, highlights nothing; with eight tiles only 0 to 7 pass.
  if (chosen >= 0 && chosen < int(updateGuestAvatars.size()))
    if (auto* bg = updateGuestAvatars[size_t(chosen)]->bgSprite.Get())
      bg->color = StyleColor(_guestAvatarSelectedColor, kSelectedTile);
}

// Changes colours and the pending index only. The stored profile stays untouched, so leaving the
// editor needs no undo for a mere tap.
void IntroScreenUIController::SelectUpdateAvatar(canvas::Image* spriteBG, int index) {
  const engine::Color off = StyleColor(_guestAvatarDeselectedColor, kDeselectedTile);
  for (const auto& tile : updateGuestAvatars)
    if (tile)
      if (auto* bg = tile->bgSprite.Get()) bg->color = off;
  if (spriteBG) spriteBG->color = StyleColor(_guestAvatarSelectedColor, kSelectedTile);
  _selectedUpdatePlayerProfileIndex = index;  // applied on submit
}

void IntroScreenUIController::SubmitUpdateUserName() {
  UpdateProfile(_updateGuestNameInputField ? _updateGuestNameInputField->GetText() : std::string());
}

// Applies the avatar first and the name second. The avatar is stored and saved on the device even
// if the name is then refused; the name goes to the backend and is settled in its callback.
void IntroScreenUIController::UpdateProfile(const std::string& typed) {
  if (savingProfile_) return;  // the backend has not answered the last submit yet
  const std::string name = CleanName(typed);
  // A profile without an avatar must get one before anything is saved. With a stored index of -1,
  // tapping tile 3 is enough to pass.
  if (PlayerProfile::guestAvatarIndex() == -1 && _selectedUpdatePlayerProfileIndex < 0)
    return showError(LKeys::CHOOSESUITABLEAVATAR);
  // The avatar choice counts even when the name is refused below.
  const bool avatarChanged = _selectedUpdatePlayerProfileIndex >= 0 &&
                             _selectedUpdatePlayerProfileIndex != PlayerProfile::guestAvatarIndex();
  // Comes after avatarChanged is worked out, since storing makes both indices equal. With 2 stored
  // and 5 tapped, the flag is true, the profile becomes 5 and the pending index returns to -1.
  if (_selectedUpdatePlayerProfileIndex >= 0) {
    PlayerProfile::setGuestAvatarIndex(_selectedUpdatePlayerProfileIndex);
    _selectedUpdatePlayerProfileIndex = -1;
  }
  // What the editor goes back to on closing is now the applied avatar.
  _tmpGuestAvatarIndex = PlayerProfile::guestAvatarIndex();
  if (avatarChanged) {
    MenuBackend::Current().UpdateUserAvatarURL(std::to_string(PlayerProfile::guestAvatarIndex()));
    refreshHeaderAvatar();
  }
  // Saved before the name is checked, because a bad name returns on the next line.
  PlayerPreference::save();
  if (auto problem = NameProblem(name)) return showError(*problem);
  if (!avatarChanged)  // the account gets the avatar with every good name, as the device has it
    MenuBackend::Current().UpdateUserAvatarURL(std::to_string(PlayerProfile::guestAvatarIndex()));
  // The name becomes the profile's once the backend has stored it, so a name it refuses is kept nowhere.
  savingProfile_ = true;
  DialogBox::ShowLoadingScreen(Game::GetLocTxt(LKeys::PLEASEWAIT));
  auto self = HandleAs<IntroScreenUIController>();
  MenuBackend::Current().UpdateUserTitleDisplayName(name, [self](bool ok, bool refused) {
    if (!self) return;
    // Cleared on failure too, so the player can submit again from the editor, which stays open
    // until a success reaches openProfileWindow.
    self->savingProfile_ = false;
    DialogBox::HideLoadingScreen();
    // A refusal by the backend is reported as a name error, other failures as a general one.
    if (!ok) return self->showError(refused ? LKeys::PLAYERNAMEERROR : LKeys::SOMETHINGWENTWRONG);
    PlayerPreference::save();
    self->refreshHeaderAvatar();
    self->openProfileWindow();
  });
}

// The picture is asked for again rather than passed in, so the header shows what the backend
// reports as the player's image.
void IntroScreenUIController::refreshHeaderAvatar() {
  auto self = HandleAs<IntroScreenUIController>();
  MenuBackend::Current().GetLocalPlayerProfileImage([self](const std::string& sprite) {
    if (self) SetSprite(self->_mainMenuProfileImage.Get(), sprite, 160);
  });
}

void IntroScreenUIController::CloseUpdateProfileWindow() {
  // Undoes no submitted choice: after opening with avatar 2 and submitting 5 with a bad name, the
  // mark is already 5 and closing keeps 5.
  PlayerProfile::setGuestAvatarIndex(_tmpGuestAvatarIndex);
  _selectedUpdatePlayerProfileIndex = -1;
  openProfileWindow();
}

// Nothing changes until the player confirms. Then the chat is disconnected, the session ended and
// the setup event subscribed to again, before the window and the screen change.
void IntroScreenUIController::LogOutFromBackend() {
  auto self = HandleAs<IntroScreenUIController>();
  DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::AREYOUSURETOLOGOUT),
                  Game::GetLocTxt(LKeys::LOGOUT), Game::GetLocTxt(LKeys::CANCEL), [self](bool yes, bool) {
                    if (!yes || !self) return;
                    if (auto* room = RoomNetworkManager::instance()) room->DisconnectChat();
                    if (self->_guestNameInputField) self->_guestNameInputField->SetText("");
                    MenuBackend::Current().Logout();
                    // The next registration's login ends in a setup complete the menu must hear.
                    self->setupComplete_ =
                        MenuBackend::Current().onBackendSetupCompleteEvent.Subscribe([self](bool success) {
                          if (self) self->onBackendSetupComplete(success);
                        });
                    // The steps are chained through callbacks: the profile window hides, the login
                    // screen is shown, and only then are the avatar tiles reset and the login
                    // buttons brought up. Each step tests the handle again, since time passes
                    // between them.
                    self->HideWindow(UIWindows::ProfileWindow, nullptr, [self] {
                      if (!self) return;
                      self->ShowScreen(UIScreens::LoginScreen, nullptr, [self] {
                        if (!self) return;
                        self->resetAvatarTiles();
                        self->ShowLoginScreenButtons();
                      });
                    });
                  });
}

}  // namespace ruvo
