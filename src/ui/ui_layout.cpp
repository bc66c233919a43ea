/*
 * Adapts the interface to screen, skin and orientation. The root scaler goes from aspect ratio to
 * text key to reference height, and the safe-area fitter turns a rectangle in screen units into
 * anchor fractions, checking again on every update. The visibility components decide in Awake
 * whether their object is active, while the table layout copies the settings for the orientation
 * it finds when enabled.
 */
#include "ui/ui_layout.h"

#include <charconv>
#include <cmath>
#include <map>

#include "cards/game.h"
#include "common/extension_utils.h"
#include "platform/canvas/screen.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace ZelkUiFramework {

std::string AspectKey(double aspect) {
  const double truncated = ruvo::ExtensionUtils::TruncateDecimal(aspect, 2);
  // Two decimals at most; strip trailing zeros and a bare point.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, truncated, std::chars_format::fixed, 2);
  std::string s(buf, r.ptr);
  // The point stops this loop, so whole numbers keep their own zeros: "0.50" becomes "0.5", and
  // "10.00" becomes "10." and then "10".
  while (!s.empty() && s.back() == '0')
    s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

int UIRootScaler::ChooseHeight(double aspect) const {
  const std::string key = AspectKey(aspect);
  // The values are indexes into heights below, not heights. Keys must match exactly, with no
  // search for the nearest: "0.75" gives index 3, Four_X_Three (1440 by default), while an
  // unlisted "0.57" falls back to Sixteen_X_Nine.
  static const std::map<std::string, int> portrait = {{"0.47", 0}, {"0.48", 0}, {"0.49", 0}, {"0.5", 0},
                                                      {"0.52", 0}, {"0.56", 1}, {"0.62", 2}, {"0.63", 2},
                                                      {"0.66", 4}, {"0.74", 3}, {"0.75", 3}};
  static const std::map<std::string, int> landscape = {
      {"2", 0}, {"2.08", 0}, {"1.78", 1}, {"1.33", 3}, {"0.81", 4}};
  const auto& table = orientation == Orientation::portrait ? portrait : landscape;
  const int heights[5] = {Eighteen_X_Nine, Sixteen_X_Nine, Sixteen_X_Ten, Four_X_Three, Three_X_Two};
  auto it = table.find(key);
  return it == table.end() ? Sixteen_X_Nine : heights[it->second];
}

void UIRootScaler::Init() {
  if (!uiCam) return;
  ChangeUIRootSize(ChooseHeight(uiCam()));
}

void UIRootScaler::ChangeUIRootSize(int size) {
  if (!canvasScaler)
    if (auto* c = GetGameObject().GetComponent<ruvo::canvas::Canvas>())
      canvasScaler = c->HandleAs<ruvo::canvas::Canvas>();
  auto* c = canvasScaler.Get();
  if (!c) return;
  // The safe-area option adds a flat 200, so 1080 becomes 1280; the reference width is left alone.
  c->referenceResolution.y = float(addSafeAreaMultiplier ? size + 200 : size);
}

void SafeArea::Awake() {
  hasPanel_ = GetTransform().IsRect();
  if (!hasPanel_)
    ruvo::engine::log::Warn("Cannot apply safe area - no RectTransform found on {}", GetGameObject().Name());
  Refresh();
}

void SafeArea::Refresh() {
  if (!hasPanel_) return;
  const auto& s = ruvo::canvas::Screen::Get();
  const int orientation = s.width >= s.height ? 0 : 1;
  // Skips the anchor work while nothing has changed. _lastOrientation starts at -1, which matches
  // neither orientation, so the first call always gets through.
  if (s.safeArea == _lastSafeArea && _lastScreenSize == ruvo::engine::Vec2{s.width, s.height} &&
      orientation == _lastOrientation)
    return;
  _lastScreenSize = {s.width, s.height};
  _lastOrientation = orientation;
  ApplySafeArea(s.safeArea);
}

void SafeArea::ApplySafeArea(ruvo::engine::Rect r) {
  // Stored before the axes are widened below, because Refresh compares it with the raw safe area.
  _lastSafeArea = r;
  const auto& s = ruvo::canvas::Screen::Get();
  // An axis that does not conform spans the whole screen, which gives anchors 0 and 1.
  if (!_conformX) r.x = 0, r.width = s.width;
  if (!_conformY) r.y = 0, r.height = s.height;
  if (s.width <= 0 || s.height <= 0) return;
  // On a screen 2000 wide, an area starting at 100 and 1800 wide gives horizontal anchors 0.05 and
  // 0.95.
  GetTransform().SetAnchors({r.x / s.width, r.y / s.height},
                            {(r.x + r.width) / s.width, (r.y + r.height) / s.height});
}

Platform RunningPlatform() {
#if defined(__ANDROID__)
  return Platform::ANDROID;
#elif defined(__APPLE__)
  return Platform::MAC;
#else
  return Platform::MAC;  // the desktop build
#endif
}

void PlatformSpecificVisibility::Awake() {
  if (_skinVisibilityData.empty()) return;
  const int index = ruvo::Game::currentSkinIndex();
  // A list shorter than the skin index leaves the object as it is.
  if (index < 0 || size_t(index) >= _skinVisibilityData.size()) return;
  const SkinVisibilityData& d = _skinVisibilityData[size_t(index)];
  if (!d._isVisible) return GetGameObject().SetActive(false);
  if (d._platformData.empty()) return GetGameObject().SetActive(true);
  // The first entry for the running platform decides; with no match the object keeps its active
  // state.
  for (const auto& p : d._platformData)
    if (p._platform == RunningPlatform()) return GetGameObject().SetActive(p._isVisible);
}

void ServiceSpecificVisibility::Awake() {
  const bool known = service.service >= 0 && service.service <= 3;
  // A service number outside 0 to 3 hides the object even when visible is set.
  GetGameObject().SetActive(known && service.visible);
}

void TableLayoutGroupDuelLayout::OnEnable() {
  auto* table = GetGameObject().GetComponent<ruvo::canvas::TableLayoutGroup>();
  if (!table) return;
  const TableValues& v = ruvo::Game::isPortrait() ? portraitSetting : landscapeSetting;
  table->columnWidths.assign(v.columnSizes.begin(), v.columnSizes.end());
  // An empty column list still gives the table one column, 100 wide.
  if (table->columnWidths.empty()) table->columnWidths = {100};
  table->columnSpacing = float(v.columnSpace);
  table->rowSpacing = float(v.rowSpace);
  table->minimumRowHeight = float(v.rowHeight);
  table->SetLayout();
}

}  // namespace ZelkUiFramework
