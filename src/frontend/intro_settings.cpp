// The main menu's settings screen (music, sound effects, language, the two links, the rules and
// how-to-play windows), the news window and the feedback form.
#include <array>

#include "backend/player_preference.h"
#include "cards/game.h"
#include "common/extension_utils.h"
#include "common/sound_manager.h"
#include "frontend/intro_screen_ui_controller.h"
#include "frontend/menu_backend.h"
#include "platform/engine/device.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/ui_button.h"
#include "ui/ui_framework.h"
#include "ui/ui_localization.h"
#include "ui/ui_text.h"

namespace ruvo {

using ZelkUiFramework::LanguageCode;
using ZelkUiFramework::LKeys;

namespace {

// Sets one colour state on each UIText found among a button's children. A handle that yields no
// object is skipped, so callers need not check that a button exists.
void SetTextState(const engine::Handle<engine::GameObject>& button, ZelkUiFramework::TextColorState state) {
  auto* o = button.Get();
  if (!o) return;
  for (auto* text : o->GetComponentsInChildren<ZelkUiFramework::UIText>(true))
    text->SetTextColorState(state);
}

// Trims white space at both ends.
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  // Text made only of white space ends here as an empty string; going on would pass npos to substr
  // as its start, which throws.
  if (first == std::string::npos) return {};
  // The length includes both end characters, hence the + 1: for "  a b \n" the first kept index is
  // 2 and the last is 4, so substr(2, 3) gives "a b".
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// The ticks are set from the preferences on each call, while the language colours wait for the
// callback given to ShowScreen. The callback holds a handle and tests it, because the controller
// may be gone by the time it runs.
void IntroScreenUIController::ShowSettingsScreen() {
  auto self = HandleAs<IntroScreenUIController>();
  ShowScreen(UIScreens::SettingsScreen, nullptr, [self] {
    if (self) self->UpdateSelectedLangColor();
  });
  if (auto* tick = _toggleMusicTickMark.Get()) tick->SetActive(PlayerPreference::isMusicEnabled());
  if (auto* tick = _toggleSFXTickMark.Get()) tick->SetActive(PlayerPreference::isSFXEnabled());
}

// The sound manager does the switching when there is one; otherwise the preference is flipped
// directly, so the setting can still be changed. The tick is read back from PlayerPreference at
// the end, so it follows the stored value.
void IntroScreenUIController::ToggleMusic() {
  if (auto* sm = SoundManager::instance())
    sm->ToggleMusic();
  else
    PlayerPreference::setIsMusicEnabled(!PlayerPreference::isMusicEnabled());
  PlayerPreference::save();
  if (auto* tick = _toggleMusicTickMark.Get()) tick->SetActive(PlayerPreference::isMusicEnabled());
}

// Takes the same steps as ToggleMusic, with the effects preference and its own tick.
void IntroScreenUIController::ToggleSFX() {
  if (auto* sm = SoundManager::instance())
    sm->ToggleFX();
  else
    PlayerPreference::setIsSFXEnabled(!PlayerPreference::isSFXEnabled());
  PlayerPreference::save();
  if (auto* tick = _toggleSFXTickMark.Get()) tick->SetActive(PlayerPreference::isSFXEnabled());
}

void IntroScreenUIController::UpdateSelectedLangColor() {
  using State = ZelkUiFramework::TextColorState;
  // The size comes from kLanguageCount, so a language added without a row here would leave a pair
  // of null pointers for the loop below to dereference.
  const std::array<std::pair<const ObjectRef*, const ObjectRef*>, ZelkUiFramework::kLanguageCount> buttons = {
      {
          {&_langButtonEnglish, &_splashscreenLangButtonEnglish},
          {&_langButtonFrench, &_splashscreenLangButtonFrench},
          {&_langButtondeutsch, &_splashscreenLangButtondeutsch},
          {&_langButtonSpanish, &_splashscreenLangButtonSpanish},
          {&_langButtonItalian, &_splashscreenLangButtonItalian},
          {&_langButtonPortugues, &_splashscreenLangButtonPortugues},
      }};  // in LanguageCode order
  // Both sets of buttons go back to normal before one pair is marked, so the previous choice does
  // not stay highlighted.
  for (const auto& [settings, splash] : buttons) {
    SetTextState(*settings, State::normal);
    SetTextState(*splash, State::normal);
  }
  // The language's enum value is the index: a value of 1 picks the French pair.
  const auto& [settings, splash] = buttons[size_t(ZelkUiFramework::UILocalization::CurrentLanguage())];
  SetTextState(*settings, State::selected);
  SetTextState(*splash, State::selected);
}

void IntroScreenUIController::openUrlWithNetwork(const std::string& url) {
  if (!CheckIfConnectedToInternet()) return;
  // The platform hands the address to the system's browser or mail program, never to a shell.
  if (!engine::Device::Current().OpenUrl(url)) showError(LKeys::SOMETHINGWENTWRONG);
}

void IntroScreenUIController::ShowTermsOfUse() {
  openUrlWithNetwork(ZelkUiFramework::GameSkinData::gameSkin().currentGameData().privacyPolicyURL);
}

void IntroScreenUIController::ShowFacebookPage() {
  openUrlWithNetwork(ZelkUiFramework::GameSkinData::gameSkin().currentGameData().facebookPageURL);
}

void IntroScreenUIController::ShowGameRulesWindow() {
  ShowWindow(UIWindows::GameRulesWindow);
}

void IntroScreenUIController::ShowHowToPlayWindow() {
  ShowWindow(UIWindows::HowToPlayWindow);
}

// The loading screen covers the wait, and its callback closes the window. The window's first
// callback empties the labels so that old news does not show, and the second sends the request.
void IntroScreenUIController::ShowTitleNewsWindow() {
  if (!profileGuardsPass()) return;
  auto self = HandleAs<IntroScreenUIController>();
  DialogBox::ShowLoadingScreen(Game::GetLocTxt(LKeys::FETCHINGNEWS), true, [self] {
    if (self) self->HideWindow(UIWindows::TitleNewsWindow);
  });
  ShowWindow(
      UIWindows::TitleNewsWindow,
      [self] {
        if (!self) return;
        for (auto* label : {&self->_titleNewsTitleText, &self->_titleNewsBodyText})
          if (*label) (*label)->SetText("");
      },
      [self] {
        if (!self) return;
        MenuBackend::Current().FetchTitleNews(
            [self](bool ok, const std::string& title, const std::string& body) {
              // The reply can arrive after the window was closed. It then leaves the loading
              // screen alone, since by that time it may belong to something else.
              if (!self || !self->windowOpen(UIWindows::TitleNewsWindow)) return;  // cancelled meanwhile
              DialogBox::HideLoadingScreen();
              if (ok) {
                if (self->_titleNewsTitleText) self->_titleNewsTitleText->SetText(title);
                if (self->_titleNewsBodyText) self->_titleNewsBodyText->SetText(body);
                return;
              }
              // On failure the window stays open behind the alert and is closed from the alert's
              // callback.
              DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::NONEWS),
                              Game::GetLocTxt(LKeys::OK), [self](bool, bool) {
                                if (self) self->HideWindow(UIWindows::TitleNewsWindow);
                              });
            });
      });
}

void IntroScreenUIController::ShowUserReportingWindow() {
  if (!CheckIfConnectedToInternet()) return;
  // The fields are emptied after the network check, so a call that stops there leaves typed text
  // in place.
  for (auto* field : {&_feedbackTitleField, &_feedbackDescriptionField})
    if (*field) (*field)->SetText("");
  ShowWindow(UIWindows::FeebackWindow);
}

// Builds a mailto address with the subject and body as query fields. Both are percent-encoded,
// since a raw "&" in the title would end the subject early. The player ID is added to the body
// before encoding, so its line breaks are encoded too; an empty ID adds no line.
std::string IntroScreenUIController::FeedbackMailUrl(const std::string& title, const std::string& description,
                                                     const std::string& accountId) {
  std::string body = description;
  if (!accountId.empty()) body += "\n\n" + Game::GetLocTxt(LKeys::PLAYERID) + ": " + accountId;
  return std::string("mailto:") + kFeedbackAddress + "?subject=" + ExtensionUtils::PercentEncode(title) +
         "&body=" + ExtensionUtils::PercentEncode(body);
}

void IntroScreenUIController::SubmitFeedback() {
  const std::string title = Trim(_feedbackTitleField ? _feedbackTitleField->GetText() : std::string());
  const std::string description =
      Trim(_feedbackDescriptionField ? _feedbackDescriptionField->GetText() : std::string());
  if (title.empty() || description.empty()) return showError(LKeys::FILLALLTHEDETAILS);
  // The length is that of the trimmed text in bytes, so spaces at the ends do not help to reach
  // the minimum.
  if (description.size() < kMinFeedbackDescription) return showError(LKeys::DESCRPTOOSHORT);
  if (!CheckIfConnectedToInternet()) return;
  if (!engine::Device::Current().OpenUrl(
          FeedbackMailUrl(title, description, MenuBackend::Current().accountID())))
    return showError(LKeys::SOMETHINGWENTWRONG);
  // Reached only when the platform accepted the address. On the error paths above the window stays
  // open with the player's text, ready for another try.
  HideWindow(UIWindows::FeebackWindow);
  DialogBox::ShowToastMessage(Game::GetLocTxt(LKeys::THANKSFORFEEDBACK), 3);
}

}  // namespace ruvo
