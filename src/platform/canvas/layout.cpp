/*
 * Sizes and places interface elements from the top of a subtree down. RunLayout first lets a
 * fitter resize the object, then lets its layout group place the children, and then visits those
 * children, because their own passes read the size they were just given. PreferredSize gathers
 * wishes in the opposite direction: a group may ask its children, which may be groups themselves.
 * Disabled layout components and texts count as absent.
 */
#include "platform/canvas/layout.h"

#include <algorithm>

#include "platform/canvas/text.h"
#include "platform/engine/object.h"

namespace ruvo::canvas {
namespace {

template <class T>
T* Live(const engine::GameObject& o) {
  T* c = o.GetComponent<T>();
  return c && c->Enabled() ? c : nullptr;
}

struct Sizes {
  float min, preferred, flexible;
};

// Unset (negative) values leave min and flexible at 0. Preferred is raised to at least min, so
// shrinking from one towards the other cannot turn into growth.
Sizes AxisSizes(const engine::GameObject& o, bool vertical) {
  const engine::Vec2 pref = PreferredSize(o);
  Sizes s{0, vertical ? pref.y : pref.x, 0};
  if (auto* e = Live<LayoutElement>(o)) {
    const float mn = vertical ? e->minHeight : e->minWidth;
    const float fl = vertical ? e->flexibleHeight : e->flexibleWidth;
    if (mn >= 0) s.min = mn;
    if (fl >= 0) s.flexible = fl;
  }
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

}  // namespace

std::vector<engine::GameObject*> LayoutGroup::LayoutChildren() const {
  std::vector<engine::GameObject*> out;
  for (const auto& child : GetGameObject().Children()) {
    if (!child->Alive() || !child->ActiveSelf()) continue;
    if (auto* e = Live<LayoutElement>(*child); e && e->ignoreLayout) continue;
    out.push_back(child.get());
  }
  return out;
}

void LayoutGroup::Place(engine::GameObject& child, float x, float y, float w, float h) const {
  auto& t = child.GetTransform();
  t.MakeRect();
  t.SetAnchors({0, 1}, {0, 1});
  t.SetSizeDelta({w, h});
  const engine::Vec2 p = t.Pivot();
  // The anchored position locates the pivot with y upwards, while x and y here run down from the
  // top-left corner. A 100x40 child at (10, 20) with a centred pivot goes to (60, -40).
  t.SetAnchoredPosition({x + p.x * w, -(y + (1 - p.y) * h)});
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
  const auto children = LayoutChildren();
  const engine::Vec2 size = GetTransform().Size();
  // Main is the axis the children are stacked along (y in a vertical group) and cross is the other
  // one; the rest of the method is written once in these terms.
  const float mainAvail =
      vertical_ ? size.y - padding.top - padding.bottom : size.x - padding.left - padding.right;
  const float crossAvail =
      vertical_ ? size.x - padding.left - padding.right : size.y - padding.top - padding.bottom;
  const bool controlMain = vertical_ ? childControlHeight : childControlWidth;
  const bool controlCross = vertical_ ? childControlWidth : childControlHeight;
  const bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
  const bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;

  std::vector<float> mains, crosses;
  float total = 0, flexTotal = 0;
  for (auto* c : children) {
    const engine::Vec2 cur = c->GetTransform().Size();
    const Sizes m = AxisSizes(*c, vertical_);
    // On an axis the group does not control, the child keeps its current size.
    const float main = controlMain ? m.preferred : (vertical_ ? cur.y : cur.x);
    float cross = vertical_ ? cur.x : cur.y;
    if (controlCross) {
      const Sizes cs = AxisSizes(*c, !vertical_);
      cross = expandCross || cs.flexible > 0 ? crossAvail : std::min(cs.preferred, crossAvail);
    }
    mains.push_back(main);
    crosses.push_back(cross);
    total += main;
    // Forced expansion gives each child a weight of at least 1, so children without a flexible
    // size get a share as well.
    flexTotal += controlMain ? (expandMain ? std::max(1.f, m.flexible) : m.flexible) : 0;
  }
  total += spacing * float(children.empty() ? 0 : children.size() - 1);
  float extra = mainAvail - total;
  if (extra < 0 && controlMain) {
    // Too little room: every child gives up the same share of what it has above its minimum.
    float minTotal = spacing * float(children.empty() ? 0 : children.size() - 1), prefTotal = minTotal;
    std::vector<float> mins;
    for (auto* c : children) {
      mins.push_back(AxisSizes(*c, vertical_).min);
      minTotal += mins.back();
    }
    for (float m : mains)
      prefTotal += m;
    // t is the part of the size above the minimum that survives. With minimums 20 and 40,
    // preferred sizes 100 and 60, no spacing and 110 available, t = (110 - 60) / (160 - 60) = 0.5,
    // giving 60 and 50. When even the minimums do not fit, t is 0 and the row runs past the
    // group's end.
    const float t =
        prefTotal > minTotal ? std::clamp((mainAvail - minTotal) / (prefTotal - minTotal), 0.f, 1.f) : 0;
    for (size_t i = 0; i < mains.size(); ++i)
      mains[i] = mins[i] + (mains[i] - mins[i]) * t;
    extra = 0;
  }
  if (extra > 0 && flexTotal > 0 && controlMain) {
    for (size_t i = 0; i < children.size(); ++i) {
      const Sizes m = AxisSizes(*children[i], vertical_);
      // The weights follow the same rule as in the sum above, so the shares add up to the whole
      // extra: 90 spare with weights 1 and 2 gives 30 and 60.
      const float share = expandMain ? std::max(1.f, m.flexible) : m.flexible;
      mains[i] += extra * share / flexTotal;
    }
    extra = 0;
  }
  // Leftover space moves the block by the alignment (top-aligned for y = 1, left-aligned for x = 0).
  float cursor = std::max(0.f, extra) * (vertical_ ? (1 - childAlignment.y) : childAlignment.x);
  for (size_t i = 0; i < children.size(); ++i) {
    // A child larger than the room gets a negative offset, so a centred one overhangs both sides
    // equally.
    const float crossOffset =
        (crossAvail - crosses[i]) * (vertical_ ? childAlignment.x : (1 - childAlignment.y));
    if (vertical_)
      Place(*children[i], padding.left + crossOffset, padding.top + cursor, crosses[i], mains[i]);
    else
      Place(*children[i], padding.left + cursor, padding.top + crossOffset, mains[i], crosses[i]);
    cursor += mains[i] + spacing;
  }
}

// The main axis adds up the same sizes SetLayout starts from, plus the spacing between neighbours,
// so a group fitted to this size on that axis has nothing left to share out.
engine::Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
  const auto children = LayoutChildren();
  float main = 0, cross = 0;
  for (auto* c : children) {
    const engine::Vec2 cur = c->GetTransform().Size();
    const bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    main += controlMain ? AxisSizes(*c, vertical_).preferred : (vertical_ ? cur.y : cur.x);
    cross = std::max(cross, vertical_ ? cur.x : cur.y);
  }
  main += spacing * float(children.empty() ? 0 : children.size() - 1);
  if (vertical_) return {cross + padding.left + padding.right, main + padding.top + padding.bottom};
  return {main + padding.left + padding.right, cross + padding.top + padding.bottom};
}

size_t TableLayoutGroup::RowCount() const {
  const size_t cols = std::max<size_t>(1, columnWidths.size());
  // Rounds up: 7 children in 3 columns make 3 rows, and no children make 0. The floor of one
  // column keeps the divisor from being 0.
  return (LayoutChildren().size() + cols - 1) / cols;
}

void TableLayoutGroup::SetLayout() {
  const auto children = LayoutChildren();
  const size_t cols = std::max<size_t>(1, columnWidths.size());
  float y = padding.top;
  for (size_t row = 0; row * cols < children.size(); ++row) {
    // The row is walked twice because its height has to be known before the first cell is placed.
    // The largest preferredHeight in the row counts if it exceeds the minimum.
    float rowHeight = minimumRowHeight;
    for (size_t k = 0; k < cols && row * cols + k < children.size(); ++k) {
      if (auto* e = Live<LayoutElement>(*children[row * cols + k]); e && e->preferredHeight > rowHeight)
        rowHeight = e->preferredHeight;
    }
    float x = padding.left;
    for (size_t k = 0; k < cols && row * cols + k < children.size(); ++k) {
      const float w = k < columnWidths.size() ? columnWidths[k] : columnWidths.back();
      Place(*children[row * cols + k], x, y, w, rowHeight);
      x += w + columnSpacing;
    }
    y += rowHeight + rowSpacing;
  }
}

engine::Vec2 TableLayoutGroup::PreferredSize() const {
  float w = padding.left + padding.right, h = padding.top + padding.bottom;
  for (size_t k = 0; k < columnWidths.size(); ++k)
    w += columnWidths[k] + (k ? columnSpacing : 0);
  const size_t rows = RowCount();
  h += float(rows) * minimumRowHeight + float(rows ? rows - 1 : 0) * rowSpacing;
  return {w, h};
}

// The rectangle is the fallback; a group or, failing that, a text replaces it, and a LayoutElement
// then overrides each axis it sets. The minimums come last and win over the rest, while an unset
// -1 leaves a non-negative size alone.
engine::Vec2 PreferredSize(const engine::GameObject& o) {
  engine::Vec2 size = o.GetTransform().Size();
  if (auto* g = Live<LayoutGroup>(o))
    size = g->PreferredSize();
  else if (auto* t = Live<Text>(o)) {
    TextLayoutRequest req{t->GetText(), t->font,     t->align,      t->valign, 0, 0,
                          false,        t->richText, t->lineSpacing};
    // With no wrapping and no box width, this gives the width of the longest line as if room were
    // unlimited. The height comes from the text as it is laid out in its present rectangle, so it
    // depends on the width the element has now.
    const TextLayout unwrapped = LayoutText(req, GetTextMeasurer());
    const TextLayout& wrapped = t->Layout();
    size = {unwrapped.width + t->margin.left + t->margin.right,
            wrapped.height + t->margin.top + t->margin.bottom};
  }
  if (auto* e = Live<LayoutElement>(o)) {
    if (e->preferredWidth >= 0) size.x = e->preferredWidth;
    if (e->preferredHeight >= 0) size.y = e->preferredHeight;
    size.x = std::max(size.x, e->minWidth);
    size.y = std::max(size.y, e->minHeight);
  }
  return size;
}

void RunLayout(engine::GameObject& root) {
  // An inactive object cuts off its whole subtree.
  if (!root.Alive() || !root.ActiveInHierarchy()) return;
  if (auto* f = Live<ContentSizeFitter>(root)) {
    auto& t = root.GetTransform();
    const engine::Vec2 pref = PreferredSize(root);
    engine::Vec2 size = t.Size();
    if (f->fitWidth) size.x = pref.x;
    if (f->fitHeight) size.y = pref.y;
    // This has to come before SetLayout, which divides up the size it reads from the transform.
    t.SetSize(size);
  }
  if (auto* g = Live<LayoutGroup>(root)) g->SetLayout();
  for (const auto& child : root.Children())
    RunLayout(*child);
}

}  // namespace ruvo::canvas
