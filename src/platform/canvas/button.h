// Buttons and toggles: clickable elements with a colour tint for their states.
#pragma once

#include "platform/canvas/image.h"
#include "platform/canvas/pointer.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"

namespace ruvo::canvas {

struct ColorBlock {
  engine::Color normal{1, 1, 1, 1};
  engine::Color highlighted{0.96f, 0.96f, 0.96f, 1};
  engine::Color pressed{0.78f, 0.78f, 0.78f, 1};
  engine::Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

// The tint behaviour shared by every clickable element. The tint multiplies the target's own colour.
class Selectable : public engine::Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  bool interactable = true;
  bool tint = true;
  ColorBlock colors;
  engine::Handle<Image> targetGraphic;  // own image when not set

  bool IsInteractable() const;
  bool Hovered() const { return hovered_; }
  bool Pressed() const { return pressed_; }

  void Awake() override;
  void Update() override;
  void OnPointerEnter(const PointerEventData&) override { hovered_ = true; }
  void OnPointerExit(const PointerEventData&) override { hovered_ = false; }
  void OnPointerDown(const PointerEventData&) override { pressed_ = IsInteractable(); }
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }

 private:
  engine::Color base_{1, 1, 1, 1};
  engine::Color applied_{1, 1, 1, 1};
  bool hovered_ = false, pressed_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  engine::Event<> onClick;
  void OnPointerClick(const PointerEventData&) override {
    if (IsInteractable()) onClick.Raise();
  }
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  engine::Handle<engine::GameObject> graphic;  // shown while on (the check mark)
  engine::Handle<ToggleGroup> group;
  engine::Event<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  // Sets the state; notifies only when it changed and notify is set.
  void SetIsOn(bool on, bool notify = true);
  void OnPointerClick(const PointerEventData&) override;
  void Start() override { ApplyGraphic(); }

 private:
  void ApplyGraphic();
  bool isOn_ = false;
};

// At most one toggle of the group is on; with allowSwitchOff false, one always is once chosen.
class ToggleGroup : public engine::Component {
 public:
  bool allowSwitchOff = false;
  void NotifyOn(Toggle& toggle);
  std::vector<engine::Handle<Toggle>> toggles;
};

}  // namespace ruvo::canvas
