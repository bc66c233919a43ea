// Fitting the interface to the screen: the root scaler that picks a reference height by aspect ratio,
// the safe-area fitter, per-skin / per-platform / per-service visibility, and the table layout that
// follows the orientation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/canvas/layout.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace ZelkUiFramework {

enum class Orientation { Landscape = 0, portrait = 1 };

// The aspect key: the ratio truncated to two decimals, printed shortest with a decimal point
// ("0.5", "2", "1.78").
std::string AspectKey(double aspect);

class UIRootScaler : public ruvo::engine::Component {
 public:
  // The interface camera's aspect (width ÷ height); unset means no camera, and nothing is chosen.
  std::function<double()> uiCam;
  Orientation orientation = Orientation::Landscape;
  int Eighteen_X_Nine = 1080, Sixteen_X_Nine = 1080, Sixteen_X_Ten = 1200, Four_X_Three = 1440,
      Three_X_Two = 1280;
  ruvo::engine::Handle<ruvo::canvas::Canvas> canvasScaler;
  bool addSafeAreaMultiplier = false;

  // The reference height the current aspect selects (before the safe-area addition).
  int ChooseHeight(double aspect) const;
  void Init();
  void ChangeUIRootSize(int size);
  void OnEnable() override { Init(); }
};

class SafeArea : public ruvo::engine::Component {
 public:
  bool _conformX = true, _conformY = true;
  void Awake() override;
  void OnEnable() override { Refresh(); }
  void Update() override { Refresh(); }
  void Refresh();
  void ApplySafeArea(ruvo::engine::Rect rect);

 private:
  bool hasPanel_ = false;
  ruvo::engine::Rect _lastSafeArea{};
  ruvo::engine::Vec2 _lastScreenSize{};
  int _lastOrientation = -1;
};

enum class Platform { UNKOWN = 0, IOS = 1, ANDROID = 2, MAC = 3, UWP = 4, WEBGL = 5 };
// The platform this build runs on (desktop builds count as MAC, the desktop skin's platform).
Platform RunningPlatform();

struct PlatformData {
  Platform _platform = Platform::UNKOWN;
  bool _isVisible = true;
};
struct SkinVisibilityData {
  std::vector<PlatformData> _platformData;
  bool _isVisible = true;
};

class PlatformSpecificVisibility : public ruvo::engine::Component {
 public:
  std::vector<SkinVisibilityData> _skinVisibilityData;
  void Awake() override;
};

enum class Service { FACEBOOK = 0, BACKEND = 1, ROOMS = 2 };
struct ServiceData {
  int service = 0;  // a Service value
  bool visible = true;
};

class ServiceSpecificVisibility : public ruvo::engine::Component {
 public:
  ServiceData service;
  void Awake() override;
};

struct TableValues {
  std::vector<int> columnSizes;
  int columnSpace = 0, rowSpace = 0, rowHeight = 0;
};

class TableLayoutGroupDuelLayout : public ruvo::engine::Component {
 public:
  TableValues portraitSetting, landscapeSetting;
  void OnEnable() override;
};

}  // namespace ZelkUiFramework
