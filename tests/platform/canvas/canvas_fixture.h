/*
 * Gives canvas tests an engine with one root canvas and a way to feed it pointer input. Push
 * queues one event and runs one frame, so its effect can be checked on return; Tap is a press and
 * a release in separate frames. A rectangle anchored at the centre with offset {0, 0} is hit at
 * {500, 250}.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/engine/harness.h"

namespace ruvo::canvas {

// A 1000 x 500 screen with one canvas at scale 1, so world points and canvas units agree.
class CanvasFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(1000, 500);
    engine = &harness.GetEngine();
    events = std::make_unique<EventSystem>(*engine);
    root = engine->CreateObject("Canvas");
    root->GetTransform().MakeRect();
    auto* c = root->AddComponent<Canvas>();
    c->referenceResolution = {1000, 500};
    canvasComponent = c;
  }
  void Push(engine::PointerEvent::Type type, engine::Vec2 at, int id = 1, engine::Vec2 wheel = {}) {
    engine::PointerEvent e;
    e.type = type;
    e.position = at;
    e.pointerId = id;
    e.wheel = wheel;
    engine->GetInput().PushPointer(e);
    harness.Frames(1);
  }
  void Tap(engine::Vec2 at) {
    Push(engine::PointerEvent::Type::Down, at);
    Push(engine::PointerEvent::Type::Up, at);
  }
  // Declared before `events`, so the event system is destroyed before the engine it was built on.
  engine::Harness harness;
  engine::Engine* engine = nullptr;
  std::unique_ptr<EventSystem> events;
  engine::GameObject* root = nullptr;
  Canvas* canvasComponent = nullptr;
};

}  // namespace ruvo::canvas
