/*
 * Styles a canvas label from the current skin's text entry, and fills labels with per-skin text.
 * UpdateGraphic is the full restyle and goes through UpdateColor and RefreshFonts, while
 * SetTextColorState reruns the colour step alone. With no entry or no label, nothing changes.
 */
#include "ui/ui_text.h"

#include "platform/engine/object.h"
#include "ui/ui_localization.h"

namespace ZelkUiFramework {

ruvo::canvas::Text* UIText::Label() {
  if (!label)
    if (auto* t = GetGameObject().GetComponent<ruvo::canvas::Text>())
      label = t->HandleAs<ruvo::canvas::Text>();
  return label.Get();
}

void UIText::OnCreated() {
  UpdateUI();
  _textColorState = TextColorState::normal;
  UpdateGraphic();
}

void UIText::OnEnable() {
  UIFramework::OnEnable();
  RefreshFonts();
  UpdateGraphic();
}

void UIText::UpdateColor() {
  const TextStyle* e = CurrentEntry();
  ruvo::canvas::Text* t = Label();
  if (!e || !t) return;
  const float alpha = t->color.a;  // a dimmed (disabled) label stays dimmed
  t->color = _textColorState == TextColorState::selected ? e->selectedColor : e->normalColor;
  // The lower alpha wins: an entry at 1 over a label at 0.5 gives 0.5. A label at 0 takes the
  // entry's alpha, or it would stay invisible.
  t->color.a = std::min(t->color.a, alpha > 0 ? alpha : t->color.a);
}

void UIText::SetTextColorState(TextColorState state) {
  _textColorState = state;
  UpdateColor();
}

void UIText::UpdateGraphic() {
  const TextStyle* e = CurrentEntry();
  ruvo::canvas::Text* t = Label();
  if (!e || !t) return;
  t->autoSize = false;
  UpdateColor();
  e->ApplyFont(*t);
  t->margin = e->margin;
  t->SetFontSize(e->fontSize);
  // Runs last because it may replace the size just set: outside English an entry of 30 becomes 25
  // when _scaleNonEnglishTexts is set.
  RefreshFonts();
}

void UIText::RefreshFonts() {
  const TextStyle* e = CurrentEntry();
  ruvo::canvas::Text* t = Label();
  if (!e || !t) return;
  if (UILocalization::IsEnglish())
    t->SetFontSize(e->fontSize);
  else if (_scaleNonEnglishTexts)
    t->SetFontSize(e->fontSize - LOCALIZATIONSCALEOVERRIDE);
}

void UITextData::UpdateGraphic() {
  if (!label)
    if (auto* t = GetGameObject().GetComponent<ruvo::canvas::Text>())
      label = t->HandleAs<ruvo::canvas::Text>();
  if (!uiText)
    if (auto* u = GetGameObject().GetComponent<UIText>()) uiText = u->HandleAs<UIText>();
  const TextDataStyle* e = style ? style->currentStyle() : nullptr;
  if (!e || !label) return;
  // A missing UIText leaves the text to this component; otherwise overrideLocalization must be
  // set.
  if (!uiText || uiText->overrideLocalization) label->SetText(e->text());
}

}  // namespace ZelkUiFramework
