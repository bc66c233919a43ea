// UIFlashAnimation: a per-skin frame animation on the object's clip player. UIAnimator: up to four
// independent tweens (position, scale, rotation, colour) started whenever the object is enabled and put
// back to their start values when it is disabled.
#pragma once

#include <memory>
#include <string>

#include "platform/canvas/clip_player.h"
#include "platform/engine/math.h"
#include "platform/engine/tween.h"
#include "ui/ui_framework.h"
#include "ui/ui_style.h"

namespace ZelkUiFramework {

class UIFlashAnimation : public UIFramework {
 public:
  std::shared_ptr<UIFlashStyle> style;
  // When empty, this is filled from the object's own clip player the first time UpdateGraphic
  // runs.
  ruvo::engine::Handle<ruvo::canvas::ClipPlayer> clip;
  // With an empty key UpdateGraphic still hands over the clip but does not start it.
  std::string animationKey;
  bool jumpToEndFrameOnDisable = false;
  bool resetToStartOnEnable = false;

  void UpdateGraphic();
  // A general UI refresh restyles only if MayRestyle agrees, while the first activation below
  // applies the style without asking.
  void UpdateUI() override {
    if (MayRestyle()) UpdateGraphic();
  }
  void OnFirstActive() override { UpdateGraphic(); }
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ZelkUiFramework

// The animator tells only Image apart from the rest; the other two values both lead to the canvas
// Text component.
enum class ComponentType { Image = 0, RichTextUI = 1, Text = 2 };

// Each channel has its own switch, range, ease, loop type, length and delay, and they run side by
// side. The fields are read in OnEnable, so a changed target or time takes effect at the next
// enable. The From values are read again in OnDisable, where a change does show at once.
class UIAnimator : public ruvo::engine::Component {
 public:
  using Ease = ruvo::engine::Ease;
  using LoopType = ruvo::engine::LoopType;
  using Vec2 = ruvo::engine::Vec2;

  bool translate = false;
  Vec2 translateFrom{}, translateTo{}, translateToCurPos{};
  // When set, translateToCurPos replaces translateTo as the target. The animator does not fill
  // translateToCurPos itself, so it has to be set before the enable.
  bool translateToCurrentPostion = false;
  Ease translateTweenType = Ease::Linear;
  LoopType translateLoopType = LoopType::Once;
  float translateTime = 1, translateDelay = 0;
  bool useRandomTranslateTime = false;
  // Lower and upper bound of the length, used in place of translateTime only while
  // useRandomTranslateTime is set. The other channels' ranges work the same way.
  Vec2 randomTranslateTime{1, 1};

  bool scale = false;
  Vec2 scaleFrom{1, 1}, scaleTo{1, 1};
  Ease scaleTweenType = Ease::Linear;
  LoopType scaleLoopType = LoopType::Once;
  float scaleTime = 1, scaleDelay = 0;
  bool useRandomScaleTime = false;
  Vec2 randomScaleTime{1, 1};

  bool rotate = false;
  float rotateZFrom = 0, rotateZTo = 0;
  Ease rotateTweenType = Ease::Linear;
  LoopType rotateLoopType = LoopType::Once;
  float rotateTime = 1, rotateDelay = 0;
  bool useRandomRotateTime = false;
  Vec2 randomRotateTime{1, 1};

  bool color = false;
  ComponentType componentType = ComponentType::Image;
  ruvo::engine::Color colorFrom{1, 1, 1, 1}, colorTo{1, 1, 1, 1};
  Ease colorTweenType = Ease::Linear;
  LoopType colorLoopType = LoopType::Once;
  float colorTweenTime = 1, colorTweenDelay = 0;
  bool useRandomColorTime = false;
  Vec2 randomColorTime{1, 1};

  // The durations chosen at the last enable, for inspection.
  float lastTranslateTime = 0, lastScaleTime = 0, lastRotateTime = 0, lastColorTime = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float Duration(float fixed, bool random, Vec2 range);
  void SetColor(const ruvo::engine::Color& c);
  // The slots are fixed: 0 position, 1 scale, 2 rotation, 3 colour. A channel that is off leaves
  // its slot unused.
  ruvo::engine::TweenHandle tweens_[4];
};
