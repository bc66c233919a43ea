// Pointer routing: the topmost raycast target by draw order gets the press; clicks, drags, enter and
// exit; canvas groups and clipping masks.
#include <vector>

#include "canvas_fixture.h"
#include "platform/canvas/button.h"
#include "platform/canvas/image.h"
#include "platform/canvas/scroll_view.h"

namespace ruvo::canvas {
namespace {

using T = engine::PointerEvent::Type;

// Pushes pointer events at known points and counts which handlers run, to pin down how clicks,
// drags, hovering and scrolling are routed. Recorder only counts its calls, and Target in the
// Routing fixture puts one on an image so that the pointer can hit it. Counts add up over a whole
// test, so later checks include earlier taps.
class Recorder : public engine::Component,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IDragHandler,
                 public IBeginDragHandler {
 public:
  void OnPointerClick(const PointerEventData&) override { ++clicks; }
  void OnPointerEnter(const PointerEventData&) override { ++enters; }
  void OnPointerExit(const PointerEventData&) override { ++exits; }
  void OnBeginDrag(const PointerEventData&) override { ++begins; }
  void OnDrag(const PointerEventData&) override { ++drags; }
  int clicks = 0, enters = 0, exits = 0, begins = 0, drags = 0;
};

class Routing : public CanvasFixture {
 protected:
  Recorder* Target(engine::GameObject& parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size) {
    auto* o = AddRect(parent, name, {0.5f, 0.5f}, pos, size);
    AddImage(*o, {1, 1, 1, 1});
    return o->AddComponent<Recorder>();
  }
};

TEST_F(Routing, TheLaterSiblingOnTopGetsTheClick) {
  auto* below = Target(*root, "Below", {0, 0}, {200, 200});
  auto* above = Target(*root, "Above", {50, 0}, {200, 200});
  // Below spans x from 400 to 600 and Above from 450 to 650, so 500 lies in both and 420 only in
  // Below.
  Tap({500, 250});  // inside both
  EXPECT_EQ(above->clicks, 1);
  EXPECT_EQ(below->clicks, 0);
  Tap({420, 250});  // only the lower one
  EXPECT_EQ(below->clicks, 1);
  // As the first sibling, Above is now drawn before Below, so the same point goes to Below and its
  // count rises from 1 to 2.
  above->GetGameObject().SetAsFirstSibling();
  Tap({500, 250});
  EXPECT_EQ(below->clicks, 2) << "sibling order is draw order";
}

TEST_F(Routing, AHigherCanvasWinsAndNonTargetsLetThePointerThrough) {
  auto* under = Target(*root, "Under", {0, 0}, {400, 400});
  auto* overlay = engine->CreateObject("Overlay");
  overlay->GetTransform().MakeRect();
  overlay->AddComponent<Canvas>()->sortOrder = 10;
  auto* glass = AddRect(*overlay, "Glass", {0.5f, 0.5f}, {0, 0}, {400, 400});
  // The glass covers the point on the higher canvas, but it is no raycast target, so the search
  // goes on to the canvas beneath.
  AddImage(*glass, {0, 0, 0, 0.5f})->raycastTarget = false;
  Tap({500, 250});
  EXPECT_EQ(under->clicks, 1);
  auto* top = Target(*overlay, "Top", {0, 0}, {100, 100});
  Tap({500, 250});
  EXPECT_EQ(top->clicks, 1);
  // Still 1 from the first tap: the new target on the overlay took the second tap alone.
  EXPECT_EQ(under->clicks, 1);
}

TEST_F(Routing, ACanvasGroupThatDoesNotBlockRaycastsIsSkipped) {
  auto* under = Target(*root, "Under", {0, 0}, {400, 400});
  auto* toast = Target(*root, "Toast", {0, 0}, {400, 400});
  // The toast is the later sibling and would win the tap without this setting.
  toast->GetGameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap({500, 250});
  EXPECT_EQ(under->clicks, 1);
  EXPECT_EQ(toast->clicks, 0);
}

TEST_F(Routing, MasksClipWhatCanBeHit) {
  auto* view = AddRect(*root, "Viewport", {0.5f, 0.5f}, {0, 0}, {100, 100});
  view->AddComponent<RectMask>();
  // The row covers y from 300 to 400 and the viewport 200 to 300. A tap at 350 is inside the row
  // but outside the mask.
  auto* inside = Target(*view, "Row", {0, 100}, {100, 100});  // scrolled out above the viewport
  Tap({500, 350});
  EXPECT_EQ(inside->clicks, 0);
}

TEST_F(Routing, AReleaseElsewhereOrADragGivesNoClick) {
  auto* a = Target(*root, "A", {-200, 0}, {100, 100});
  auto* b = Target(*root, "B", {200, 0}, {100, 100});
  // The press lands on A (500 - 200) and the release on B (500 + 200); a click needs both on the
  // same target.
  Push(T::Down, {300, 250});
  Push(T::Up, {700, 250});
  EXPECT_EQ(a->clicks + b->clicks, 0);
  Push(T::Down, {300, 250});
  // A move of 30 points is enough to start a drag, and this single event counts as both the begin
  // and the first drag step. Returning to the press point before the release does not bring the
  // click back.
  Push(T::Move, {330, 250});
  Push(T::Up, {300, 250});
  EXPECT_EQ(a->clicks, 0) << "the drag started, so no click";
  EXPECT_EQ(a->begins, 1);
  EXPECT_EQ(a->drags, 1);
}

TEST_F(Routing, EnterAndExitFollowThePointer) {
  auto* a = Target(*root, "A", {0, 0}, {100, 100});
  Push(T::Move, {500, 250}, 0);
  // A move inside the same target must not count as a second enter.
  Push(T::Move, {505, 250}, 0);
  Push(T::Move, {10, 10}, 0);
  EXPECT_EQ(a->enters, 1);
  EXPECT_EQ(a->exits, 1);
}

TEST_F(Routing, ButtonsClickOnlyWhenInteractable) {
  auto* o = AddRect(*root, "Button", {0.5f, 0.5f}, {0, 0}, {100, 100});
  AddImage(*o, {1, 1, 1, 1});
  auto* b = o->AddComponent<Button>();
  int clicks = 0;
  auto sub = b->onClick.Subscribe([&] { ++clicks; });
  Tap({500, 250});
  EXPECT_EQ(clicks, 1);
  // The group is added after the first click, which shows that the button heeds it at the next
  // tap.
  o->AddComponent<CanvasGroup>()->interactable = false;
  Tap({500, 250});
  EXPECT_EQ(clicks, 1);
}

TEST_F(Routing, ScrollViewsMoveTheirContentWithinBounds) {
  auto* view = AddRect(*root, "View", {0.5f, 0.5f}, {0, 0}, {200, 100});
  AddImage(*view, {0, 0, 0, 1});
  view->AddComponent<RectMask>();
  auto* scroll = view->AddComponent<ScrollRect>();
  // Without inertia the content stays where the drag left it, so the positions below are exact.
  scroll->inertia = false;
  auto* content = AddRect(*view, "Content", {0, 1}, {0, 0}, {200, 400});
  scroll->content = content->GetHandle();
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
  Push(T::Wheel, {500, 250}, 0, {0, -2});  // wheel down: later rows come up
  // Two wheel steps move the content 80 units, 40 for each step; a positive y lifts it and shows
  // later rows.
  EXPECT_FLOAT_EQ(content->GetTransform().AnchoredPosition().y, 80);
  Push(T::Down, {500, 250});
  // The ten moves add up to 500 points, far more than is left to scroll. The range is 400 of
  // content less 100 of view, so the position stops at 300.
  for (int i = 0; i < 10; ++i)
    Push(T::Move, {500, 250.f + 50 * (i + 1)});
  Push(T::Up, {500, 750});
  EXPECT_FLOAT_EQ(content->GetTransform().AnchoredPosition().y, 300) << "clamped at the end";
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
  scroll->SetVerticalNormalizedPosition(0.5f);
  // 1 is the top and 0 the end, so one half is the middle of the 300-unit range.
  EXPECT_FLOAT_EQ(content->GetTransform().AnchoredPosition().y, 150);
}

}  // namespace
}  // namespace ruvo::canvas
