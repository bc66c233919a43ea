/*
 * Computes the text's layout on demand and keeps the last result. Layout builds a fresh request
 * and compares it, the measurer's revision and the auto-size settings with those the cached result
 * came from, so writing to the public fields needs no separate invalidation. Fits checks that same
 * result against the content box.
 */
#include "platform/canvas/text.h"

#include <algorithm>

namespace ruvo::canvas {

// Margins wider than the rectangle give a size of zero, not a negative one.
engine::Rect Text::ContentRect() const {
  const engine::Rect r = GetTransform().LocalRect();
  return {r.x + margin.left, r.y + margin.bottom, std::max(0.f, r.width - margin.left - margin.right),
          std::max(0.f, r.height - margin.top - margin.bottom)};
}

static bool SameRequest(const TextLayoutRequest& a, const TextLayoutRequest& b) {
  return a.text == b.text && a.font == b.font && a.align == b.align && a.valign == b.valign &&
         a.boxWidth == b.boxWidth && a.boxHeight == b.boxHeight && a.wrap == b.wrap &&
         a.richText == b.richText && a.lineSpacing == b.lineSpacing && a.sizeTagBase == b.sizeTagBase;
}

// The reference points at the member cache, which a later call overwrites if an input has changed.
const TextLayout& Text::Layout() const {
  const engine::Rect box = ContentRect();
  TextLayoutRequest req{text_,      font, align,    valign,      box.width,
                        box.height, wrap, richText, lineSpacing, sizeTagBase};
  if (cachedRevision_ == GetTextMeasurerRevision() && cachedAutoSize_ == autoSize &&
      cachedMin_ == fontSizeMin && SameRequest(req, cachedRequest_)) {
    return cache_;
  }
  TextMeasurer& m = GetTextMeasurer();
  // The smallest scale is the minimum size over the font size: 10 over 40 allows shrinking to
  // 0.25. The cap at 1 keeps a font already below the minimum from being enlarged.
  cache_ = autoSize && font.size > 0 ? LayoutTextToFit(req, m, std::min(1.f, fontSizeMin / font.size))
                                     : LayoutText(req, m);
  cachedRequest_ = std::move(req);
  cachedRevision_ = GetTextMeasurerRevision();
  cachedAutoSize_ = autoSize;
  cachedMin_ = fontSizeMin;
  return cache_;
}

bool Text::Fits() const {
  const TextLayout& l = Layout();
  const engine::Rect box = ContentRect();
  if (l.overflowsWidth || l.height > box.height + 0.5f) return false;
  for (const TextLine& line : l.lines) {
    if (line.runs.empty()) continue;
    // Runs are stored from left to right, so the first and the last give the line's extent,
    // measured from the box's left edge.
    const float left = line.runs.front().x, right = line.runs.back().x + line.runs.back().width;
    if (left < -0.5f || right > box.width + 0.5f) return false;
  }
  return true;
}

}  // namespace ruvo::canvas
