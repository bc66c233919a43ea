/*
 * Applies skin-dependent frame clips and runs the enable-to-disable life of the tweened effects.
 * The flash part fetches its clip player on demand, gives it the current style entry's clip and
 * then moves it by animation key. The animator puts its object at the start values, then starts
 * one tween per enabled channel. Disabling kills those tweens and restores the same start values,
 * so each enable begins from a known pose.
 */
#include "ui/ui_animation.h"

#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/engine/engine.h"

namespace ZelkUiFramework {

void UIFlashAnimation::UpdateGraphic() {
  // The player is looked up only while the handle is empty, so one assigned beforehand is kept.
  if (!clip)
    if (auto* c = GetGameObject().GetComponent<ruvo::canvas::ClipPlayer>())
      clip = c->HandleAs<ruvo::canvas::ClipPlayer>();
  // With no style entry the player keeps the clip it already has, and nothing is played.
  const FlashStyle* e = style ? style->currentStyle() : nullptr;
  if (!e || !clip) return;
  clip->clip = e->clip;
  if (!animationKey.empty()) clip->Play(animationKey);
}

void UIFlashAnimation::OnEnable() {
  UIFramework::OnEnable();
  if (resetToStartOnEnable && clip) clip->JumpToFirstFrame(animationKey);
}

void UIFlashAnimation::OnDisable() {
  if (jumpToEndFrameOnDisable && clip) clip->JumpToLastFrame(animationKey);
}

}  // namespace ZelkUiFramework

namespace tween = ruvo::engine::tween;

// The delays are not randomised, only the length. A range of {0.5, 2} draws a new length between
// those bounds at each enable.
float UIAnimator::Duration(float fixed, bool random, Vec2 range) {
  return random ? GetEngine().LooksRandom().Range(range.x, range.y) : fixed;
}

void UIAnimator::SetColor(const ruvo::engine::Color& c) {
  auto& o = GetGameObject();
  // Only Image picks the image branch; RichTextUI and Text both colour the Text component. An
  // object without the matching component is left alone.
  if (componentType == ComponentType::Image) {
    if (auto* i = o.GetComponent<ruvo::canvas::Image>()) i->color = c;
  } else if (auto* t = o.GetComponent<ruvo::canvas::Text>()) {
    t->color = c;
  }
}

void UIAnimator::OnEnable() {
  auto& o = GetGameObject();
  auto& t = o.GetTransform();
  // Old tweens must stop before the start values are written, or a running one could overwrite
  // them. On the first enable these handles have not held a tween yet.
  for (auto& tw : tweens_)
    tw.Kill();
  // The start pose is set at once, so it also shows while a tween is still waiting out its delay.
  if (translate) t.IsRect() ? t.SetAnchoredPosition(translateFrom) : t.SetLocalPosition(translateFrom);
  if (rotate) {
    auto e = t.LocalEulerAngles();
    t.SetLocalEulerAngles({e.x, e.y, rotateZFrom});
  }
  if (scale) t.SetLocalScale({scaleFrom.x, scaleFrom.y, t.LocalScale().z});
  if (color) SetColor(colorFrom);
  const int loops = -1;
  if (translate) {
    lastTranslateTime = Duration(translateTime, useRandomTranslateTime, randomTranslateTime);
    // The flag picks a second stored target; the object's position at this moment is not read.
    const Vec2 to = translateToCurrentPostion ? translateToCurPos : translateTo;
    auto h = t.IsRect() ? tween::AnchoredMove(o, translateFrom, to, lastTranslateTime)
                        : tween::LocalMove(o, translateFrom, to, lastTranslateTime);
    h.SetEase(translateTweenType).SetDelay(translateDelay);
    if (translateLoopType != LoopType::Once) h.SetLoops(translateLoopType, loops);
    tweens_[0] = h;
  }
  if (scale) {
    lastScaleTime = Duration(scaleTime, useRandomScaleTime, randomScaleTime);
    // Both ends of the tween use the present z, so only x and y change.
    const float z = t.LocalScale().z;
    auto h = tween::Scale(o, {scaleFrom.x, scaleFrom.y, z}, {scaleTo.x, scaleTo.y, z}, lastScaleTime);
    h.SetEase(scaleTweenType).SetDelay(scaleDelay);
    if (scaleLoopType != LoopType::Once) h.SetLoops(scaleLoopType, loops);
    tweens_[1] = h;
  }
  if (rotate) {
    lastRotateTime = Duration(rotateTime, useRandomRotateTime, randomRotateTime);
    auto h = tween::RotateZ(o, rotateZFrom, rotateZTo, lastRotateTime);
    h.SetEase(rotateTweenType).SetDelay(rotateDelay);
    if (rotateLoopType != LoopType::Once) h.SetLoops(rotateLoopType, loops);
    tweens_[2] = h;
  }
  if (color) {
    lastColorTime = Duration(colorTweenTime, useRandomColorTime, randomColorTime);
    // The tween calls back later, so it holds a handle to the component and skips the colour once
    // that is gone.
    auto self = HandleAs<UIAnimator>();
    auto h = tween::ColorTo(o, colorFrom, colorTo, lastColorTime, [self](const ruvo::engine::Color& c) {
      if (self) self->SetColor(c);
    });
    h.SetEase(colorTweenType).SetDelay(colorTweenDelay);
    if (colorLoopType != LoopType::Once) h.SetLoops(colorLoopType, loops);
    tweens_[3] = h;
  }
}

void UIAnimator::OnDisable() {
  // Killing comes first so that no live tween moves the object off the start values restored
  // below.
  for (auto& tw : tweens_)
    tw.Kill();
  auto& t = GetTransform();
  if (translate) t.IsRect() ? t.SetAnchoredPosition(translateFrom) : t.SetLocalPosition(translateFrom);
  if (rotate) {
    auto e = t.LocalEulerAngles();
    t.SetLocalEulerAngles({e.x, e.y, rotateZFrom});
  }
  if (scale) t.SetLocalScale({scaleFrom.x, scaleFrom.y, t.LocalScale().z});
  if (color) SetColor(colorFrom);
}
