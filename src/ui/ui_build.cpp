#include "ui/ui_build.h"

#include "ui/style_library.h"
#include "ui/ui_localization.h"

namespace ZelkUiFramework {

UIText* AddLabel(ruvo::engine::GameObject& object, const std::string& textStyle, const std::string& text,
                 std::optional<LKeys> key, bool scaleNonEnglish) {
  auto* label = ruvo::canvas::AddText(object, text, 36);
  label->raycastTarget = false;
  auto* ui = object.AddComponent<UIText>();
  ui->_scaleNonEnglishTexts = scaleNonEnglish;
  ui->style = StyleLibrary::Current().Text(textStyle);
  ui->UpdateGraphic();
  if (key) {
    auto* loc = object.AddComponent<UILocalizedText>();
    loc->key = *key;
    loc->Refresh();
  }
  return ui;
}

UIButton* AddButton(ruvo::engine::GameObject& parent, const ButtonOptions& buttonDef) {
  auto* o =
      ruvo::canvas::AddRect(parent, buttonDef.name, buttonDef.anchor, buttonDef.position, buttonDef.size);
  ruvo::canvas::AddImage(*o, {0.2f, 0.5f, 0.9f, 1}, 24);
  auto* caption = ruvo::canvas::AddStretched(*o, "Text", 0);
  AddLabel(*caption, buttonDef.textStyle, buttonDef.label, buttonDef.key);
  auto* b = o->AddComponent<UIButton>();
  b->_hasAnimationOnEnable = buttonDef.popIn;
  b->SwapStyle(StyleLibrary::Current().Button(buttonDef.style));
  return b;
}

}  // namespace ZelkUiFramework
