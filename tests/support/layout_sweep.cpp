/*
 * Checks the layout of the running UI and returns the problems as a list of records, which can
 * then be turned into text. CheckLayout first refreshes the canvases, then walks the active
 * objects once, testing text fit and screen bounds and collecting the interactive elements. Those
 * elements are probed with raycasts, and the ones that answer are compared in pairs for overlap.
 * Layers named in the options get a stricter test: an interactive element in them that no probe
 * reaches is itself a problem.
 */
#include "support/layout_sweep.h"

#include <algorithm>
#include <sstream>

#include "platform/canvas/canvas.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/pointer.h"
#include "platform/canvas/screen.h"
#include "platform/canvas/text.h"

namespace ruvo::testing {

namespace {

// Parents come before their children in the output. An inactive or dead object ends the descent,
// so its whole subtree is left out.
void Walk(engine::GameObject& o, std::vector<engine::GameObject*>& out) {
  if (!o.Alive() || !o.ActiveInHierarchy()) return;
  out.push_back(&o);
  for (const auto& c : o.Children())
    Walk(*c, out);
}

std::vector<engine::GameObject*> ActiveObjects(engine::Engine& engine) {
  std::vector<engine::GameObject*> out;
  auto add = [&](engine::Scene& s) {
    for (const auto& r : s.Roots())
      Walk(*r, out);
  };
  for (auto* s : engine.Scenes().LoadedScenes())
    add(*s);
  add(engine.Scenes().PersistentScene());
  return out;
}

// Strict: an object is not its own ancestor, and a null b gives false.
bool IsAncestor(const engine::GameObject* a, const engine::GameObject* b) {
  for (const engine::GameObject* p = b ? b->Parent() : nullptr; p; p = p->Parent())
    if (p == a) return true;
  return false;
}

// Area shared by both rectangles; touching edges give 0. For (0, 0, 10 x 10) and (8, 6, 10 x 10),
// w is 10 - 8 = 2 and h is 10 - 6 = 4, so the result is 8.
float Overlap(const engine::Rect& a, const engine::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

std::string RectText(const engine::Rect& r) {
  std::ostringstream s;
  s << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
  return s.str();
}

// Whether a pointer at one of a few points of the element lands on it (or on something inside it).
bool Reachable(const canvas::EventSystem& events, engine::GameObject& element) {
  const engine::Rect r = element.GetTransform().WorldRect();
  // The points form a cross around the centre, so an element covered only in the middle can still
  // pass. With x = 100 and width 200 the horizontal probes are at 160, 200 and 240.
  const float fx[] = {0.5f, 0.3f, 0.7f, 0.5f, 0.5f};
  const float fy[] = {0.5f, 0.5f, 0.5f, 0.3f, 0.7f};
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* hit = events.Raycast({r.x + r.width * fx[i], r.y + r.height * fy[i]});
    // The hit may be a child, such as a label inside a button, so the search climbs from it. A
    // null hit just moves on to the next point.
    for (engine::GameObject* o = hit; o; o = o->Parent())
      if (o == &element) return true;
  }
  return false;
}

// Whether the element is scrolled out of sight: its centre lies outside the clipping rectangle of a
// scroll view it sits in (a RectMask ancestor). Such an element is not on screen until scrolled to.
bool ClippedAway(const engine::GameObject& element) {
  const engine::Rect r = element.GetTransform().WorldRect();
  const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  for (const engine::GameObject* p = element.Parent(); p; p = p->Parent()) {
    // Masks can be nested, so the climb goes on past one that contains the centre.
    if (!p->GetComponent<canvas::RectMask>()) continue;
    const engine::Rect m = p->GetTransform().WorldRect();
    if (cx < m.x || cx > m.x + m.width || cy < m.y || cy > m.y + m.height) return true;
  }
  return false;
}

}  // namespace

std::string PathOf(const engine::GameObject& object) {
  std::string path = object.Name();
  for (const engine::GameObject* p = object.Parent(); p; p = p->Parent())
    path = p->Name() + "/" + path;
  return path;
}

// Loaded scenes are searched before the persistent one, and the first match wins when a path
// occurs in several.
engine::GameObject* FindObject(engine::Engine& engine, const std::string& path) {
  for (auto* s : engine.Scenes().LoadedScenes())
    if (auto* o = s->Find(path)) return o;
  return engine.Scenes().PersistentScene().Find(path);
}

bool IsInteractive(const engine::GameObject& object) {
  for (const auto& c : object.Components()) {
    // A disabled handler does not make its object interactive.
    if (!c->Alive() || !c->Enabled()) continue;
    const engine::Component* p = c.get();
    if (dynamic_cast<const canvas::IPointerClickHandler*>(p) ||
        dynamic_cast<const canvas::IPointerDownHandler*>(p) ||
        dynamic_cast<const canvas::IPointerUpHandler*>(p))
      return true;
  }
  return false;
}

std::vector<LayoutProblem> CheckLayout(engine::Engine& engine, const LayoutOptions& options) {
  std::vector<LayoutProblem> problems;
  canvas::Canvas::RefreshAll(engine);
  const auto& screen = canvas::Screen::Get();
  const float m = options.screenMargin;
  auto offscreen = [&](const engine::Rect& r) {
    // The margin is slack on each side: with m = 2 and a screen 800 wide, a left edge at -2 passes
    // and a right edge at 803 does not.
    return r.x < -m || r.y < -m || r.x + r.width > screen.width + m || r.y + r.height > screen.height + m;
  };

  std::vector<engine::GameObject*> interactive;
  for (engine::GameObject* o : ActiveObjects(engine)) {
    // Applies to text on any active object, interactive or scrolled away included. Text whose
    // plain form is empty is skipped.
    if (auto* t = o->GetComponent<canvas::Text>();
        t && t->Enabled() && !canvas::PlainText(t->GetText()).empty()) {
      if (!t->Fits())
        problems.push_back({"overflow", PathOf(*o),
                            "\"" + t->GetText() + "\" needs " + std::to_string(int(t->Layout().width)) +
                                " x " + std::to_string(int(t->Layout().height)) + ", has " +
                                std::to_string(int(t->ContentRect().width)) + " x " +
                                std::to_string(int(t->ContentRect().height))});
    }
    // Clipped elements stay out of the list, so the later overlap and reachability checks ignore
    // them too.
    if (IsInteractive(*o) && !ClippedAway(*o)) {
      interactive.push_back(o);
      const engine::Rect r = o->GetTransform().WorldRect();
      if (offscreen(r)) problems.push_back({"offscreen", PathOf(*o), RectText(r)});
    }
  }

  const canvas::EventSystem* events = canvas::EventSystem::Current();
  if (!events) {
    problems.push_back({"missing", "", "no EventSystem: overlaps and reachability need the pointer router"});
    // The text and offscreen problems found so far are still returned.
    return problems;
  }
  // Only reachable elements are compared, so controls hidden behind a dialog are not reported as
  // overlapping it.
  std::vector<engine::GameObject*> reachable;
  for (engine::GameObject* o : interactive)
    if (Reachable(*events, *o)) reachable.push_back(o);
  for (size_t i = 0; i < reachable.size(); ++i)
    for (size_t j = i + 1; j < reachable.size(); ++j) {
      engine::GameObject *a = reachable[i], *b = reachable[j];
      // A control nested in another shares its area by design.
      if (IsAncestor(a, b) || IsAncestor(b, a)) continue;
      const engine::Rect ra = a->GetTransform().WorldRect(), rb = b->GetTransform().WorldRect();
      if (Overlap(ra, rb) > options.overlapTolerance)
        problems.push_back(
            {"overlap", PathOf(*a), "with " + PathOf(*b) + " " + RectText(ra) + " " + RectText(rb)});
    }

  for (const std::string& layerPath : options.topLayers) {
    engine::GameObject* layer = FindObject(engine, layerPath);
    if (!layer || !layer->ActiveInHierarchy()) {
      problems.push_back({"missing", layerPath, "the layer on top is not there or not active"});
      continue;
    }
    // Outside the named layers an unreachable element is not reported, since being covered there
    // can be normal.
    for (engine::GameObject* o : interactive)
      if ((o == layer || IsAncestor(layer, o)) &&
          std::find(reachable.begin(), reachable.end(), o) == reachable.end())
        problems.push_back({"unreachable", PathOf(*o), "covered by something else"});
  }
  return problems;
}

// One indented line per problem; an empty list gives an empty string.
std::string Describe(const std::vector<LayoutProblem>& problems) {
  std::ostringstream s;
  for (const auto& p : problems)
    s << "  " << p.what << ": " << p.path << " " << p.detail << "\n";
  return s.str();
}

}  // namespace ruvo::testing
