// The main menu's retention features: the rating prompt (after a question whether the player enjoys the
// game), sharing an invitation to the game or to a private room, the maker's other games and the
// cross-promotion window. No analytics leave the device, so the game events of these flows are not
// logged anywhere.
#include <nlohmann/json.hpp>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "common/extension_utils.h"
#include "frontend/game_redirect_system.h"
#include "frontend/intro_screen_ui_controller.h"
#include "frontend/menu_backend.h"
#include "platform/art/raster.h"
#include "platform/engine/device.h"
#include "platform/engine/log.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/share_sheet.h"
#include "ui/ui_button.h"
#include "ui/ui_framework.h"

namespace ruvo {

using ZelkUiFramework::LKeys;

namespace {

// Decides when the main menu asks for a rating or shows a promotion, and serves its sharing and
// store links. A rating runs from Rate through one or two dialogs to RateNow, with the answers
// kept in PlayerPreference. A promotion runs from CheckForPeboAds through the JSON data and a
// picture download to the window, whose button opens the address held in _downloadURL. A flag in
// Game for each of the two stops a second start while it is set. Callbacks hold a handle to the
// controller and test it, since the menu may be gone when they run.
const ZelkUiFramework::GameData& SkinData() {
  return ZelkUiFramework::GameSkinData::gameSkin().currentGameData();
}

}  // namespace

// ---- rating ----

bool IntroScreenUIController::RatePromptDue(int launchCount, bool didRate) {
  // Launches 5, 10 and 15 are due, 6 is not. The lower bound keeps out launch 0, which also
  // divides by 5.
  return launchCount >= 2 && launchCount % 5 == 0 && !didRate;
}

void IntroScreenUIController::Rate() {
  // A window or a dialog (the redirect's) over the menu: not now, and the run's one prompt is kept.
  if (IsAnyWindowOpen() || DialogBox::showingDialog()) return;
  const int launches = PlayerPreference::launchCount();
  // A player who said no is asked again on every 20th launch.
  if (launches > 1 && launches % 20 == 0 && PlayerPreference::askedOnceIfEnjoyingTheGame() &&
      !PlayerPreference::didRate() && !PlayerPreference::enjoyingTheGame())
    PlayerPreference::setAskedOnceIfEnjoyingTheGame(false);
  // Launch 20 is a multiple of 5 too, so an answer reset just above leads to a new question in
  // this same call. Leaving here, for instance while offline, does not use up the prompt.
  if (!RatePromptDue(launches, PlayerPreference::didRate()) || !Game::isConnectedToInternet()) return;
  if (Game::didShowRateUsDialog) return;
  // Set before a dialog opens, so a cancelled dialog counts as shown too.
  Game::didShowRateUsDialog = true;
  // True for a player who has not answered yet or whose "no" was just reset. After a "no" that
  // still stands, neither this branch nor the last line of the method applies, and nothing is
  // shown.
  if (!PlayerPreference::askedOnceIfEnjoyingTheGame() && !PlayerPreference::enjoyingTheGame()) {
    auto self = HandleAs<IntroScreenUIController>();
    DialogBox::Show(SkinData().gameTitle, Game::GetLocTxt(LKeys::AREYOUENJOYING), Game::GetLocTxt(LKeys::YES),
                    Game::GetLocTxt(LKeys::NO), [self](bool yes, bool cancelled) {
                      // A cancelled question stores no answer, so it is put again at a later due
                      // launch: cancelled on launch 5, it can return on launch 10.
                      if (!self || cancelled) return;
                      PlayerPreference::setAskedOnceIfEnjoyingTheGame(true);
                      PlayerPreference::setEnjoyingTheGame(yes);
                      PlayerPreference::save();
                      if (yes)
                        self->Invoke("ShowRateUsRequestDialog", kRateRequestDelay, [self] {
                          // The handle is tested a second time because the menu can also go away
                          // during the delay.
                          if (self) self->ShowRateUsRequestDialog();
                        });
                      else
                        self->ShowUserReportingWindow();
                    });
    return;
  }
  // Someone who said yes earlier but put off the rating skips the first question.
  if (PlayerPreference::enjoyingTheGame()) ShowRateUsRequestDialog();
}

// "Later" and a cancelled dialog both leave didRate unset, so the request returns on the next
// launch that is a multiple of 5.
void IntroScreenUIController::ShowRateUsRequestDialog() {
  auto self = HandleAs<IntroScreenUIController>();
  DialogBox::Show(SkinData().gameTitle, Game::GetLocTxt(LKeys::RATEUSREQUEST),
                  Game::GetLocTxt(LKeys::RATENOW), Game::GetLocTxt(LKeys::LATER),
                  [self](bool yes, bool cancelled) {
                    if (self && yes && !cancelled) self->RateNow();
                  });
}

void IntroScreenUIController::RateNow() {
  // The connection is checked first because didRate ends the prompts for good; a tap without a
  // connection must not count as a rating.
  if (!CheckIfConnectedToInternet()) return;
  // Recorded when the store page is about to open. Whether the player really leaves a rating is
  // not reported back to the game.
  PlayerPreference::setDidRate(true);
  PlayerPreference::save();
  openUrlWithNetwork(
      ZelkUiFramework::GameRedirectSystem::StoreAppPageUrl(SkinData().bundleIdentifierAndroid));
}

// ---- sharing ----

std::string IntroScreenUIController::GameShareText(const std::string& gameTitle, const std::string& message) {
  return "Hey!\nI want to play " + gameTitle + " with you! \n Please download and install the game.\n" +
         message + "\n\nThanks.";
}

// The room code comes after the instructions, on the same line as its caption. Only the title, the
// message and the code vary; the sentences around them stay English in every game language.
std::string IntroScreenUIController::RoomShareText(const std::string& gameTitle, const std::string& message,
                                                   const std::string& roomCode) {
  return "Hey!\nI want to play " + gameTitle + " with you!\n Please download and install the game.\n" +
         message +
         "\nAfter installing the game, tap on Play with Friends button and tap Join button and enter this "
         "Room "
         "code: " +
         roomCode + "\n\nThanks.";
}

std::string IntroScreenUIController::ShareSubject(const std::string& playerName,
                                                  const std::string& gameTitle) {
  return playerName + " wants to play " + gameTitle + " with you";
}

std::string IntroScreenUIController::ShareMessage() {
  // The backend's text wins, and an empty one falls back to the message kept in the preferences.
  const std::string remote = MenuBackend::Current().shareMessage();
  return remote.empty() ? PlayerPreference::shareUrlAvailablePlatformsMessage() : remote;
}

void IntroScreenUIController::ShareTheGame() {
  if (!CheckIfConnectedToInternet()) return;
  const std::string& title = SkinData().gameTitle;
  const std::string subject = ShareSubject(PlayerProfile::playerName(), title);
  ZelkUiFramework::ShareSheet::Current().Share(GameShareText(title, ShareMessage()), subject, subject);
}

void IntroScreenUIController::SharePrivateRoomCode() {
  if (!CheckIfConnectedToInternet()) return;
  const std::string& title = SkinData().gameTitle;
  const std::string text = RoomShareText(title, ShareMessage(), Game::roomName);
  ZelkUiFramework::ShareSheet::Current().Share(text, text, ShareSubject(PlayerProfile::playerName(), title));
}

// ---- the maker's other games ----

std::string IntroScreenUIController::MoreGamesUrl() {
  const auto& skin = SkinData();
  const char* section =
      skin.baseGoogleLink == int(ZelkUiFramework::BaseGoogleLink::developer) ? "developer" : "dev";
  // Nothing is put between the base address and the section, so storeAppsURL has to end with its
  // own slash. The id is percent-encoded because a space or an ampersand in it would break the
  // query.
  return skin.storeAppsURL + section + "?id=" + ExtensionUtils::PercentEncode(skin.androidDeveloperID);
}

void IntroScreenUIController::ShowMoreGamesWindow() {
  openUrlWithNetwork(MoreGamesUrl());
}

// With openLink false this only refreshes the stored address. One that is not a web address is
// stored as empty, and then nothing opens.
void IntroScreenUIController::GetIosMoreGamesURL(bool openLink) {
  // The phone build asked the other store's public lookup service for this address; no traffic leaves
  // the game's own server here, so the skin carries it.
  _iosDeveloperUrl = ExtensionUtils::IsWebURL(SkinData().iosDeveloperURL) ? SkinData().iosDeveloperURL : "";
  if (openLink && !_iosDeveloperUrl.empty()) openUrlWithNetwork(_iosDeveloperUrl);
}

// ---- cross-promotion ----

bool IntroScreenUIController::PromotionDue(int launchCount) {
  // Launches 7, 14 and 21 are due. On launch 35 the rating prompt is due as well; the dialog test
  // in FetchPeboAdData then keeps the window from opening over it.
  return launchCount >= 2 && launchCount % 7 == 0;
}

void IntroScreenUIController::CheckForPeboAds() {
  if (IsAnyWindowOpen() || !PromotionDue(PlayerPreference::launchCount()) || !Game::isConnectedToInternet() ||
      Game::showedPeboAds)
    return;
  // Set before the data is read, so a failed fetch or an unreadable picture is not tried again
  // while the flag stays set.
  Game::showedPeboAds = true;
  if (auto* o = _checkOutButton.Get())
    if (auto* button = o->GetComponent<ZelkUiFramework::UIButton>()) {
      auto self = HandleAs<IntroScreenUIController>();
      // Cleared first so that one tap runs one action, whatever was attached before.
      button->RemoveAllListeners();
      button->AddListener([self] {
        if (self) self->OnVisitPeboAdsButtonTap();
      });
    }
  if (!MenuBackend::Current().crossPromotionData().empty()) FetchPeboAdData();
}

void IntroScreenUIController::FetchPeboAdData() {
  // With exceptions turned off, malformed text yields a discarded value, which the next test
  // catches, instead of throwing.
  const auto data = nlohmann::json::parse(MenuBackend::Current().crossPromotionData(), nullptr, false);
  if (data.is_discarded() || !data.is_object()) {
    engine::log::Warn("cross-promotion: data is not a JSON object");
    return;
  }
  // A missing key or a value of another type reads as an empty string, where a direct conversion
  // would throw.
  auto text = [&](const char* key) {
    const auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  _downloadURL = text("androidappurl");
  const std::string pictureUrl = text("picurlandroid");
  const auto show = data.find("showad");
  // Only a real JSON true shows the promotion; the string "true" or the number 1 counts as no.
  if (show == data.end() || !show->is_boolean() || !show->get<bool>()) return;
  // The address is handed to the system's browser: only a web address is taken.
  if (!ExtensionUtils::IsWebURL(_downloadURL)) {
    engine::log::Warn("cross-promotion: the promoted address is not a web address");
    _downloadURL.clear();
    return;
  }
  auto self = HandleAs<IntroScreenUIController>();
  MenuBackend::Current().DownloadPromotionPicture(
      pictureUrl, [self](bool ok, std::shared_ptr<const std::string> bytes) {
        if (!self || !ok || !bytes) return;
        // The picture has to be an SVG. It is drawn at the size BuildRetentionPieces gives the
        // banner, so it fills the banner without scaling.
        auto raster = art::RasterizeSvg(*bytes, kPromotionPictureWidth, kPromotionPictureHeight);
        if (!raster) {
          engine::log::Warn("cross-promotion: the picture could not be read");
          return;
        }
        auto sprite = std::make_shared<canvas::Sprite>();
        sprite->name = "PeboAdBanner";
        sprite->width = raster->width;
        sprite->height = raster->height;
        sprite->rgba = std::move(raster->rgba);
        if (auto* image = self->_adBannerImage.Get()) {
          image->sprite = sprite;
          // The banner starts out dark as a placeholder; white lets the picture keep its own
          // colours.
          image->color = {1, 1, 1, 1};
        }
        // The download takes time, and the player may have opened something since, so the state is
        // tested again here. If the screen is busy the window is dropped, not queued.
        if (!self->IsAnyWindowOpen() && !DialogBox::showingDialog() && !DialogBox::showingLoadingScreen() &&
            !self->_downloadURL.empty())
          self->ShowPeboWindow();
      });
}

void IntroScreenUIController::ShowPeboWindow() {
  ShowWindow(UIWindows::PeboAdsWindow);
}

void IntroScreenUIController::OnVisitPeboAdsButtonTap() {
  // The action goes before the window starts to close, so a second tap cannot open the address
  // again.
  if (auto* o = _checkOutButton.Get())
    if (auto* button = o->GetComponent<ZelkUiFramework::UIButton>()) button->RemoveAllListeners();
  if (!_downloadURL.empty()) engine::Device::Current().OpenUrl(_downloadURL);
  HideWindow(UIWindows::PeboAdsWindow);
}

}  // namespace ruvo
