// The layout check every scene's interface tests run: with a screen or window on top, no visible text
// overflows its box, nothing interactive leaves the screen, no two interactive elements that the
// pointer can reach overlap, and every interactive element of the layer on top can be reached. An element
// scrolled out of its scroll view (its centre outside a RectMask ancestor) is not on screen and not checked.
//
// Use: set canvas::Screen to the size to check, open what you want on top, let its transitions end,
// then `auto problems = CheckLayout(engine, {"TitleCanvas/SafeArea/PlayerCountWindow"});` and expect
// it empty (`EXPECT_THAT(problems, ::testing::IsEmpty())`, or print with Describe). Text measures use
// the installed text measurer: in a plain headless test that is the built-in estimate; screenshot
// tests install the real fonts.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"

namespace ruvo::testing {

struct LayoutOptions {
  // Objects whose elements must all be reachable (the layer on top), as scene paths
  // ("Root/Child/..."; the first step names a root object of any loaded or the persistent scene).
  std::vector<std::string> topLayers;
  // Overlaps smaller than this many square units are ignored (anti-aliased edges, rounding).
  float overlapTolerance = 4;
  // Allowed distance outside the screen, in screen units.
  float screenMargin = 1;
};

struct LayoutProblem {
  std::string what;  // "overflow", "overlap", "offscreen", "unreachable", "missing"
  std::string path;
  std::string detail;
};

// Refreshes every canvas and checks every active object of the loaded scenes and the persistent one.
std::vector<LayoutProblem> CheckLayout(engine::Engine& engine, const LayoutOptions& options = {});
std::string Describe(const std::vector<LayoutProblem>& problems);

// The path of an object from its root ("Root/Child").
std::string PathOf(const engine::GameObject& object);
// Finds an object by path in the loaded scenes, then the persistent scene.
engine::GameObject* FindObject(engine::Engine& engine, const std::string& path);
// Whether the object takes pointer input: a button, toggle, input field or other pointer handler.
bool IsInteractive(const engine::GameObject& object);

}  // namespace ruvo::testing
