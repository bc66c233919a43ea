/*
 * Keeps the settings window and the stored profile and preferences in step. Load copies the stored
 * values into the controls, the subscriptions made in Start carry the player's changes back, and
 * Save commits name and avatar. While code sets the toggles itself, loading_ is true and the
 * listeners ignore the change, so showing a value is not taken for choosing it.
 */
#include "frontend/title_settings.h"

#include <cctype>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "common/bad_word_filter.h"
#include "frontend/mac_title_scene.h"
#include "platform/engine/object.h"
#include "ui/dialog_box.h"
#include "ui/ui_framework.h"
#include "ui/ui_localization.h"

namespace ruvo {

using ZelkUiFramework::LanguageCode;
using ZelkUiFramework::LKeys;

// A space is written only when a kept character follows, which trims the end and joins runs: "  Al
// B-ob! " becomes "Al Bob". Bytes from 0x80 up are dropped whatever the locale says, so no part of
// a UTF-8 letter is left.
std::string TitleSettings::CleanName(std::string_view typed) {
  std::string out;
  bool space = false;
  for (unsigned char c : typed) {
    if (std::isspace(c)) {
      space = !out.empty();
      continue;
    }
    if (!std::isalnum(c) || c >= 0x80) continue;
    if (space) out += ' ';
    space = false;
    out += char(c);
  }
  return out;
}

// Length is tested first, on the cleaned text with its spaces. When the filter gives no answer,
// the name is accepted.
std::optional<LKeys> TitleSettings::NameProblem(const std::string& cleaned) {
  if (cleaned.size() < 3) return LKeys::PLAYERNAMEERROR;
  if (BadWordFilter::ContainsBadWord(cleaned).value_or(false)) return LKeys::BADWORDINNAME;
  return std::nullopt;
}

void TitleSettings::Start() {
  for (size_t i = 0; i < avatarTiles.size(); ++i)
    if (auto* tile = avatarTiles[i].Get())
      subscriptions_.push_back(tile->onValueChanged.Subscribe([this, i](bool on) {
        if (on && !loading_) SelectAvatar(int(i));
      }));
  // s points at a member, not at a loop copy, so it stays valid in the lambda and tells music from
  // effects.
  for (auto* s : {&musicSwitch, &sfxSwitch})
    if (auto* toggle = s->Get())
      subscriptions_.push_back(toggle->onValueChanged.Subscribe([this, s](bool on) {
        if (loading_) return;
        MacTitleScene* t = title.Get();
        const bool music = s == &musicSwitch;
        const bool enabled = music ? PlayerPreference::isMusicEnabled() : PlayerPreference::isSFXEnabled();
        // The scene's methods flip the setting, so they are called only when the switch and the
        // stored value differ; otherwise the setting would turn to the opposite of what is shown.
        if (t && on != enabled) {
          if (music)
            t->ToggleMusic();
          else
            t->ToggleSFX();
        }
        Refresh();
      }));
}

void TitleSettings::Load() {
  selectedAvatar_ = PlayerProfile::guestAvatarIndex();
  if (auto* field = nameField.Get()) field->SetText(PlayerProfile::playerName());
  loading_ = true;
  for (size_t i = 0; i < avatarTiles.size(); ++i)
    if (auto* tile = avatarTiles[i].Get()) tile->SetIsOn(int(i) == selectedAvatar_, false);
  loading_ = false;
  Refresh();
}

// Sets every tile, so exactly the chosen one is on. Nothing is stored until Save.
void TitleSettings::SelectAvatar(int index) {
  if (index < 0 || index >= int(avatarTiles.size())) return;
  selectedAvatar_ = index;
  loading_ = true;
  for (size_t i = 0; i < avatarTiles.size(); ++i)
    if (auto* tile = avatarTiles[i].Get()) tile->SetIsOn(int(i) == index, false);
  loading_ = false;
}

void TitleSettings::ChooseLanguage(LanguageCode code) {
  PlayerPreference::setDefaultLangSelected(true);
  ZelkUiFramework::UILocalization::SetLanguage(code);  // stores the choice and refreshes every label
  Refresh();
}

bool TitleSettings::Save() {
  const std::string cleaned = CleanName(nameField ? nameField->GetText() : std::string());
  // As in the profile editor: the avatar choice is kept even when the name is refused.
  if (selectedAvatar_ >= 0) PlayerProfile::setGuestAvatarIndex(selectedAvatar_);
  const auto problem = NameProblem(cleaned);
  if (!problem) PlayerProfile::setPlayerName(cleaned);
  PlayerPreference::save();
  if (auto* t = title.Get()) t->refreshProfile();
  if (problem) {
    DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(*problem), Game::GetLocTxt(LKeys::OK),
                    [](bool, bool) {});
    return false;
  }
  // Shows the name as stored; after a refusal the typed text stays for correction.
  if (auto* field = nameField.Get()) field->SetText(cleaned);
  return true;
}

void TitleSettings::Refresh() {
  loading_ = true;
  if (auto* s = musicSwitch.Get()) s->SetIsOn(PlayerPreference::isMusicEnabled(), false);
  if (auto* s = sfxSwitch.Get()) s->SetIsOn(PlayerPreference::isSFXEnabled(), false);
  loading_ = false;
  const int current = int(ZelkUiFramework::UILocalization::CurrentLanguage());
  for (size_t i = 0; i < languages.size(); ++i)
    if (auto* b = languages[i].Get())
      if (auto* chosen = b->GetGameObject().FindChild("Chosen")) chosen->SetActive(int(i) == current);
}

}  // namespace ruvo
