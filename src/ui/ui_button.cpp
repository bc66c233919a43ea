/*
 * Dresses a button from its style entry and turns pointer events into animation, sound and clicks.
 * UpdateGraphic applies the whole style and ends in UpdateButtonState, which lays the enabled or
 * disabled look over it. A press starts a scale and a colour tween that run down and back on their
 * own, and the colour tween finishes with UpdateGraphic to settle the look. A release schedules
 * TriggerClick, which raises the event and then runs the listeners. Deferred callbacks hold a
 * handle to the button and do nothing once it is gone.
 */
#include "ui/ui_button.h"

#include "platform/canvas/screen.h"
#include "platform/canvas/scroll_view.h"
#include "platform/canvas/text.h"
#include "platform/engine/engine.h"
#include "ui/sprite_library.h"

namespace ZelkUiFramework {

using ruvo::engine::Ease;
namespace tween = ruvo::engine::tween;

void UIButton::OnCreated() {
  UpdateUI();
  if (auto* le = GetGameObject().GetComponent<ruvo::canvas::LayoutElement>())
    layoutElement = le->HandleAs<ruvo::canvas::LayoutElement>();
  myRect = GetGameObject().GetHandle();
  GetTransform().MakeRect();
  // Recorded here, before pop-in or press tweens change the scale, because OnDisable and the press
  // animation return to it.
  defaultScale = GetTransform().LocalScale();
  // Styling runs again now that layoutElement is known, so the minimum size reaches it.
  UpdateGraphic();
}

void UIButton::OnEnable() {
  UIFramework::OnEnable();
  if (!_hasAnimationOnEnable) return;
  auto& object = GetGameObject();
  // Flattened at once so the button is not seen at full size before the pop-in. The tween starts
  // 0.1 s later and lasts 0.2 to 0.4 s, so the button stands after 0.3 to 0.5 s.
  object.GetTransform().SetLocalScale({1, 0, 1});
  popTween_.Kill();
  auto self = HandleAs<UIButton>();
  const float duration = GetEngine().LooksRandom().Range(0.2f, 0.4f);
  InvokeDelayed(
      [self, duration] {
        if (!self) return;
        auto& o = self->GetGameObject();
        self->popTween_ = tween::Scale(o, {1, 0, 1}, {1, 1, 1}, duration).SetEase(Ease::CircOut);
      },
      0.1);
}

// A pop-in cut short by the object going inactive must not leave the button flat.
void UIButton::OnDisable() {
  popTween_.Kill();
  scaleTween_.Kill();
  GetTransform().SetLocalScale(defaultScale);
}

void UIButton::UpdateGraphic() {
  if (!buttonSprite)
    if (auto* i = GetGameObject().GetComponent<ruvo::canvas::Image>())
      buttonSprite = i->HandleAs<ruvo::canvas::Image>();
  const ButtonStyle* e = style ? style->currentStyle() : nullptr;
  if (!e) return;
  auto& rect = GetTransform();
  rect.MakeRect();
  rect.SetPivot({0.5f, e->verticalPivot});
  tweenColor = e->normalColor;
  buttonPressedColor = e->pressedColor;
  // Taken before the style colour is written below; this is the colour the press animation fades
  // back to.
  if (auto* img = buttonSprite.Get()) defaultColor = img->color;
  const auto size = rect.Size();
  rect.SetSize({size.x, float(e->buttonHeight)});
  if (auto* img = buttonSprite.Get()) {
    // The sprite is requested at twice the button's size: 320 wide with a style height of 100 asks
    // for 640 by 200. The width comes from the rect, the height from the style.
    img->sprite = SpriteLibrary::Current().Get(e->sprite, int(size.x * 2), e->buttonHeight * 2);
    img->cornerRadius = e->cornerRadius;
    img->color = e->normalColor;
  }
  // The normal colour was just written, so the state has to be applied again or a disabled button
  // would look enabled.
  UpdateButtonState();
  if (auto* le = layoutElement.Get()) {
    le->minWidth = rect.Size().x;
    le->minHeight = float(e->buttonHeight);
  }
}

void UIButton::UpdateButtonState() {
  const ButtonStyle* e = style ? style->currentStyle() : nullptr;
  auto* label = GetGameObject().GetComponentInChildren<ruvo::canvas::Text>(true);
  ruvo::canvas::Image* childImage = nullptr;
  // The search also returns the button's own image, so that one is skipped and the first other
  // image is taken as the icon. If that image carries the tag checked below, it keeps its alpha
  // and no further image is tried.
  for (auto* img : GetGameObject().GetComponentsInChildren<ruvo::canvas::Image>(true))
    if (img != buttonSprite.Get()) {
      childImage = img;
      break;
    }
  const bool disabled = _state == ButtonState::Disabled;
  if (auto* img = buttonSprite.Get(); img && e) img->color = disabled ? e->disabledColor : e->normalColor;
  // Only the alpha changes, so the label keeps the colour its text style gave it. This works
  // without a button style too.
  if (label) label->color.a = disabled ? 0.5f : 1.f;
  if (childImage && !HasTag(childImage->GetGameObject(), ruvo::Game::TAG_NONBUTTONCHILDTAG))
    childImage->color.a = disabled ? 0.5f : 1.f;
}

void UIButton::ChangeButtonState(ButtonState buttonState) {
  _state = buttonState;
  UpdateButtonState();
}

void UIButton::SwapStyle(std::shared_ptr<UIButtonStyle> newStyle) {
  style = std::move(newStyle);
  // A null style, or one without a current entry, makes UpdateGraphic return early, so the earlier
  // look stays.
  UpdateGraphic();
}

void UIButton::PlaySound() {
  const ButtonStyle* e = style ? style->currentStyle() : nullptr;
  if (auto* s = ruvo::SoundManager::instance(); s && e) s->PlayOneShot(e->buttonTapAudioClip, 1.0f);
}

bool UIButton::Inside(ruvo::engine::Vec2 world) const {
  auto& t = GetTransform();
  // The point is tested in the button's own space, so its current scale counts: 320 wide and
  // shrunk to 0.9, it answers over 288.
  return t.LocalRect().Contains(t.InverseTransformPoint(world));
}

// Runs down and back in 0.2 s each, 0.4 s in all, however long the pointer is held. Killing both
// tweens first lets a quick second press start over from the full size. The return leg is stored
// in the same handle, so a later Kill stops whichever leg is running.
void UIButton::AnimateButton() {
  auto& object = GetGameObject();
  scaleTween_.Kill();
  colorTween_.Kill();
  auto self = HandleAs<UIButton>();
  const auto from = defaultScale, to = SCALETO;
  scaleTween_ = tween::Scale(object, from, to, DURATION).SetEase(Ease::CircIn).OnComplete([self, from, to] {
    if (self)
      self->scaleTween_ = tween::Scale(self->GetGameObject(), to, from, DURATION).SetEase(Ease::CircIn);
  });
  if (auto* img = buttonSprite.Get()) {
    auto imgHandle = img->HandleAs<ruvo::canvas::Image>();
    auto set = [imgHandle](const Color& c) {
      if (imgHandle) imgHandle->color = c;
    };
    const Color a = tweenColor, b = buttonPressedColor;
    colorTween_ =
        tween::ColorTo(object, a, b, DURATION, set).SetEase(Ease::CircIn).OnComplete([self, set, b] {
          if (!self) return;
          self->colorTween_ = tween::ColorTo(self->GetGameObject(), b, self->defaultColor, DURATION, set)
                                  .SetEase(Ease::CircIn)
                                  .OnComplete([self] {
                                    // Brings back the style's colour, or the disabled one if the
                                    // state changed during the animation.
                                    if (self) self->UpdateGraphic();
                                  });
        });
  }
}

void UIButton::OnPointerDown(const ruvo::canvas::PointerEventData& e) {
  if (_state != ButtonState::Enabled) return;
  if (!pointerInsideTheButton && !Inside(e.position)) return;
  AnimateButton();
  PlaySound();
}

void UIButton::OnPointerUp(const ruvo::canvas::PointerEventData& e) {
  if (_state != ButtonState::Enabled) return;
  // The router tells us the pointer position; inside means the release landed on the button.
  if (!Inside(e.position)) return;
  // Dropping the pending click makes the last release count: releases at 0 and 0.06 s give one
  // click at 0.16 s.
  CancelInvoke("TriggerClick");
  auto self = HandleAs<UIButton>();
  Invoke("TriggerClick", CLICKDELAY, [self] {
    if (self) self->TriggerClick();
  });
}

void UIButton::TriggerClick() {
  ++clicks_;
  onButtonPress.Raise();
  // The copy is made after the event is raised, so listeners added or removed by its handlers
  // already count for this click, while changes made by an action wait for the next one.
  const auto actions = onButtonPressAction;  // an action may change the list
  for (const auto& a : actions)
    if (a) a();
}

void UIChatPresetButton::OnDrag(const ruvo::canvas::PointerEventData& e) {
  auto* scroll = _scrollRect.Get();
  if (!scroll) return;
  // The lower bound of 1 prevents a division by zero when the screen has no height.
  const float h = std::max(1.f, ruvo::canvas::Screen::Get().height);
  const float dt = GetEngine().Time().deltaTime;
  // The step also scales with frame time: a drag of 54 on a 1080 high screen is 0.05, and a frame
  // of 0.02 s gives a factor of -2, so the position moves by -0.1.
  scroll->SetVerticalNormalizedPosition(scroll->VerticalNormalizedPosition() + (e.delta.y / h) * (dt * -100));
}

}  // namespace ZelkUiFramework
