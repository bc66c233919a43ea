/*
 * Saves the rectangles of an object tree as JSON text in the current skin's style entry and
 * applies them again. CopyTransform and RestoreTransform both walk the list from Rects, and an
 * array entry belongs to a rectangle by index alone, so the order of that list is part of the
 * stored format. Numbers pass through the vector text helpers, which round to one decimal on
 * writing and read anything unreadable as 0.
 */
#include "ui/ui_transform.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace ZelkUiFramework {
namespace {

// One decimal, decimal point whatever the locale; -0.0 prints as 0.0.
std::string OneDecimal(float v) {
  // Halves round away from zero: 0.25 becomes 2.5, then 3, then 0.3.
  double r = std::round(double(v) * 10) / 10;
  if (r == 0) r = 0;
  // Room enough for any finite float: the largest has 39 digits before the point.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 1);
  return std::string(buf, res.ptr);
}

// Always returns count values, so callers may index without checking. "(1.5, 2)" read with a count
// of 3 gives 1.5, 2 and 0; components beyond count are ignored.
std::vector<float> Components(std::string_view text, size_t count) {
  std::vector<float> out(count, 0.f);
  if (text.empty()) return out;
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  size_t i = 0;
  while (i < count) {
    const size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    // from_chars does not skip leading spaces, so the one after each comma has to go first.
    while (!piece.empty() && piece.front() == ' ')
      piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ')
      piece.remove_suffix(1);
    float v = 0;
    // On failure from_chars leaves v untouched, so a bad piece counts as 0 and the next ones keep
    // their places.
    std::from_chars(piece.data(), piece.data() + piece.size(), v);
    out[i++] = v;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// A parent comes before its children and siblings keep their order; changing this would shift
// stored layouts onto other rectangles.
void CollectDepthFirst(ruvo::engine::GameObject& o, std::vector<ruvo::engine::GameObject*>& out) {
  out.push_back(&o);
  for (const auto& c : o.Children())
    CollectDepthFirst(*c, out);
}

}  // namespace

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of string + in release builds.
static std::string Parenthesised(std::initializer_list<float> components) {
  std::string out = "(";
  bool first = true;
  for (float c : components) {
    if (!first) out.append(", ");
    out.append(OneDecimal(c));
    first = false;
  }
  out.push_back(')');
  return out;
}

std::string VectorToString(ruvo::engine::Vec2 v) {
  return Parenthesised({v.x, v.y});
}
std::string VectorToString(ruvo::engine::Vec3 v) {
  return Parenthesised({v.x, v.y, v.z});
}
ruvo::engine::Vec2 StringToVector2(std::string_view text) {
  const auto c = Components(text, 2);
  return {c[0], c[1]};
}
ruvo::engine::Vec3 StringToVector3(std::string_view text) {
  const auto c = Components(text, 3);
  return {c[0], c[1], c[2]};
}

void UITransformGroup::Collect() {
  _rectsOfChildrenIncludingParent.clear();
  CollectDepthFirst(GetGameObject(), _rectsOfChildrenIncludingParent);
}

void UITransform::Collect() {
  _rectsOfChildrenIncludingParent = {&GetGameObject()};
}

const std::vector<ruvo::engine::GameObject*>& UITransformGroup::Rects() {
  // Collected on the first call and then kept, so children added later are not in the list.
  if (!collected_) {
    Collect();
    collected_ = true;
  }
  return _rectsOfChildrenIncludingParent;
}

void UITransformGroup::CopyTransform() {
  Rects();
  TransformStyle* e = style ? style->currentStyle() : nullptr;
  if (!e) {
    ruvo::engine::log::Warn("Style asset is not assigned to {}", GetGameObject().Name());
    return;
  }
  ruvo::engine::Json all = ruvo::engine::Json::array();
  for (auto* o : _rectsOfChildrenIncludingParent) {
    auto& t = o->GetTransform();
    ruvo::engine::Json j;
    j["anchoredPosition"] = VectorToString(t.AnchoredPosition());
    j["anchorMax"] = VectorToString(t.AnchorMax());
    j["anchorMin"] = VectorToString(t.AnchorMin());
    j["localScale"] = VectorToString(t.LocalScale());
    j["sizeDelta"] = VectorToString(t.SizeDelta());
    j["pivot"] = VectorToString(t.Pivot());
    // Only the Z rotation is kept, as the third component: 12.34 degrees is stored as "(0.0, 0.0,
    // 12.3)".
    j["eulerAngles"] = VectorToString(ruvo::engine::Vec3{0, 0, t.WorldRotationZ()});
    all.push_back(std::move(j));
  }
  e->transformJson = all.dump();
}

bool UITransformGroup::RestoreTransform() {
  // While editTransform is set, the rectangles on screen are left alone.
  if (editTransform) return false;
  Rects();
  const TransformStyle* e = style ? style->currentStyle() : nullptr;
  if (!e || e->transformJson.empty()) {
    ruvo::engine::log::Warn("Style asset is not assigned to {}", GetGameObject().Name());
    return false;
  }
  auto parsed = ruvo::engine::ParseJson(e->transformJson);
  if (!parsed || !parsed->is_array()) {
    ruvo::engine::log::Warn("Stored layout of {} is not a JSON array", GetGameObject().Name());
    return false;
  }
  // A missing or non-string field yields an empty string, which the vector readers turn into
  // zeros.
  auto text = [](const ruvo::engine::Json& j, const char* key) -> std::string {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  // A layout longer than the hierarchy is a content error; the extra entries are ignored.
  const size_t n = std::min(parsed->size(), _rectsOfChildrenIncludingParent.size());
  for (size_t k = 0; k < n; ++k) {
    const auto& j = (*parsed)[k];
    // A skipped entry still uses up its index, so those after it stay matched to their rectangles.
    if (!j.is_object()) continue;
    auto& t = _rectsOfChildrenIncludingParent[k]->GetTransform();
    t.MakeRect();
    t.SetAnchoredPosition(StringToVector2(text(j, "anchoredPosition")));
    t.SetAnchorMax(StringToVector2(text(j, "anchorMax")));
    t.SetAnchorMin(StringToVector2(text(j, "anchorMin")));
    t.SetLocalScale(StringToVector3(text(j, "localScale")));
    t.SetSizeDelta(StringToVector2(text(j, "sizeDelta")));
    t.SetPivot(StringToVector2(text(j, "pivot")));
    t.SetWorldRotationZ(StringToVector3(text(j, "eulerAngles")).z);
  }
  return true;
}

}  // namespace ZelkUiFramework
