// Styled text: colour by selection state, font, margins and size from the current skin's entry, and
// the language rule for the size (5 points smaller outside English when scaleNonEnglishTexts is set).
// UITextData fills a label from a per-skin text when localisation does not own it.
#pragma once

#include <memory>

#include "platform/canvas/text.h"
#include "ui/ui_framework.h"
#include "ui/ui_style.h"

namespace ZelkUiFramework {

enum class TextColorState { normal = 0, selected = 1 };

class UIText : public UIFramework {
 public:
  static constexpr float LOCALIZATIONSCALEOVERRIDE = 5;

  std::shared_ptr<UITextStyle> style;
  ruvo::engine::Handle<ruvo::canvas::Text> label;
  bool overrideLocalization = false;
  bool _scaleNonEnglishTexts = false;
  TextColorState _textColorState = TextColorState::normal;

  bool hasInspectorLocalization() const { return overrideLocalization; }
  bool scaleNonEnglishTexts() const { return _scaleNonEnglishTexts; }
  const TextStyle* CurrentEntry() const { return style ? style->currentStyle() : nullptr; }

  void SetTextColorState(TextColorState state);
  void UpdateColor();
  void RefreshFonts();
  void UpdateGraphic();
  void UpdateUI() override {
    if (MayRestyle()) UpdateGraphic();
  }

  void OnCreated() override;
  void OnEnable() override;

 private:
  ruvo::canvas::Text* Label();
};

class UITextData : public ruvo::engine::Component {
 public:
  std::shared_ptr<UITextDataStyle> style;
  ruvo::engine::Handle<ruvo::canvas::Text> label;
  ruvo::engine::Handle<UIText> uiText;

  void UpdateGraphic();
  void Awake() override { UpdateGraphic(); }
  void OnEnable() override { UpdateGraphic(); }
};

}  // namespace ZelkUiFramework
