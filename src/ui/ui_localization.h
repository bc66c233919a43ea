// The localisation table as the framework owns it: loaded once from the sheet, installed as the table
// behind Game::GetLocTxt, started in the language chosen last (English when none ever was), and
// switched with the choice remembered between runs. UILocalizedText keeps a label filled in the
// current language.
#pragma once

#include <filesystem>

#include "common/localization/l_keys.h"
#include "common/localization/language_code.h"
#include "common/localization/localization_table.h"
#include "platform/canvas/text.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ZelkUiFramework {

class UIText;

class UILocalization {
 public:
  // Prepares the table (first call loads the sheet) in the last chosen language.
  static void Init();
  // Loads the sheet from another place (tests, tools); the next Init keeps it.
  static bool LoadSheet(const std::filesystem::path& csv);
  // Switches, remembers the choice in the stored preferences, and notifies listeners.
  static bool SetLanguage(LanguageCode code);
  static LanguageCode CurrentLanguage() { return Table().CurrentLanguage(); }
  static bool IsEnglish() { return CurrentLanguage() == LanguageCode::en; }
  static LocalizationTable& Table();
};

}  // namespace ZelkUiFramework

// A label whose text is the localised text of `key`, refilled on every language change.
class UILocalizedText : public ruvo::engine::Component {
 public:
  ZelkUiFramework::LKeys key = ZelkUiFramework::LKeys::TITLE;
  int _index = 0;  // not used
  ruvo::engine::Handle<ruvo::canvas::Text> _textLabel;
  ruvo::engine::Handle<ZelkUiFramework::UIText> _uiText;

  void Awake() override;
  void OnEnable() override { Refresh(); }
  void OnDestroy() override;
  // Applies the text, font, margins and the size rule now.
  void Refresh();

 private:
  ZelkUiFramework::LocalizationTable::ListenerId listener_ = 0;
  ZelkUiFramework::LocalizationTable* table_ = nullptr;
};
