/*
 * Finds the points at which scripts can click and prints them when they change. A few times a
 * second the component walks the object trees of the loaded scenes and the persistent one, tests
 * each clickable object with a raycast at a chosen point, and collects the lines into one text.
 * That text is compared with the last one printed, so an unchanged layout stays silent.
 */
#include "app/layout_trace.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/canvas/canvas.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/pointer.h"
#include "platform/canvas/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "table/view/table_parts.h"

namespace ruvo::app {
namespace {

// A live, enabled component that handles either clicks or presses is enough; disabled ones do not
// count.
bool TakesClicks(const engine::GameObject& o) {
  for (const auto& c : o.Components()) {
    if (!c->Alive() || !c->Enabled()) continue;
    if (dynamic_cast<const canvas::IPointerClickHandler*>(c.get()) ||
        dynamic_cast<const canvas::IPointerDownHandler*>(c.get()))
      return true;
  }
  return false;
}

std::string PathOf(const engine::GameObject& o) {
  std::string path = o.Name();
  for (const engine::GameObject* p = o.Parent(); p; p = p->Parent())
    path = p->Name() + "/" + path;
  return path;
}

// Depth first, parents before children. An inactive object ends the walk for its whole subtree.
void Collect(engine::GameObject& o, const canvas::EventSystem& events, std::ostringstream& out) {
  if (!o.Alive() || !o.ActiveInHierarchy()) return;
  if (TakesClicks(o)) {
    const engine::Rect r = o.GetTransform().WorldRect();
    // Hand cards overlap to the right: their own part is the left edge.
    const bool card = o.GetComponent<tableview::HandCardTap>() != nullptr;
    // A card at x 200, y 0, 100 wide and 150 high gives the point (215, 90); another control of
    // that size gives (250, 75).
    const engine::Vec2 at{r.x + r.width * (card ? 0.15f : 0.5f), r.y + r.height * (card ? 0.6f : 0.5f)};
    bool reached = false;
    // The ray may hit a child, such as a label on a button, so the search climbs from the hit
    // towards the root. A control covered by an unrelated object is not reached and gets no line.
    for (engine::GameObject* hit = events.Raycast(at); hit && !reached; hit = hit->Parent())
      reached = hit == &o;
    // The canvas counts y upwards from the bottom, the window downwards from the top.
    const float top = float(canvas::Screen::Get().height) - at.y;
    if (reached) out << "at " << PathOf(o) << " " << std::lround(at.x) << " " << std::lround(top) << "\n";
  }
  for (const auto& child : o.Children())
    Collect(*child, events, out);
}

}  // namespace

void LayoutTrace::LateUpdate() {
  auto& engine = GetEngine();
  const double now = engine.Time().unscaledTime;
  if (now < nextAt_) return;
  // Set before the event system is looked up, so a missing one is also retried only after a
  // quarter second.
  nextAt_ = now + 0.25;
  const canvas::EventSystem* events = canvas::EventSystem::Current();
  if (!events) return;
  std::ostringstream out;
  auto walk = [&](engine::Scene& scene) {
    for (const auto& root : scene.Roots())
      Collect(*root, *events, out);
  };
  for (auto* scene : engine.Scenes().LoadedScenes())
    walk(*scene);
  walk(engine.Scenes().PersistentScene());
  std::string block = out.str();
  // Before the first print the stored text is empty, so a layout without controls prints nothing
  // then; if controls vanish later, an empty block is printed.
  if (block == last_) return;
  last_ = block;
  std::printf("layout\n%send\n", block.c_str());
  std::fflush(stdout);
}

}  // namespace ruvo::app
