/*
 * Keeps one translation table for the process and fills labels from it. The table is installed in
 * Game on first access; Init then loads the sheet if no load has succeeded or been tried by Init
 * before, and selects the stored language. A UILocalizedText listens for language changes from
 * Awake to OnDestroy and takes its font and size from the UIText beside it.
 */
#include "ui/ui_localization.h"

#include "backend/player_preference.h"
#include "cards/game.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "ui/ui_text.h"

namespace ZelkUiFramework {
namespace {
LocalizationTable* table = nullptr;
bool loaded = false;

LocalizationTable& Own() {
  static LocalizationTable own;
  if (!table) {
    table = &own;
    ruvo::Game::setLocalizationTable(table);
  }
  return *table;
}
}  // namespace

LocalizationTable& UILocalization::Table() {
  return Own();
}

bool UILocalization::LoadSheet(const std::filesystem::path& csv) {
  const auto result = Own().Load(csv);
  for (const auto& issue : result.issues)
    ruvo::engine::log::Warn("{}", issue.ToString());
  // Row issues are just logged; what counts is whether the file was read. A failed load clears the
  // flag even after an earlier success, so the next Init tries the default sheet.
  loaded = result.fileRead;
  return loaded;
}

void UILocalization::Init() {
  if (!loaded) {
    const std::string dir =
        ruvo::Game::assetDir.empty() ? std::string(RUVO_DEFAULT_ASSET_DIR) : ruvo::Game::assetDir;
    if (!LoadSheet(std::filesystem::path(dir) / "localization" / "ruvo.csv"))
      ruvo::engine::log::Warn("Localisation sheet not found under {}; labels show their keys", dir);
    loaded = true;  // one attempt per run
  }
  const auto code = LanguageCodeFromString(ruvo::PlayerPreference::defaultSelectedLangCode());
  Own().SetLanguage(code.value_or(LanguageCode::en));
}

bool UILocalization::SetLanguage(LanguageCode code) {
  if (ToString(code).empty()) return false;
  // Stored before the table switches, so listeners run with the new preference already in place.
  ruvo::PlayerPreference::setDefaultSelectedLangCode(std::string(ToString(code)));
  ruvo::PlayerPreference::save();
  return Own().SetLanguage(code);
}

}  // namespace ZelkUiFramework

void UILocalizedText::Awake() {
  table_ = &ZelkUiFramework::UILocalization::Table();
  auto self = HandleAs<UILocalizedText>();
  listener_ = table_->AddLanguageChangedListener([self](ZelkUiFramework::LanguageCode) {
    // The handle covers a label that is already gone. A disabled label is skipped and catches up
    // through OnEnable.
    if (self && self->IsActiveAndEnabled()) self->Refresh();
  });
  if (!_textLabel)
    if (auto* t = GetGameObject().GetComponent<ruvo::canvas::Text>())
      _textLabel = t->HandleAs<ruvo::canvas::Text>();
  if (!_uiText)
    if (auto* u = GetGameObject().GetComponent<ZelkUiFramework::UIText>())
      _uiText = u->HandleAs<ZelkUiFramework::UIText>();
  if (!_uiText) ruvo::engine::log::Warn("UILocalizedText on {} has no UIText", GetGameObject().Name());
}

void UILocalizedText::OnDestroy() {
  if (table_ && listener_) table_->RemoveLanguageChangedListener(listener_);
  listener_ = 0;
}

void UILocalizedText::Refresh() {
  ruvo::canvas::Text* label = _textLabel.Get();
  ZelkUiFramework::UIText* ui = _uiText.Get();
  if (!label) return;
  const ZelkUiFramework::TextStyle* style = ui ? ui->CurrentEntry() : nullptr;
  // With inspector localization the label keeps its own text, font and margins, but the size rule
  // below still applies.
  if (!ui || !ui->hasInspectorLocalization()) {
    label->SetText(ruvo::Game::GetLocTxt(key));
    if (style) {
      style->ApplyFont(*label);
      label->margin = style->margin;
    }
  }
  if (!style) return;
  if (ZelkUiFramework::UILocalization::IsEnglish())
    label->SetFontSize(style->fontSize);
  else if (ui->scaleNonEnglishTexts())
    label->SetFontSize(style->fontSize - ZelkUiFramework::UIText::LOCALIZATIONSCALEOVERRIDE);
}
