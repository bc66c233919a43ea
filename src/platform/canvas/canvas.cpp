/*
 * Fits root canvases to the screen, lists live canvases in draw order and combines the canvas
 * groups found up the parent chain. Awake enters a canvas in a registry shared by all engines,
 * which All prunes, filters and sorts for its callers. Refresh sets scale and rectangle first, so
 * that the layout starts from the current size.
 */
#include "platform/canvas/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas/layout.h"
#include "platform/canvas/screen.h"
#include "platform/engine/engine.h"

namespace ruvo::canvas {

void Canvas::Awake() {
  order_ = nextOrder_++;
  registry_.push_back(HandleAs<Canvas>());
  GetTransform().MakeRect();
  Refresh();
}

float Canvas::ScaleFactor() const {
  if (!scaleWithScreen || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const ScreenState& s = Screen::Get();
  // The fits are blended as logarithms so that doubling and halving weigh the same: a 3840 x 1080
  // screen on a 1920 x 1080 reference gives 1 and 0, so match 0.5 yields 2^0.5, about 1.41. The
  // max keeps a zero size out of the logarithm.
  const float logW = std::log2(std::max(1.f, s.width) / referenceResolution.x);
  const float logH = std::log2(std::max(1.f, s.height) / referenceResolution.y);
  return std::exp2(logW + (logH - logW) * matchWidthOrHeight);
}

engine::Vec2 Canvas::CanvasSize() const {
  const float f = ScaleFactor();
  return {Screen::Get().width / f, Screen::Get().height / f};
}

void Canvas::Refresh() {
  auto& t = GetTransform();
  const float f = ScaleFactor();
  const ScreenState& s = Screen::Get();
  // A canvas below another object keeps its own rectangle and only has its layout run.
  if (GetGameObject().Parent() == nullptr) {
    t.MakeRect();
    t.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    t.SetPivot({0.5f, 0.5f});
    t.SetSizeDelta({s.width / f, s.height / f});
    t.SetLocalScale({f, f, 1});
    t.SetLocalPosition({s.width / 2, s.height / 2, 0});
  }
  RunLayout(GetGameObject());
}

std::vector<Canvas*> Canvas::All(engine::Engine& engine) {
  // Canvases do not remove themselves from the registry, so handles of destroyed ones are dropped
  // here, before the loop dereferences the rest.
  std::erase_if(registry_, [](const engine::Handle<Canvas>& h) { return !h; });
  std::vector<Canvas*> out;
  for (auto& h : registry_)
    if (&h->GetEngine() == &engine) out.push_back(h.Get());
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->order_ < b->order_;
  });
  return out;
}

void Canvas::RefreshAll(engine::Engine& engine) {
  for (Canvas* c : All(engine))
    if (c->GetGameObject().ActiveInHierarchy()) c->Refresh();
}

float GroupAlpha(const engine::GameObject& object) {
  float a = 1;
  for (const engine::GameObject* o = &object; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->Alive() && g->Enabled()) a *= g->alpha;
  return a;
}

bool GroupsInteractable(const engine::GameObject& object) {
  for (const engine::GameObject* o = &object; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get());
          g && g->Alive() && g->Enabled() && !g->interactable)
        return false;
  return true;
}

}  // namespace ruvo::canvas
