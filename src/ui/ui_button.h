// The game's button: dressed by its per-skin style, it shrinks and tints while pressed, plays the
// style's tap sound, and clicks 0.1 s after a release inside it (several releases within that time give
// one click). A disabled button neither animates, sounds nor clicks. It pops in whenever it becomes
// active.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/canvas/image.h"
#include "platform/canvas/layout.h"
#include "platform/canvas/pointer.h"
#include "platform/engine/event.h"
#include "platform/engine/tween.h"
#include "ui/ui_framework.h"
#include "ui/ui_style.h"

namespace ruvo::canvas {
class ScrollRect;
}

namespace ZelkUiFramework {

enum class ButtonState { Enabled = 0, Disabled = 1 };

class UIButton : public UIFramework,
                 public ruvo::canvas::IPointerEnterHandler,
                 public ruvo::canvas::IPointerExitHandler,
                 public ruvo::canvas::IPointerDownHandler,
                 public ruvo::canvas::IPointerUpHandler {
 public:
  static constexpr float DURATION = 0.2f;
  static constexpr double CLICKDELAY = 0.1;

  std::shared_ptr<UIButtonStyle> style;
  ButtonState _state = ButtonState::Enabled;
  ruvo::engine::Event<> onButtonPress;
  bool _hasAnimationOnEnable = true;
  std::vector<std::function<void()>> onButtonPressAction;
  ruvo::engine::Vec3 SCALETO{0.9f, 0.9f, 1};
  ruvo::engine::Vec3 defaultScale{1, 1, 1};
  ruvo::engine::Handle<ruvo::canvas::Image> buttonSprite;
  Color defaultColor{1, 1, 1, 1};
  Color buttonPressedColor{1, 1, 1, 1};
  ruvo::engine::Handle<ruvo::engine::GameObject> myRect;
  Color tweenColor{1, 1, 1, 1};
  bool pointerInsideTheButton = false;
  ruvo::engine::Handle<ruvo::canvas::LayoutElement> layoutElement;

  ButtonState state() const { return _state; }
  void ChangeButtonState(ButtonState buttonState);
  void SwapStyle(std::shared_ptr<UIButtonStyle> newStyle);
  void TriggerClick();
  void AddListener(std::function<void()> action) { onButtonPressAction.push_back(std::move(action)); }
  void RemoveAllListeners() { onButtonPressAction.clear(); }
  void PlaySound();
  void UpdateGraphic();
  void UpdateButtonState();
  void AnimateButton();
  int ClickCount() const { return clicks_; }

  void OnPointerEnter(const ruvo::canvas::PointerEventData&) override { pointerInsideTheButton = true; }
  void OnPointerExit(const ruvo::canvas::PointerEventData&) override { pointerInsideTheButton = false; }
  void OnPointerDown(const ruvo::canvas::PointerEventData& e) override;
  void OnPointerUp(const ruvo::canvas::PointerEventData& e) override;

  void OnCreated() override;
  void OnFirstActive() override { UpdateGraphic(); }
  void OnEnable() override;
  void OnDisable() override;
  void UpdateUI() override {
    if (MayRestyle()) UpdateGraphic();
  }

 private:
  bool Inside(ruvo::engine::Vec2 world) const;
  ruvo::engine::TweenHandle scaleTween_, colorTween_, popTween_;
  int clicks_ = 0;
};

// A preset line of the table chat: dragging over it scrolls the list that holds it.
class UIChatPresetButton : public UIButton, public ruvo::canvas::IDragHandler {
 public:
  ruvo::engine::Handle<ruvo::canvas::ScrollRect> _scrollRect;
  void OnDrag(const ruvo::canvas::PointerEventData& e) override;
};

}  // namespace ZelkUiFramework
