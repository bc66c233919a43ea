// Routes the engine's pointer events to the topmost raycast target by draw order: canvases by sort
// order, then depth first by sibling order, later drawn wins. A press remembers its target; the click
// goes to it when the release lands on the same clickable object and no drag began. Enter and exit
// follow the object under the pointer and its parents. Keyboard focus (input fields) lives here too.
#pragma once

#include <map>

#include "platform/canvas/pointer.h"
#include "platform/engine/input.h"
#include "platform/engine/object.h"

namespace ruvo::engine {
class Engine;
}

namespace ruvo::canvas {

class EventSystem : public engine::PointerRouter {
 public:
  explicit EventSystem(engine::Engine& engine);
  ~EventSystem() override;

  void Route(const engine::PointerEvent& event) override;

  // The topmost element that takes the pointer at this point, or null.
  engine::GameObject* Raycast(engine::Vec2 world) const;

  // Keyboard focus: the object that receives typed text (an input field), or null.
  engine::GameObject* Focused() const { return focused_.Get(); }
  void SetFocus(engine::GameObject* object);

  static EventSystem* Current() { return current_; }
  // Points a drag must travel before it starts.
  float dragThreshold = 8;

 private:
  struct PointerState {
    engine::Handle<engine::GameObject> hovered, pressed, clickTarget, dragTarget;
    engine::Vec2 last, pressPosition;
    bool down = false, dragging = false, eligibleForClick = false;
  };
  void UpdateHover(PointerState& s, engine::GameObject* target, const PointerEventData& data);

  engine::Engine& engine_;
  std::map<int, PointerState> pointers_;
  engine::Handle<engine::GameObject> focused_;
  static inline EventSystem* current_ = nullptr;
};

// The first object from `object` up its parents with a live, enabled component of handler type T.
template <class T>
T* FindHandler(engine::GameObject* object, engine::GameObject** owner = nullptr) {
  for (engine::GameObject* o = object; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (!c->Alive() || !c->Enabled()) continue;
      if (auto* h = dynamic_cast<T*>(c.get())) {
        if (owner) *owner = o;
        return h;
      }
    }
  }
  return nullptr;
}

}  // namespace ruvo::canvas
