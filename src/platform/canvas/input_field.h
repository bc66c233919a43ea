// A one-line text entry: a click gives it the keyboard focus; typed text, Backspace and Enter edit it.
#pragma once

#include <string>

#include "platform/canvas/pointer.h"
#include "platform/canvas/text.h"
#include "platform/engine/event.h"

namespace ruvo::canvas {

class InputField : public engine::Component, public IPointerClickHandler {
 public:
  enum class ContentType { Standard, IntegerNumber, Alphanumeric };

  engine::Handle<Text> textComponent;
  engine::Handle<Text> placeholder;
  ContentType contentType = ContentType::Standard;
  size_t characterLimit = 0;  // code points; 0: no limit
  bool interactable = true;
  engine::Event<const std::string&> onValueChanged;
  engine::Event<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  bool IsFocused() const;
  void Focus();

  void OnPointerClick(const PointerEventData&) override;
  void Update() override;
  void OnDisable() override;

 private:
  void Refresh();
  bool Accepts(char32_t c) const;
  std::string text_;
  bool wasFocused_ = false;
};

}  // namespace ruvo::canvas
