/*
 * Turns raw pointer events into enter, exit, down, up, click, drag and scroll calls on the
 * components under the pointer. Route refreshes the canvases, finds the topmost target and then
 * works on a state kept per pointer id, so several touches do not disturb each other. A press
 * records who gets the later up, click and drag calls; moves may turn it into a drag, and the
 * release resolves and clears it. Targets are remembered as handles, so an object destroyed
 * between two events is skipped.
 */
#include "platform/canvas/event_system.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/canvas/canvas.h"
#include "platform/canvas/graphic.h"
#include "platform/engine/engine.h"

namespace ruvo::canvas {
namespace {

bool BlocksRaycasts(const engine::GameObject& o) {
  for (const auto& c : o.Components())
    if (auto* g = dynamic_cast<const CanvasGroup*>(c.get());
        g && g->Alive() && g->Enabled() && !g->blocksRaycasts)
      return false;
  return true;
}

// Reverse draw order: later children first, children before their parent.
engine::GameObject* HitTest(engine::GameObject& o, engine::Vec2 p) {
  // Checking only the object's own flag is enough: Raycast starts at a root that is active in its
  // hierarchy, and the walk does not descend past an inactive object.
  if (!o.Alive() || !o.ActiveSelf()) return nullptr;
  if (!BlocksRaycasts(o)) return nullptr;
  // A point outside the mask rules out the whole subtree, so content scrolled out of a viewport
  // cannot be hit where it is not drawn.
  if (o.GetComponent<RectMask>()) {
    const auto& t = o.GetTransform();
    if (!t.LocalRect().Contains(t.InverseTransformPoint(p))) return nullptr;
  }
  const auto& children = o.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (auto* hit = HitTest(**it, p)) return hit;
  for (const auto& c : o.Components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g && g->Alive() && g->Enabled() && g->raycastTarget && g->Hit(p)) return &o;
  }
  return nullptr;
}

std::vector<engine::GameObject*> Chain(engine::GameObject* o) {
  std::vector<engine::GameObject*> out;
  for (; o; o = o->Parent())
    out.push_back(o);
  return out;
}

template <class T, class F>
void Send(engine::GameObject* target, F&& f) {
  if (auto* h = FindHandler<T>(target)) f(*h);
}

}  // namespace

EventSystem::EventSystem(engine::Engine& engine) : engine_(engine) {
  current_ = this;
  engine_.GetInput().SetPointerRouter(this);
}

EventSystem::~EventSystem() {
  engine_.GetInput().SetPointerRouter(nullptr);
  // A system created later may have taken over current_, and that one must stay.
  if (current_ == this) current_ = nullptr;
}

engine::GameObject* EventSystem::Raycast(engine::Vec2 world) const {
  auto canvases = Canvas::All(engine_);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    engine::GameObject& root = (*it)->GetGameObject();
    if (!root.ActiveInHierarchy()) continue;
    if (auto* hit = HitTest(root, world)) return hit;
  }
  return nullptr;
}

void EventSystem::SetFocus(engine::GameObject* object) {
  focused_ = object ? object->GetHandle() : engine::Handle<engine::GameObject>{};
}

// Compares the parent chains of the old and new target, so parents common to both hear nothing:
// moving between two buttons of one panel sends an exit to the first and an enter to the second,
// none to the panel. Exits run from the innermost object outwards, enters from the outermost
// inwards.
void EventSystem::UpdateHover(PointerState& s, engine::GameObject* target, const PointerEventData& data) {
  engine::GameObject* old = s.hovered.Get();
  if (old == target) return;
  const auto oldChain = Chain(old), newChain = Chain(target);
  const std::set<engine::GameObject*> oldSet(oldChain.begin(), oldChain.end()),
      newSet(newChain.begin(), newChain.end());
  for (auto* o : oldChain)
    if (!newSet.count(o))
      for (const auto& c : o->Components())
        if (auto* h = dynamic_cast<IPointerExitHandler*>(c.get()); h && c->Alive()) h->OnPointerExit(data);
  s.hovered = target ? target->GetHandle() : engine::Handle<engine::GameObject>{};
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
    if (!oldSet.count(*it))
      for (const auto& c : (*it)->Components())
        if (auto* h = dynamic_cast<IPointerEnterHandler*>(c.get()); h && c->Alive()) h->OnPointerEnter(data);
}

void EventSystem::Route(const engine::PointerEvent& event) {
  // Hit testing needs current rectangles, and objects may have moved or been added since the last
  // layout pass.
  Canvas::RefreshAll(engine_);
  PointerState& s = pointers_[event.pointerId];
  PointerEventData data;
  data.position = event.position;
  data.delta = event.position - s.last;
  data.pressPosition = s.pressPosition;
  data.pointerId = event.pointerId;
  data.scrollDelta = event.wheel;
  data.dragging = s.dragging;
  engine::GameObject* target = Raycast(event.position);

  switch (event.type) {
    case engine::PointerEvent::Type::Down: {
      // Hover is updated before the press, so an element gets its enter before its down even when
      // no move came first, as with a touch.
      UpdateHover(s, target, data);
      s.down = true;
      s.dragging = false;
      s.eligibleForClick = true;
      s.pressPosition = event.position;
      data.pressPosition = event.position;
      engine::GameObject* pressed = nullptr;
      if (auto* h = FindHandler<IPointerDownHandler>(target, &pressed)) h->OnPointerDown(data);
      engine::GameObject* click = nullptr;
      FindHandler<IPointerClickHandler>(target, &click);
      // With no down handler up the chain, the click owner counts as pressed, so an up handler
      // there or above it still hears the release.
      if (!pressed) pressed = click;
      s.pressed = pressed ? pressed->GetHandle() : engine::Handle<engine::GameObject>{};
      s.clickTarget = click ? click->GetHandle() : engine::Handle<engine::GameObject>{};
      engine::GameObject* drag = nullptr;
      FindHandler<IDragHandler>(target, &drag);
      s.dragTarget = drag ? drag->GetHandle() : engine::Handle<engine::GameObject>{};
      // A press elsewhere takes the keyboard focus away from an input field.
      if (focused_ && !(target && (target == focused_.Get() || target->IsDescendantOf(focused_.Get()))))
        SetFocus(nullptr);
      break;
    }
    case engine::PointerEvent::Type::Move: {
      UpdateHover(s, target, data);
      if (s.down && s.dragTarget) {
        const engine::Vec2 d = event.position - s.pressPosition;
        // The distance is measured from the press, not from the last event: at a threshold of 8,
        // an offset of (5, 6) is about 7.8 and does nothing, (6, 6) is about 8.5 and starts the
        // drag. The begin call and the first drag call come from the same event.
        if (!s.dragging && std::hypot(d.x, d.y) >= dragThreshold) {
          s.dragging = true;
          // Cancels the click for this press. It is reached only with a drag target, so without
          // one a long move still clicks if it ends on the same clickable object.
          s.eligibleForClick = false;
          data.dragging = true;
          Send<IBeginDragHandler>(s.dragTarget.Get(), [&](auto& h) { h.OnBeginDrag(data); });
        }
        if (s.dragging) Send<IDragHandler>(s.dragTarget.Get(), [&](auto& h) { h.OnDrag(data); });
      }
      break;
    }
    case engine::PointerEvent::Type::Up: {
      // The release goes to the object that was pressed, not the one now under the pointer, so a
      // button let go elsewhere still leaves its pressed state.
      if (auto* p = s.pressed.Get())
        if (auto* h = FindHandler<IPointerUpHandler>(p)) h->OnPointerUp(data);
      engine::GameObject* click = nullptr;
      FindHandler<IPointerClickHandler>(target, &click);
      // Compares the owners of the click handlers, not the objects hit, so pressing a button's
      // label and releasing on its background still counts as a click.
      if (s.eligibleForClick && click && s.clickTarget && click == s.clickTarget.Get())
        Send<IPointerClickHandler>(click, [&](auto& h) { h.OnPointerClick(data); });
      if (s.dragging && s.dragTarget)
        Send<IEndDragHandler>(s.dragTarget.Get(), [&](auto& h) { h.OnEndDrag(data); });
      s.down = s.dragging = false;
      s.pressed = s.clickTarget = s.dragTarget = {};
      // Touch pointers leave when lifted; the mouse (id 0) stays where it is.
      if (event.pointerId != 0)
        UpdateHover(s, nullptr, data);
      else
        UpdateHover(s, target, data);
      break;
    }
    case engine::PointerEvent::Type::Wheel:
      Send<IScrollHandler>(target, [&](auto& h) { h.OnScroll(data); });
      break;
  }
  // The next event of this pointer, whatever its type, measures its delta from here.
  s.last = event.position;
}

}  // namespace ruvo::canvas
