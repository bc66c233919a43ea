// A text label: rich text laid out inside its rectangle minus the margins, with optional auto-sizing.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas/graphic.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text_layout.h"

namespace ruvo::canvas {

struct Margins {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Margins&, const Margins&) = default;
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& GetText() const { return text_; }

  FontSpec font;  // family, size (local units), bold, italic
  HAlign align = HAlign::Center;
  VAlign valign = VAlign::Middle;
  Margins margin;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 0;
  float sizeTagBase = 0;  // see TextLayoutRequest::sizeTagBase; 0: size tags are points
  // Auto-sizing shrinks the text to fit its box, never below fontSizeMin.
  bool autoSize = false;
  float fontSizeMin = 10;
  // Pictures for <sprite=N>.
  std::vector<SpritePtr> sprites;

  float FontSize() const { return font.size; }
  void SetFontSize(float size) { font.size = size; }

  // The content box in local space (the rectangle minus the margins).
  engine::Rect ContentRect() const;
  // The layout for the current text, box and measurer; cached until one of them changes.
  const TextLayout& Layout() const;
  // Whether the laid-out text stays inside the content box.
  bool Fits() const;

 private:
  std::string text_;
  mutable TextLayout cache_;
  mutable TextLayoutRequest cachedRequest_;
  mutable unsigned cachedRevision_ = 0;
  mutable bool cachedAutoSize_ = false;
  mutable float cachedMin_ = 0;
};

}  // namespace ruvo::canvas
