// Stored rectangle layouts per skin. A layout is a JSON array with one object per rectangle (the object
// and its descendants, in hierarchy order); each field is a vector written "(x, y)" or "(x, y, z)" with
// exactly one decimal per component. Layouts are applied once when the component first becomes active.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "ui/ui_framework.h"
#include "ui/ui_style.h"

namespace ZelkUiFramework {

// The vector text forms of the stored layouts.
std::string VectorToString(ruvo::engine::Vec2 v);
std::string VectorToString(ruvo::engine::Vec3 v);
ruvo::engine::Vec2 StringToVector2(std::string_view text);
ruvo::engine::Vec3 StringToVector3(std::string_view text);

class UITransformGroup : public UIFramework {
 public:
  std::shared_ptr<UITransformStyle> style;
  bool editTransform = false;

  // Records every rectangle into the current skin's stored layout (the editing tool's action).
  void CopyTransform();
  // Applies the current skin's stored layout; false (and a log line) when there is none.
  bool RestoreTransform();
  void UpdateTransform() { RestoreTransform(); }
  void UpdateUI() override {
    if (MayRestyle()) RestoreTransform();
  }
  void OnFirstActive() override { UpdateTransform(); }
  const std::vector<ruvo::engine::GameObject*>& Rects();

 protected:
  virtual void Collect();
  std::vector<ruvo::engine::GameObject*> _rectsOfChildrenIncludingParent;
  bool collected_ = false;
};

// The one-rectangle twin: its stored layout is an array of one object.
class UITransform : public UITransformGroup {
 protected:
  void Collect() override;
};

}  // namespace ZelkUiFramework
