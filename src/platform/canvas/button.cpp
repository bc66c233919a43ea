/*
 * Tints clickable elements on update by their state and keeps toggles, their graphics and their
 * groups in step. The tint is multiplied onto a remembered base colour, so a colour set from
 * outside survives it. Switching a toggle on informs its group, which switches the others off
 * through the same SetIsOn.
 */
#include "platform/canvas/button.h"

#include "platform/canvas/canvas.h"
#include "platform/engine/object.h"

namespace ruvo::canvas {

bool Selectable::IsInteractable() const {
  return interactable && GroupsInteractable(GetGameObject());
}

void Selectable::Awake() {
  if (!targetGraphic)
    if (auto* img = GetGameObject().GetComponent<Image>()) targetGraphic = img->HandleAs<Image>();
  if (targetGraphic) base_ = targetGraphic->color;
}

void Selectable::Update() {
  if (!tint || !targetGraphic) return;
  Image& img = *targetGraphic;
  // Someone else changed the colour since our last tint: that is the new base.
  if (!(img.color == applied_)) base_ = img.color;
  engine::Color t = colors.normal;
  if (!IsInteractable())
    t = colors.disabled;
  else if (pressed_)
    t = colors.pressed;
  else if (hovered_)
    t = colors.highlighted;
  applied_ = {base_.r * t.r, base_.g * t.g, base_.b * t.b, base_.a * t.a};
  img.color = applied_;
}

void Toggle::SetIsOn(bool on, bool notify) {
  if (on == isOn_) return;
  // Stored before the group is told; the group's SetIsOn(false) calls on the siblings skip the
  // group step, so they do not call back into it.
  isOn_ = on;
  ApplyGraphic();
  if (on && group) group->NotifyOn(*this);
  if (notify) onValueChanged.Raise(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  if (isOn_ && group && !group->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

void Toggle::ApplyGraphic() {
  if (auto* g = graphic.Get()) g->SetActive(isOn_);
}

void ToggleGroup::NotifyOn(Toggle& toggle) {
  for (auto& h : toggles)
    if (h && h.Get() != &toggle) h->SetIsOn(false);
}

}  // namespace ruvo::canvas
