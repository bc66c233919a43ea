// A headless engine with an interface canvas, the message layer and the process-wide UI state reset,
// for the framework's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "cards/game.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/engine/harness.h"
#include "ui/dialog_box.h"
#include "ui/ui_hooks.h"
#include "ui/ui_localization.h"

namespace ruvo::testing {

// Game, UIGame and the UI hooks hold static state that outlives a test, so SetUp puts it back to
// known values before anything is built. A derived fixture with its own SetUp has to call this one
// first, because root, engine and events are null until then.
class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::tweeningUI = false;
    Game::uiScreen = Game::prevUIScreen = 0;
    Game::skinIndex = 0;
    Game::useGameSkinCleaner = false;
    Game::modifyUIWhilePlaying = false;
    Game::connectivityProbe = nullptr;
    UIGame::activeScreen = {};
    UIGame::activeWindow = {};
    // Both hooks capture this fixture. TearDown sets them to null so that no later call can reach
    // a destroyed object.
    ZelkUiFramework::UIHooks::showBanner = [this] { ++bannerShows, lastBanner = true; };
    ZelkUiFramework::UIHooks::hideBanner = [this] { ++bannerHides, lastBanner = false; };
    ZelkUiFramework::UIHooks::loggedInToCurrentSession = nullptr;
    canvas::Screen::SetSize(1920, 1080);
    ZelkUiFramework::UILocalization::Init();
    ZelkUiFramework::UILocalization::Table().SetLanguage(ZelkUiFramework::LanguageCode::en);
    engine = &harness.GetEngine();
    events = std::make_unique<canvas::EventSystem>(*engine);
    root = engine->CreateObject("Canvas");
    root->GetTransform().MakeRect();
    root->AddComponent<canvas::Canvas>()->referenceResolution = {1920, 1080};
    // Layer() dereferences DialogBox::mInst without a null check, so the box has to exist before a
    // test asks for the message layer.
    auto* box = engine->Scenes().PersistentScene().CreateObject("DialogBox");
    box->GetTransform().MakeRect();
    box->AddComponent<DialogBox>();
  }
  void TearDown() override {
    ZelkUiFramework::UIHooks::showBanner = nullptr;
    ZelkUiFramework::UIHooks::hideBanner = nullptr;
    Game::tweeningUI = false;
  }

  Dialog& Layer() { return *DialogBox::mInst->messageBox(); }
  // Runs whole frames of 1/60 s.
  void Frames(int n) { harness.Frames(n); }
  void Advance(double s) { harness.Advance(s); }

  // Declared before events on purpose: members are destroyed in reverse order, so the event system
  // goes before the engine it was built on. The engine pointer is borrowed from the harness.
  engine::Harness harness;
  engine::Engine* engine = nullptr;
  std::unique_ptr<canvas::EventSystem> events;
  engine::GameObject* root = nullptr;
  int bannerShows = 0, bannerHides = 0;
  bool lastBanner = false;
};

}  // namespace ruvo::testing
