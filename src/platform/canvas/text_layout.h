// The rich-text subset the game writes and the line layout of a label. Tags: <size=N>, <color=#RRGGBB[AA]>,
// <#RRGGBB[AA]>, </color>, </size>, <align=left|center|right>, </align>, <sprite=N>, <b>, <i>; a line
// break is a newline character or the two characters "\n". Anything else in angle brackets is text.
// Measuring goes through a TextMeasurer: the window installs the real fonts, headless runs get an
// estimate with the same shape.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace ruvo::canvas {

struct FontSpec {
  std::string family = "DejaVuSans";
  float size = 24;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual float Width(std::string_view utf8, const FontSpec& font) = 0;
  // Distance between baselines, and the part of it above the baseline.
  virtual float LineHeight(const FontSpec& font) = 0;
  virtual float Ascent(const FontSpec& font) = 0;
};

// The installed measurer (never null: an estimate until a window installs fonts). Not owned.
TextMeasurer& GetTextMeasurer();
void SetTextMeasurer(TextMeasurer* measurer);
// Grows whenever the measurer changes, so cached layouts know to redo themselves.
unsigned GetTextMeasurerRevision();

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// One styled piece of a laid-out line. Positions are in the label's content box: x from its left edge,
// y downwards from its top edge.
struct TextRun {
  std::string text;  // empty for a sprite
  FontSpec font;
  std::optional<engine::Color> color;  // none: the label's colour
  int sprite = -1;                     // index into the label's sprite list
  float x = 0, width = 0;
  float baseline = 0;  // y of the line's baseline
  float ascent = 0;    // of this run's font
  float height = 0;    // line height of this run's font
};

struct TextLine {
  std::vector<TextRun> runs;
  float width = 0, top = 0, height = 0;
  HAlign align = HAlign::Left;
};

struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0, height = 0;  // of the laid-out block
  float fontScale = 1;          // the shrink auto-sizing chose (1: as written)
  bool overflowsWidth = false;  // a word wider than the box had to be split or left sticking out
};

struct TextLayoutRequest {
  std::string text;
  FontSpec font;
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  float boxWidth = 0, boxHeight = 0;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 0;  // extra points between lines
  // A <size=N> tag (without %) sets N points; with this above 0 it sets N / sizeTagBase times the base
  // size instead, for texts whose size tags were written for a body of sizeTagBase points.
  float sizeTagBase = 0;
};

TextLayout LayoutText(const TextLayoutRequest& request, TextMeasurer& measurer);
// As LayoutText, shrinking every size by one factor (down to minScale) until the block fits the box.
TextLayout LayoutTextToFit(const TextLayoutRequest& request, TextMeasurer& measurer, float minScale);
// The text without tags, as a player reads it (line breaks as '\n').
std::string PlainText(std::string_view richText);
// Parses "#RRGGBB" or "#RRGGBBAA".
std::optional<engine::Color> ParseHexColor(std::string_view hex);

}  // namespace ruvo::canvas
