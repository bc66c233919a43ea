/*
 * Turns what was queued since the last frame into this frame's pointer calls, key list and text.
 */
#include "platform/engine/input.h"

#include <algorithm>

namespace ruvo::engine {

bool Input::KeyPressed(int key) const {
  return std::any_of(frameKeys_.begin(), frameKeys_.end(), [key](const KeyEvent& e) { return e.down && e.key == key; });
}

void Input::BeginFrame() {
  frameKeys_.clear();
  frameText_.clear();
  backThisFrame_ = false;
}

void Input::RouteFrame() {
  // Emptied before routing, so a pointer event pushed from Route waits for the next frame.
  auto pointers = std::move(pointers_);
  pointers_.clear();
  if (router_)
    for (const auto& e : pointers) router_->Route(e);
  // Keys pushed while pointers were routed still join this frame; those pushed by an onKey handler
  // wait.
  frameKeys_ = std::move(keys_);
  keys_.clear();
  frameText_ = std::move(text_);
  text_.clear();
  for (const auto& k : frameKeys_) {
    if (!k.down && k.key == kKeyEscape) backPending_ = true;  // back is the Escape key's release
    onKey.Raise(k);
  }
}

void Input::RaiseBack() {
  if (!backPending_) return;
  // Cleared before raising, so a handler that calls PressBack asks for the next frame's back.
  backPending_ = false;
  backThisFrame_ = true;
  onBack.Raise();
}

}  // namespace ruvo::engine
