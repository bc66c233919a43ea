// Builders for styled widgets, used by the dialog layer, the gallery and the scenes: each makes the
// objects and components a widget needs and dresses them from the named style of the style library
// (a missing style leaves the flat default look).
#pragma once

#include <span>
#include <string>

#include "common/localization/l_keys.h"
#include "platform/canvas/build.h"
#include "ui/ui_button.h"
#include "ui/ui_text.h"

namespace ZelkUiFramework {

struct ButtonOptions {
  std::string name;
  std::string label;              // shown when no key is given
  std::optional<LKeys> key;       // localised caption
  std::string style = "Primary";  // button style
  std::string textStyle = "ButtonText";
  ruvo::engine::Vec2 anchor{0.5f, 0.5f};
  ruvo::engine::Vec2 position{0, 0};
  ruvo::engine::Vec2 size{320, 100};
  bool popIn = true;
};

UIButton* AddButton(ruvo::engine::GameObject& parent, const ButtonOptions& buttonDef);

// A label with a UIText of the named style; with a key it also carries a UILocalizedText.
UIText* AddLabel(ruvo::engine::GameObject& object, const std::string& textStyle, const std::string& text,
                 std::optional<LKeys> key = std::nullopt, bool scaleNonEnglish = true);

// The paragraphs of the rules and how-to-play windows: the table and the main menu show the same texts.
inline constexpr LKeys kGameRulesParagraphs[] = {LKeys::TABLERULES, LKeys::TABLERULESCARDS,
                                                 LKeys::TABLERULESEND};
inline constexpr LKeys kHowToPlayParagraphs[] = {LKeys::HOWTOPLAYTEXT, LKeys::KEYBOARDHELP};

// A body stretched over `window` less `inset` (width, height) that stacks localised paragraphs of a text
// style from the top, sharing its height, each shrinking its text to fit.
ruvo::engine::GameObject* AddParagraphs(ruvo::engine::GameObject& window, std::span<const LKeys> paragraphs,
                                        ruvo::engine::Vec2 inset, const std::string& textStyle);

}  // namespace ZelkUiFramework
