/*
 * Assembles labels, buttons and stacks of paragraphs from canvas objects plus the styled UI
 * components. Buttons and paragraphs both get their text through AddLabel, which applies the named
 * text style before any localised text is filled in. Styles are looked up in the current style
 * library at build time, so the library has to be loaded first for the names to be found.
 */
#include "ui/ui_build.h"

#include <string>

#include "platform/canvas/layout.h"
#include "ui/style_library.h"
#include "ui/ui_localization.h"

namespace ZelkUiFramework {

UIText* AddLabel(ruvo::engine::GameObject& object, const std::string& textStyle, const std::string& text,
                 std::optional<LKeys> key, bool scaleNonEnglish) {
  auto* label = ruvo::canvas::AddText(object, text, 36);
  // The label must not take pointer hits meant for the button it sits on.
  label->raycastTarget = false;
  auto* ui = object.AddComponent<UIText>();
  ui->_scaleNonEnglishTexts = scaleNonEnglish;
  ui->style = StyleLibrary::Current().Text(textStyle);
  ui->UpdateGraphic();
  if (key) {
    auto* loc = object.AddComponent<UILocalizedText>();
    loc->key = *key;
    // Fills in the translated text now, so a caller that has a key can pass an empty text, as
    // AddParagraphs does.
    loc->Refresh();
  }
  return ui;
}

UIButton* AddButton(ruvo::engine::GameObject& parent, const ButtonOptions& buttonDef) {
  auto* o =
      ruvo::canvas::AddRect(parent, buttonDef.name, buttonDef.anchor, buttonDef.position, buttonDef.size);
  ruvo::canvas::AddImage(*o, {0.2f, 0.5f, 0.9f, 1}, 24);
  // The caption has to exist before SwapStyle below, because styling a button looks for a Text
  // among its children to set its alpha.
  auto* caption = ruvo::canvas::AddStretched(*o, "Text", 0);
  AddLabel(*caption, buttonDef.textStyle, buttonDef.label, buttonDef.key);
  auto* b = o->AddComponent<UIButton>();
  b->_hasAnimationOnEnable = buttonDef.popIn;
  b->SwapStyle(StyleLibrary::Current().Button(buttonDef.style));
  return b;
}

ruvo::engine::GameObject* AddParagraphs(ruvo::engine::GameObject& window, std::span<const LKeys> paragraphs,
                                        ruvo::engine::Vec2 inset, const std::string& textStyle) {
  // The body follows the window's size (which follows the canvas): the paragraphs share its height.
  auto* body = ruvo::canvas::AddStretched(window, "Body");
  // On a stretched body a negative size delta shrinks it: an inset of {80, 200} in a 1000 by 800
  // window leaves 920 by 600.
  body->GetTransform().SetSizeDelta({-inset.x, -inset.y});
  auto* v = body->AddComponent<ruvo::canvas::VerticalLayoutGroup>();
  v->spacing = 24;
  v->childControlWidth = true;
  v->childForceExpandWidth = true;
  v->childControlHeight = true;
  v->childForceExpandHeight = true;
  v->childAlignment = {0.5f, 1};
  int i = 0;
  for (LKeys key : paragraphs) {
    // The 100 by 100 size is only a starting value, since the layout group controls both width and
    // height.
    auto* p = ruvo::canvas::AddRect(*body, "Paragraph" + std::to_string(i++), {0.5f, 1}, {0, 0}, {100, 100});
    auto* text = AddLabel(*p, textStyle, "", key);
    text->label->align = ruvo::canvas::HAlign::Left;
    text->label->valign = ruvo::canvas::VAlign::Top;
    text->label->autoSize = true;
    text->label->fontSizeMin = 18;
  }
  return body;
}

}  // namespace ZelkUiFramework
