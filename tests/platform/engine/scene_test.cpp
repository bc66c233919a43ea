/*
 * Loads scenes by name and checks which objects and scenes remain. SetUp registers three builders,
 * each making one root object, and a builder fills its scene when that is loaded. A single load
 * replaces the loaded scenes, an additive one joins them, and objects moved to the persistent
 * scene outlast both. Frames are run where a load finishes later or old objects still have to be
 * freed.
 */
#include <gtest/gtest.h>

#include "platform/engine/harness.h"

namespace ruvo::engine {
namespace {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.Scenes().Register("Menu", [](Scene& s) { s.CreateObject("MenuRoot"); });
    engine.Scenes().Register("Table", [](Scene& s) { s.CreateObject("TableRoot"); });
    engine.Scenes().Register("Hud", [](Scene& s) { s.CreateObject("HudRoot"); });
  }
  Harness harness;
  Engine& engine = harness.GetEngine();
};

TEST_F(SceneTest, SingleLoadReplacesAndAdditiveLoadAdds) {
  engine.Scenes().LoadScene("Menu");
  engine.Scenes().LoadScene("Table");
  harness.Frames(1);
  ASSERT_EQ(engine.Scenes().LoadedScenes().size(), 1u);
  EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Table");

  engine.Scenes().LoadScene("Hud", LoadSceneMode::Additive);
  // No frame is needed: the additive scene and its root are there when LoadScene returns.
  ASSERT_EQ(engine.Scenes().LoadedScenes().size(), 2u);
  EXPECT_NE(engine.Scenes().GetScene("Table")->FindRoot("TableRoot"), nullptr);
  EXPECT_NE(engine.Scenes().GetScene("Hud")->FindRoot("HudRoot"), nullptr);

  EXPECT_TRUE(engine.Scenes().UnloadScene("Hud"));
  EXPECT_EQ(engine.Scenes().GetScene("Hud"), nullptr);
  // An unregistered name gives null.
  EXPECT_EQ(engine.Scenes().LoadScene("Nowhere"), nullptr);
}

TEST_F(SceneTest, PersistentObjectsSurviveSingleLoads) {
  engine.Scenes().LoadScene("Menu");
  // Created in the active scene, Menu, so without the next step it would go when Table is loaded.
  GameObject* keeper = engine.CreateObject("Keeper");
  GameObject* child = keeper->CreateChild("Child");
  engine.Scenes().DontDestroyOnLoad(*child);  // the whole root goes along
  // A handle, because the object is to be destroyed and a raw pointer could not be asked about it.
  Handle<GameObject> menuRoot = engine.Scenes().ActiveScene()->FindRoot("MenuRoot")->GetHandle();
  engine.Scenes().LoadScene("Table");
  harness.Frames(1);
  EXPECT_FALSE(menuRoot);
  EXPECT_TRUE(keeper->Alive());
  EXPECT_EQ(keeper->GetScene(), &engine.Scenes().PersistentScene());
  EXPECT_EQ(child->GetScene(), &engine.Scenes().PersistentScene());
}

TEST_F(SceneTest, AsyncLoadCompletesOnALaterFrame) {
  engine.Scenes().LoadScene("Menu");
  Scene* loaded = nullptr;
  bool called = false;
  engine.Scenes().LoadSceneAsync("Table", LoadSceneMode::Single, [&](Scene* s) {
    loaded = s;
    called = true;
  });
  // Still Menu: the request itself loads nothing, and the callback gets the new scene during the
  // next frame.
  EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Menu");
  harness.Frames(1);
  EXPECT_TRUE(called);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Name(), "Table");
}

TEST_F(SceneTest, SingleLoadRestartsTimeSinceLevelLoad) {
  engine.Scenes().LoadScene("Menu");
  harness.Advance(2.0);
  EXPECT_NEAR(engine.Time().timeSinceLevelLoad, 2.0, 1e-9);
  engine.Scenes().LoadScene("Table");
  harness.Advance(0.5);
  EXPECT_NEAR(engine.Time().timeSinceLevelLoad, 0.5, 1e-9);
  // The level time starts again at the load, while the total goes on: 2.0 + 0.5 = 2.5.
  EXPECT_NEAR(engine.Time().time, 2.5, 1e-9);
}

}  // namespace
}  // namespace ruvo::engine
