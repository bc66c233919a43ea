/*
 * Turns a string with optional tags into positioned lines of runs. Tokenise cuts it into pieces
 * that carry their resolved style, LayoutAtScale feeds them to a Builder that gathers runs and
 * breaks lines, and a last pass shifts the lines by their alignment. LayoutText does this once at
 * full size, while LayoutTextToFit tokenises once and repeats the second stage at different
 * scales. Metrics come from the measurer passed in; the installed measurer and its revision are
 * shared state for callers to fetch.
 */
#include "platform/canvas/text_layout.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace ruvo::canvas {
namespace {

// Same shape as a real sans font: average advance a little over half the size.
class EstimateMeasurer : public TextMeasurer {
 public:
  // Counts the bytes that begin a code point, so "né" counts as 2 and is 11.6 wide at size 10 in
  // regular weight.
  float Width(std::string_view utf8, const FontSpec& font) override {
    size_t codepoints = 0;
    for (unsigned char c : utf8)
      if ((c & 0xC0) != 0x80) ++codepoints;
    return float(codepoints) * font.size * (font.bold ? 0.62f : 0.58f);
  }
  float LineHeight(const FontSpec& font) override { return font.size * 1.17f; }
  float Ascent(const FontSpec& font) override { return font.size * 0.93f; }
};

EstimateMeasurer estimate;
TextMeasurer* installed = nullptr;
// Starts at 1 because a Text's cache starts at 0, so its first lookup cannot pass for a hit.
unsigned revision = 1;

struct Style {
  FontSpec font;
  std::optional<engine::Color> color;
};

// A unit of the flow: a word (no spaces), a space, a sprite, or a hard line break.
struct Piece {
  enum Kind { Word, Space, SpriteRef, Break } kind;
  std::string text;
  Style style;
  int sprite = -1;
  std::optional<HAlign> align;  // alignment in force from here
};

// Ignores the case of s alone, so tag has to be given in lower case.
bool StartsWithTag(std::string_view s, std::string_view tag) {
  if (s.size() < tag.size()) return false;
  for (size_t i = 0; i < tag.size(); ++i)
    if (std::tolower((unsigned char)s[i]) != tag[i]) return false;
  return true;
}

// Parsing stops at the first character that does not belong to the number: "12px" gives 12, while
// text with no number at its start gives the fallback.
float ParseFloat(std::string_view s, float fallback) {
  float v = fallback;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() ? v : fallback;
}

std::vector<Piece> Tokenise(std::string_view text, const FontSpec& base, bool rich, float sizeTagBase = 0) {
  std::vector<Piece> out;
  // The base style at the bottom is not popped, so stack.back() is valid throughout.
  std::vector<Style> stack{{base, std::nullopt}};
  std::vector<float> sizeStack;
  std::vector<std::optional<engine::Color>> colorStack;
  std::optional<HAlign> pendingAlign;
  std::string word;
  // Emits the word in progress with the style in force, so it has to run before the style stack
  // changes; otherwise the word would take the style of the tag that follows it. A pending
  // alignment goes to the next piece emitted and is then cleared.
  auto flush = [&] {
    if (word.empty()) return;
    out.push_back({Piece::Word, word, stack.back(), -1, std::exchange(pendingAlign, std::nullopt)});
    word.clear();
  };
  auto push = [&](Piece p) {
    flush();
    // Read after flush, because an unfinished word comes first and takes the pending alignment.
    p.align = std::exchange(pendingAlign, std::nullopt);
    out.push_back(std::move(p));
  };
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    // A backslash followed by the letter n, as two characters of the text, breaks the line like a
    // real newline.
    if (c == '\n' || (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n')) {
      push({Piece::Break, "", stack.back(), -1, std::nullopt});
      i += c == '\n' ? 1 : 2;
      continue;
    }
    if (c == ' ' || c == '\t') {
      push({Piece::Space, " ", stack.back(), -1, std::nullopt});
      ++i;
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    if (rich && c == '<') {
      const size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        Style s = stack.back();
        if (StartsWithTag(tag, "size=")) {
          // There are three forms: a percentage of the base size (not of the enclosing tag's), a
          // value relative to sizeTagBase, or a plain size. With a base of 20, "150%" gives 30,
          // and so does "48" when sizeTagBase is 32.
          std::string_view v = tag.substr(5);
          if (!v.empty() && v.back() == '%') {
            s.font.size = base.size * ParseFloat(v.substr(0, v.size() - 1), 100) / 100;
          } else if (sizeTagBase > 0) {
            s.font.size = base.size * ParseFloat(v, sizeTagBase) / sizeTagBase;
          } else {
            s.font.size = ParseFloat(v, s.font.size);
          }
          flush();
          stack.push_back(s);
        } else if (StartsWithTag(tag, "color=") || (tag.size() >= 7 && tag[0] == '#')) {
          std::string_view v = tag[0] == '#' ? tag : tag.substr(6);
          // Strips the quotes around the value. A lone quote leaves it empty, which ParseHexColor
          // rejects.
          if (!v.empty() && (v.front() == '"' || v.front() == '\''))
            v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
          if (auto col = ParseHexColor(v)) {
            s.color = col;
            flush();
            stack.push_back(s);
          } else {
            known = false;
          }
        } else if (StartsWithTag(tag, "align=")) {
          const std::string_view v = tag.substr(6);
          // The word before the tag is emitted first, so the new alignment lands on what follows
          // it.
          flush();
          pendingAlign = StartsWithTag(v, "right")    ? HAlign::Right
                         : StartsWithTag(v, "center") ? HAlign::Center
                                                      : HAlign::Left;
        } else if (StartsWithTag(tag, "sprite=")) {
          std::string_view v = tag.substr(7);
          int index = -1;
          std::from_chars(v.data(), v.data() + v.size(), index);
          Piece p{Piece::SpriteRef, "", stack.back(), index, std::nullopt};
          push(std::move(p));
        } else if (tag == "b" || tag == "i") {
          flush();
          (tag == "b" ? s.font.bold : s.font.italic) = true;
          stack.push_back(s);
        } else if (tag == "/size" || tag == "/color" || tag == "/b" || tag == "/i") {
          flush();
          // A closing tag pops the latest style whichever tag opened it, so tags have to be nested
          // properly; one with nothing open changes nothing.
          if (stack.size() > 1) stack.pop_back();
        } else if (tag == "/align") {
          flush();
        } else {
          known = false;
        }
        // An unknown tag, a colour that cannot be parsed or a '<' without a '>' falls through and
        // shows up as typed.
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    word += c;
    ++i;
  }
  flush();
  return out;
}

// Holds the line being filled and the lines already finished. penX is the right end of the current
// line; runs are placed from 0 here and shifted for alignment afterwards. The measurer and the
// request are held by reference and have to outlive it.
struct Builder {
  TextMeasurer& m;
  const TextLayoutRequest& req;
  float scale;
  TextLayout layout;
  TextLine line;
  float penX = 0;
  HAlign align;
  bool lineHasWord = false;

  FontSpec Scaled(const FontSpec& f) const {
    FontSpec s = f;
    s.size = f.size * scale;
    return s;
  }
  void AddRun(const Piece& p, std::string text, float width) {
    const FontSpec f = Scaled(p.style.font);
    if (!line.runs.empty()) {
      TextRun& last = line.runs.back();
      // Text that continues the last run in the same style is joined to it, so a line in one style
      // becomes a single run. Sprites stay runs of their own.
      if (p.kind != Piece::SpriteRef && last.sprite < 0 && last.font == f && last.color == p.style.color &&
          std::abs(last.x + last.width - penX) < 0.01f) {
        last.text += text;
        last.width += width;
        penX += width;
        return;
      }
    }
    TextRun r;
    r.text = std::move(text);
    r.font = f;
    r.color = p.style.color;
    r.sprite = p.kind == Piece::SpriteRef ? p.sprite : -1;
    r.x = penX;
    r.width = width;
    r.ascent = m.Ascent(f);
    r.height = m.LineHeight(f);
    line.runs.push_back(std::move(r));
    penX += width;
  }
  // The fallback font gives a line without runs its height, so blank lines still take up room. The
  // pen and the line are reset, but align stays in force for the lines after it.
  void EndLine(const FontSpec& fallback) {
    // Trailing spaces do not count for alignment.
    while (!line.runs.empty() && line.runs.back().sprite < 0 &&
           line.runs.back().text.find_first_not_of(' ') == std::string::npos) {
      line.runs.pop_back();
    }
    if (!line.runs.empty() && line.runs.back().sprite < 0) {
      TextRun& last = line.runs.back();
      // The loop above has removed runs made of nothing but spaces, so a last visible character
      // exists. The run is measured again because its width still includes the spaces being cut.
      const size_t end = last.text.find_last_not_of(' ');
      if (end + 1 < last.text.size()) {
        last.text.resize(end + 1);
        last.width = m.Width(last.text, last.font);
      }
    }
    // The largest ascent sets one baseline for the whole line, so runs of different sizes stand on
    // it together.
    float ascent = 0, height = 0;
    for (const TextRun& r : line.runs)
      ascent = std::max(ascent, r.ascent), height = std::max(height, r.height);
    if (line.runs.empty()) {
      const FontSpec f = Scaled(fallback);
      ascent = m.Ascent(f);
      height = m.LineHeight(f);
    }
    line.width = line.runs.empty() ? 0 : line.runs.back().x + line.runs.back().width;
    // Line spacing goes between lines, so the first one gets none, and it shrinks with the text.
    line.top = layout.height + (layout.lines.empty() ? 0 : req.lineSpacing * scale);
    line.height = height;
    for (TextRun& r : line.runs)
      r.baseline = line.top + ascent;
    line.align = align;
    layout.height = line.top + height;
    layout.width = std::max(layout.width, line.width);
    layout.lines.push_back(std::move(line));
    line = TextLine{};
    penX = 0;
    lineHasWord = false;
  }
};

}  // namespace

TextMeasurer& GetTextMeasurer() {
  return installed ? *installed : estimate;
}
// The pointer is kept without ownership, so the measurer has to live for as long as it is
// installed; null brings back the estimate. Raising the revision makes layouts cached under the
// previous measurer stale.
void SetTextMeasurer(TextMeasurer* measurer) {
  installed = measurer;
  ++revision;
}
unsigned GetTextMeasurerRevision() {
  return revision;
}

std::optional<engine::Color> ParseHexColor(std::string_view hex) {
  if (hex.empty() || hex[0] != '#') return std::nullopt;
  hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes 255, 128, 0, 255
  // before the division.
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t k = 0; k < hex.size() / 2; ++k) {
    auto r = std::from_chars(hex.data() + 2 * k, hex.data() + 2 * k + 2, v[k], 16);
    // The end pointer matters as well as the error code: in "#1G0000" the first pair parses as 1
    // and stops at the G, which would otherwise pass.
    if (r.ec != std::errc() || r.ptr != hex.data() + 2 * k + 2) return std::nullopt;
  }
  return engine::Color{v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
}

static TextLayout LayoutAtScale(const std::vector<Piece>& pieces, const TextLayoutRequest& req,
                                TextMeasurer& m, float scale) {
  Builder b{m, req, scale, {}, {}, 0, req.align};
  // Without wrapping or a box width, the limit becomes one that no real line reaches.
  const float maxWidth = req.wrap && req.boxWidth > 0 ? req.boxWidth : 1e30f;
  FontSpec lastFont = req.font;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.align && b.penX == 0)
      b.align = *p.align;
    else if (p.align)
      b.align = *p.align;  // takes effect for the line it appears on
    // Updated before a break is handled, so a blank line takes its height from the style in force
    // there.
    lastFont = p.style.font;
    switch (p.kind) {
      case Piece::Break:
        b.EndLine(lastFont);
        break;
      case Piece::Space: {
        if (b.penX == 0 && b.lineHasWord) break;  // no leading space after a wrap
        b.AddRun(p, " ", m.Width(" ", b.Scaled(p.style.font)));
        break;
      }
      case Piece::SpriteRef:
      case Piece::Word: {
        const FontSpec f = b.Scaled(p.style.font);
        // A sprite takes up a width equal to the scaled font size.
        float w = p.kind == Piece::Word ? m.Width(p.text, f) : f.size;
        // The pen test keeps a piece that is too wide at the start of a line from leaving an empty
        // line before it. The space before a wrapped word is already on the line being ended,
        // where EndLine trims it, so the new line begins with the word.
        if (b.penX > 0 && b.penX + w > maxWidth + 0.01f) {
          b.EndLine(lastFont);
          b.lineHasWord = true;
        }
        // overflowsWidth is set even though the split makes the parts fit, so LayoutTextToFit
        // tries a smaller scale rather than accept a broken word.
        if (p.kind == Piece::Word && w > maxWidth + 0.01f) {
          // A word wider than the box: split it by characters.
          b.layout.overflowsWidth = true;
          // The wrap above has left the pen at 0, so the word starts on a line of its own. With a
          // limit of 30 and characters 10 wide, seven characters split into 3, 3 and 1.
          std::string part;
          for (size_t k = 0; k < p.text.size();) {
            size_t len = 1;
            const unsigned char c = p.text[k];
            if (c >= 0xF0)
              len = 4;
            else if (c >= 0xE0)
              len = 3;
            else if (c >= 0xC0)
              len = 2;
            const std::string ch = p.text.substr(k, len);
            // A part holds at least one character before it is broken off, so a box narrower than
            // a single character still gets one per line.
            if (!part.empty() && b.penX + m.Width(part + ch, f) > maxWidth) {
              b.AddRun(p, part, m.Width(part, f));
              b.EndLine(lastFont);
              part.clear();
            }
            part += ch;
            k += len;
          }
          if (!part.empty()) b.AddRun(p, part, m.Width(part, f));
        } else {
          b.AddRun(p, p.text, w);
        }
        b.lineHasWord = true;
        break;
      }
    }
  }
  // Ends the last line even if nothing is on it, so empty text has one line and its height.
  b.EndLine(lastFont);
  b.layout.fontScale = scale;
  // Horizontal alignment and vertical placement within the box.
  const float boxW = req.boxWidth > 0 ? req.boxWidth : b.layout.width;
  // The offset goes negative when the block is taller than the box: 120 in 100 gives -10 for
  // Middle, overhanging both ends equally, and -20 for Bottom, overhanging the top. Top keeps 0.
  float offsetY = 0;
  if (req.valign == VAlign::Middle) offsetY = (req.boxHeight - b.layout.height) / 2;
  if (req.valign == VAlign::Bottom) offsetY = req.boxHeight - b.layout.height;
  for (TextLine& line : b.layout.lines) {
    float dx = 0;
    if (line.align == HAlign::Center) dx = (boxW - line.width) / 2;
    if (line.align == HAlign::Right) dx = boxW - line.width;
    line.top += offsetY;
    for (TextRun& r : line.runs) {
      r.x += dx;
      r.baseline += offsetY;
    }
  }
  return b.layout;
}

TextLayout LayoutText(const TextLayoutRequest& req, TextMeasurer& m) {
  const auto pieces = Tokenise(req.text, req.font, req.richText, req.sizeTagBase);
  return LayoutAtScale(pieces, req, m, 1);
}

// Runs the same tokeniser as the layout, so recognised tags vanish and unknown ones remain.
// Sprites add nothing because their text is empty.
std::string PlainText(std::string_view richText) {
  std::string out;
  for (const Piece& p : Tokenise(richText, FontSpec{}, true)) {
    if (p.kind == Piece::Break)
      out += '\n';
    else
      out += p.text;
  }
  return out;
}

// Shrinks every size by one factor until the block fits the box (or the smallest scale is reached).
TextLayout LayoutTextToFit(const TextLayoutRequest& req, TextMeasurer& m, float minScale) {
  const auto pieces = Tokenise(req.text, req.font, req.richText, req.sizeTagBase);
  // With wrapping on, the width needs no test of its own: lines break at the box, and a word too
  // wide for it has already set overflowsWidth.
  auto fits = [&](const TextLayout& l) {
    return !l.overflowsWidth && l.height <= req.boxHeight + 0.01f &&
           (req.wrap || l.width <= req.boxWidth + 0.01f);
  };
  TextLayout full = LayoutAtScale(pieces, req, m, 1);
  if (fits(full)) return full;
  float lo = minScale, hi = 1;
  TextLayout best = LayoutAtScale(pieces, req, m, lo);
  // If even the smallest scale does not fit, its layout is returned anyway, so a result from here
  // may still overflow the box.
  if (!fits(best)) return best;
  // Halves the interval between lo, a scale known to fit, and hi, one known not to. Eight steps
  // narrow 0.25 to 1 down to about 0.003, and best holds the layout at lo, so the result fits.
  for (int k = 0; k < 8; ++k) {
    const float mid = (lo + hi) / 2;
    TextLayout l = LayoutAtScale(pieces, req, m, mid);
    if (fits(l))
      lo = mid, best = std::move(l);
    else
      hi = mid;
  }
  return best;
}

}  // namespace ruvo::canvas
