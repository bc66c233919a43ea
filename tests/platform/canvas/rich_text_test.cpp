// The rich-text subset and the line layout, with the estimating measurer (no fonts needed).
#include <gtest/gtest.h>

#include "platform/canvas/text_layout.h"

namespace ruvo::canvas {
namespace {

// Lays out short marked-up strings and checks the runs, lines and sizes that come back, with
// nothing drawn. Lay fills a request with font size 20 and a box so tall that height plays no
// part; tests about wrapping or alignment also pass a width. Joined puts the runs of a line back
// together, so a check on its text does not depend on how the line was split into runs.
TextLayout Lay(const std::string& text, float width = 0, HAlign align = HAlign::Left) {
  TextLayoutRequest r;
  r.text = text;
  r.font.size = 20;
  r.boxWidth = width;
  r.boxHeight = 1000;
  r.align = align;
  return LayoutText(r, GetTextMeasurer());
}

std::string Joined(const TextLine& line) {
  std::string s;
  for (const auto& r : line.runs)
    s += r.text;
  return s;
}

TEST(RichText, TagsBecomeStyledRunsAndAreNotShown) {
  const auto l = Lay("a <size=40>big</size> <color=#FF0000>red</color> <#00FF0080>green</color> <b>bold</b>");
  ASSERT_EQ(l.lines.size(), 1u);
  const auto& runs = l.lines[0].runs;
  std::string all;
  bool sawBig = false, sawRed = false, sawGreen = false, sawBold = false;
  // Each flag starts false and is set only by a run whose text is exactly that word, so a missing
  // or split run fails the test as well as a wrong style.
  for (const auto& r : runs) {
    all += r.text;
    if (r.text == "big") sawBig = r.font.size == 40;
    if (r.text == "red") sawRed = r.color && r.color->r == 1 && r.color->g == 0;
    // The colour is optional and is tested before use. The last two hex digits are alpha: 80 is
    // 128, and 128 / 255 is about 0.502.
    if (r.text == "green") sawGreen = r.color && r.color->g == 1 && std::abs(r.color->a - 128 / 255.f) < 1e-3;
    if (r.text == "bold") sawBold = r.font.bold;
  }
  EXPECT_EQ(all, "a big red green bold");
  EXPECT_TRUE(sawBig && sawRed && sawGreen && sawBold);
}

TEST(RichText, UnknownTagsAndBrokenColoursStayAsText) {
  // Text that is not recognised comes back whole, closing tag included; GG is not a hex number, so
  // that colour tag is left as written too.
  EXPECT_EQ(PlainText("<blink>x</blink> <color=#GG0000>y"), "<blink>x</blink> <color=#GG0000>y");
  EXPECT_EQ(PlainText("1 < 2 and 3 > 2"), "1 < 2 and 3 > 2");
  EXPECT_EQ(PlainText("unclosed <size=30"), "unclosed <size=30");
}

TEST(RichText, BothLineBreakFormsBreak) {
  // The first break is a real newline; the second is a backslash followed by the letter n, two
  // characters in the string.
  const auto l = Lay("one\ntwo\\nthree");
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_EQ(Joined(l.lines[1]), "two");
  // `top` grows downwards, unlike the world y of the canvas.
  EXPECT_GT(l.lines[2].top, l.lines[1].top);
}

TEST(RichText, AlignTagsPlaceTheirLines) {
  const auto l = Lay("left\n<align=right>right</align>\n<align=center>mid", 400);
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_FLOAT_EQ(l.lines[0].runs.front().x, 0);
  // Right-aligned text ends where the box does: the last run's x plus its width is 400.
  EXPECT_NEAR(l.lines[1].runs.back().x + l.lines[1].runs.back().width, 400, 0.01);
  // With equal margins on both sides, twice the left margin plus the line width fills the 400. The
  // centre tag is never closed and still applies.
  EXPECT_NEAR(l.lines[2].runs.front().x * 2 + l.lines[2].width, 400, 0.01);
}

TEST(RichText, SpritesTakeASquareOfTheFontSize) {
  const auto l = Lay("coin <sprite=3> x");
  const auto& runs = l.lines[0].runs;
  auto it = std::find_if(runs.begin(), runs.end(), [](const TextRun& r) { return r.sprite == 3; });
  ASSERT_NE(it, runs.end());
  EXPECT_FLOAT_EQ(it->width, 20);
}

TEST(RichText, WordsWrapAtSpacesAndOverlongWordsAreSplitAndFlagged) {
  const auto wrapped = Lay("alpha beta gamma delta", 120);
  EXPECT_GT(wrapped.lines.size(), 1u);
  // The flag stays false when breaking at spaces is enough; the single long word further down has
  // no space to break at and sets it.
  EXPECT_FALSE(wrapped.overflowsWidth);
  for (const auto& line : wrapped.lines)
    EXPECT_LE(line.width, 120.01f);
  for (const auto& line : wrapped.lines)
    EXPECT_NE(Joined(line).front(), ' ') << "no leading space after a wrap";
  const auto split = Lay("Donaudampfschifffahrt", 100);
  EXPECT_TRUE(split.overflowsWidth);
  EXPECT_GT(split.lines.size(), 1u);
}

TEST(RichText, FittingShrinksEverySizeByOneFactor) {
  TextLayoutRequest r;
  r.text = "a fairly long sentence that needs room <size=40>and a big word</size>";
  r.font.size = 30;
  r.boxWidth = 300;
  r.boxHeight = 80;
  const auto l = LayoutTextToFit(r, GetTextMeasurer(), 0.3f);
  // At sizes 30 and 40 the text is too much for a 300 by 80 box, so the scale has to drop below 1
  // before the height fits.
  EXPECT_LT(l.fontScale, 1);
  EXPECT_LE(l.height, 80.01f);
}

TEST(RichText, HexColours) {
  // Six digits without an alpha part give an opaque colour. A missing #, the three-digit short
  // form and a non-hex digit each return no colour.
  EXPECT_EQ(ParseHexColor("#FFFFFF"), (engine::Color{1, 1, 1, 1}));
  EXPECT_FALSE(ParseHexColor("FFFFFF"));
  EXPECT_FALSE(ParseHexColor("#FFF"));
  EXPECT_FALSE(ParseHexColor("#12345G"));
}

}  // namespace
}  // namespace ruvo::canvas
