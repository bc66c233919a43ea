/*
 * Edits a copy of the text from the frame's keyboard input while the event system's focus is on
 * this object. The copy goes through SetText, which filters and truncates it, stores it and raises
 * the change event, so typed text and text set from code obey the same rules. A lost focus is
 * noticed in Update by comparing with the state kept from the previous one, and that is what
 * raises onEndEdit.
 */
#include "platform/canvas/input_field.h"

#include <cmath>

#include "platform/canvas/event_system.h"
#include "platform/engine/engine.h"

namespace ruvo::canvas {
namespace {

// Drops bytes from the end until one that is not a UTF-8 continuation byte (10xxxxxx) has gone, so
// "é" (C3 A9) loses both its bytes; an empty string stays empty.
void PopCodePoint(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = s.back();
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

bool InputField::IsFocused() const {
  auto* es = EventSystem::Current();
  return es && es->Focused() == &GetGameObject();
}

void InputField::Focus() {
  if (auto* es = EventSystem::Current()) es->SetFocus(&GetGameObject());
}

void InputField::SetText(std::string text) {
  std::string filtered;
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    const unsigned char c = text[i];
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    if (len == 1 && !Accepts(char32_t(c))) {
      ++i;
      continue;
    }
    // A multi-byte character is kept whole in Standard and skipped whole in the restricted types,
    // so a sequence is not cut in the middle.
    if (len > 1 && contentType != ContentType::Standard) {
      i += len;
      continue;
    }
    if (characterLimit && count >= characterLimit) break;
    filtered += text.substr(i, len);
    ++count;
    i += len;
  }
  // Text that comes out of the filter unchanged raises no event.
  if (filtered == text_) return Refresh();
  text_ = std::move(filtered);
  Refresh();
  onValueChanged.Raise(text_);
}

bool InputField::Accepts(char32_t c) const {
  if (c < 32 || c == 127) return false;
  switch (contentType) {
    case ContentType::IntegerNumber:
      return c >= '0' && c <= '9';
    case ContentType::Alphanumeric:
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    default:
      return true;
  }
}

void InputField::OnPointerClick(const PointerEventData&) {
  if (interactable) Focus();
}

void InputField::OnDisable() {
  if (IsFocused()) EventSystem::Current()->SetFocus(nullptr);
}

void InputField::Update() {
  const bool focused = IsFocused();
  if (focused) {
    auto& input = GetEngine().GetInput();
    // Working on a copy lets several characters and Backspaces of one frame end in a single
    // SetText call; the typed characters are appended before the Backspaces are applied.
    std::string next = text_;
    if (!input.TypedText().empty()) next += input.TypedText();
    bool submit = false;
    for (const auto& k : input.KeyEvents()) {
      if (!k.down) continue;
      if (k.key == engine::kKeyBackspace) PopCodePoint(next);
      // The Enter that focused the field (a keyboard user pressing the focused field) does not end it.
      if (k.key == engine::kKeyEnter && wasFocused_) submit = true;
    }
    if (next != text_) SetText(next);
    if (submit) {
      EventSystem::Current()->SetFocus(nullptr);
    }
  }
  // The focus is asked for again because the submit branch may just have dropped it, so onEndEdit
  // follows Enter within the same Update.
  if (wasFocused_ && !IsFocused()) onEndEdit.Raise(text_);
  // A focused field refreshes on each Update to keep the caret blinking; the extra refresh on a
  // change takes the caret away.
  if (wasFocused_ != IsFocused() || IsFocused()) Refresh();
  wasFocused_ = IsFocused();
}

void InputField::Refresh() {
  const bool focused = IsFocused();
  if (auto* t = textComponent.Get()) {
    // A caret that blinks twice a second while focused.
    const bool caret = focused && std::fmod(GetEngine().Time().unscaledTime, 1.0) < 0.5;
    t->richText = false;  // typed text is never read as tags
    t->SetText(text_ + (caret ? "|" : ""));
  }
  if (auto* p = placeholder.Get()) p->GetGameObject().SetActive(text_.empty() && !focused);
}

}  // namespace ruvo::canvas
