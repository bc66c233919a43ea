/*
 * Drives objects through a headless harness, frame by frame, and checks which callbacks their
 * components get and in what order. Most tests attach Recorder components that append
 * "tag:callback" to one shared log, then compare the whole log, so a missing, extra or misplaced
 * call fails. AddComponent, SetActive and Destroy act at once, while Start, Update and the freeing
 * of destroyed objects need harness.Frames. Clearing the log between steps leaves just the calls
 * the next step causes. The later tests cover lookup, parenting and singletons.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/harness.h"
#include "platform/engine/singleton.h"
#include "recorder.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;
using testing::Recorder;

class LifecycleTest : public ::testing::Test {
 protected:
  // Must stay above engine: members are initialized in declaration order, and the reference is
  // taken from the harness.
  Harness harness;
  Engine& engine = harness.GetEngine();
  std::vector<std::string> log;
};

TEST_F(LifecycleTest, RunsAwakeEnableStartUpdateLateInOrder) {
  GameObject* o = engine.CreateObject("o");
  auto* r = o->AddComponent<Recorder>(&log, "a");
  r->logUpdates = true;
  // No frame has run yet: Awake and OnEnable come from within AddComponent, while Start waits for
  // the first frame and then precedes its Update.
  EXPECT_THAT(log, ElementsAre("a:awake", "a:enable"));
  harness.Frames(2);
  EXPECT_THAT(log, ElementsAre("a:awake", "a:enable", "a:start", "a:update", "a:late", "a:update", "a:late"));
}

// The frame visits only components with their own Update / LateUpdate; however a class declares its
// hooks, they still run, in creation order, also after many others have come and gone.
TEST_F(LifecycleTest, EveryWayOfDeclaringTheFrameHooksRunsInCreationOrder) {
  // Overrides the hooks as private members, so a check for them by name from outside the class
  // would not find them; a virtual call still does.
  struct Hidden : Component {
    explicit Hidden(std::vector<std::string>* log) : log(log) {}
    std::vector<std::string>* log;

   private:
    void Update() override { log->push_back("hidden:update"); }
    void LateUpdate() override { log->push_back("hidden:late"); }
  };
  // Declares no hook itself and gets them from Recorder, so looking at the most derived class
  // alone would miss them.
  struct Inherited : Recorder {
    using Recorder::Recorder;
  };
  // Has neither frame hook, so it adds nothing to the expected list; its Start falls before
  // log.clear().
  struct StartOnly : Component {
    explicit StartOnly(std::vector<std::string>* log) : log(log) {}
    void Start() override { log->push_back("plain:start"); }
    std::vector<std::string>* log;
  };
  std::vector<GameObject*> churn;
  // 300 recorders that have the hooks but log no updates fill the frame's lists ahead of the
  // components under test, and their removal must not disturb the order of those left.
  for (int i = 0; i < 300; ++i)
    churn.push_back(engine.CreateObject("churn"));
  for (GameObject* o : churn)
    o->AddComponent<Recorder>(&log, "x");
  GameObject* o = engine.CreateObject("o");
  o->AddComponent<Hidden>(&log);
  o->AddComponent<StartOnly>(&log);
  o->AddComponent<Inherited>(&log, "inherited")->logUpdates = true;
  harness.Frames(1);
  for (GameObject* c : churn)
    Destroy(c);
  harness.Frames(1);  // the destroyed leave the frame's lists here
  log.clear();
  // Added after the removals, so it must come last in both groups. Its Start still runs before the
  // first Update of the frame, and all updates run before any LateUpdate.
  o->AddComponent<Recorder>(&log, "late")->logUpdates = true;
  harness.Frames(1);
  EXPECT_THAT(log, ElementsAre("late:awake", "late:enable", "late:start", "hidden:update", "inherited:update",
                               "late:update", "hidden:late", "inherited:late", "late:late"));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
  GameObject* o = engine.CreateObject("o");
  // Switched off before the component is added, so even Awake is held back, not just Start and
  // Update.
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>(&log, "a");
  harness.Frames(2);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(r->updates, 0);
  o->SetActive(true);
  harness.Frames(1);
  EXPECT_THAT(log, ElementsAre("a:awake", "a:enable", "a:start"));
  // Start and the first Update share the frame after activation; the two inactive frames count for
  // nothing.
  EXPECT_EQ(r->updates, 1);
}

TEST_F(LifecycleTest, ActiveFlagCascadesToChildren) {
  GameObject* parent = engine.CreateObject("parent");
  GameObject* child = parent->CreateChild("child");
  GameObject* grandchild = child->CreateChild("grandchild");
  grandchild->AddComponent<Recorder>(&log, "g");
  log.clear();

  parent->SetActive(false);
  // ActiveSelf is the object's own flag, and ActiveInHierarchy also needs the ancestors to be
  // active. Switching the parent off changes just the second for the child.
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_FALSE(grandchild->ActiveInHierarchy());
  EXPECT_THAT(log, ElementsAre("g:disable"));

  child->SetActive(false);  // stays inactive when the parent returns
  parent->SetActive(true);
  EXPECT_FALSE(grandchild->ActiveInHierarchy());
  EXPECT_THAT(log, ElementsAre("g:disable"));
  // With the parent back on, the child's own flag was the last thing holding the grandchild down,
  // so the enable comes now and once.
  child->SetActive(true);
  EXPECT_TRUE(grandchild->ActiveInHierarchy());
  EXPECT_THAT(log, ElementsAre("g:disable", "g:enable"));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdateButObjectStaysActive) {
  GameObject* o = engine.CreateObject("o");
  auto* r = o->AddComponent<Recorder>(&log, "a");
  harness.Frames(1);
  r->SetEnabled(false);
  harness.Frames(3);
  // One update before the disable and none in the three frames after it; the frame after enabling
  // makes it 2. Start is not repeated.
  EXPECT_EQ(r->updates, 1);
  r->SetEnabled(true);
  harness.Frames(1);
  EXPECT_EQ(r->updates, 2);
  EXPECT_THAT(log, ElementsAre("a:awake", "a:enable", "a:start", "a:disable", "a:enable"));
}

TEST_F(LifecycleTest, DestroyDisablesAndDestroysChildrenAndEmptiesHandles) {
  GameObject* parent = engine.CreateObject("parent");
  parent->AddComponent<Recorder>(&log, "p");
  GameObject* child = parent->CreateChild("child");
  auto* childRecorder = child->AddComponent<Recorder>(&log, "c");
  Handle<GameObject> childHandle = child->GetHandle();
  Handle<Recorder> recorderHandle = childRecorder->HandleAs<Recorder>();
  log.clear();

  Destroy(parent);
  // Handles empty inside Destroy, before the memory is freed, so code holding one sees the object
  // gone in the same frame.
  EXPECT_FALSE(childHandle);
  EXPECT_FALSE(recorderHandle);
  // Disabling goes from parent to child and destroying from child to parent, so a parent's
  // OnDestroy runs after its children's.
  EXPECT_THAT(log, ElementsAre("p:disable", "c:disable", "c:destroy", "p:destroy"));
  EXPECT_EQ(engine.Scenes().ActiveScene()->FindRoot("parent"), nullptr);
  harness.Frames(1);  // freed at the end of the frame
  EXPECT_TRUE(engine.Scenes().ActiveScene()->Roots().empty());
  EXPECT_EQ(engine.ComponentCount(), 0u);
}

TEST_F(LifecycleTest, DestroyInsideUpdateIsSafeForTheRestOfTheFrame) {
  struct Killer : Component {
    // A handle, not a raw pointer: the second frame updates Killer again when the victim is
    // already gone, and the handle is empty by then.
    Handle<GameObject> victim;
    void Update() override { Destroy(victim.Get()); }
  };
  GameObject* a = engine.CreateObject("a");
  GameObject* b = engine.CreateObject("b");
  auto* killer = a->AddComponent<Killer>();  // updates before the victim
  b->AddComponent<Recorder>(&log, "b")->logUpdates = true;
  killer->victim = b->GetHandle();
  harness.Frames(1);  // b's Start ran before the kill; its Update does not
  EXPECT_THAT(log, ElementsAre("b:awake", "b:enable", "b:start", "b:disable", "b:destroy"));
  harness.Frames(1);
  EXPECT_EQ(engine.Scenes().ActiveScene()->Roots().size(), 1u);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObject) {
  GameObject* o = engine.CreateObject("o");
  auto* r = o->AddComponent<Recorder>(&log, "a");
  o->AddComponent<Recorder>(&log, "b");
  Destroy(r);
  harness.Frames(1);
  EXPECT_EQ(o->Components().size(), 1u);
  EXPECT_TRUE(o->Alive());
}

TEST_F(LifecycleTest, PauseResumeAndQuitReachEveryComponent) {
  GameObject* o = engine.CreateObject("o");
  o->AddComponent<Recorder>(&log, "a");
  o->CreateChild("c")->AddComponent<Recorder>(&log, "b");
  log.clear();
  // Just a change of state is reported, and a second Quit is silent too. Parents are told before
  // their children.
  engine.SetApplicationPaused(true);
  engine.SetApplicationPaused(true);  // no second notification
  engine.SetApplicationPaused(false);
  engine.Quit();
  engine.Quit();
  EXPECT_THAT(log, ElementsAre("a:pause", "b:pause", "a:resume", "b:resume", "a:quit", "b:quit"));
}

TEST_F(LifecycleTest, FindsChildrenByNameAndPathAndKeepsSiblingOrder) {
  GameObject* root = engine.CreateObject("Canvas");
  GameObject* panel = root->CreateChild("Panel");
  GameObject* ok = panel->CreateChild("Ok");
  GameObject* cancel = panel->CreateChild("Cancel");
  // FindChild looks one level down by name, Find follows a path from the object, and FindDeep
  // searches below the children too. The scene's Find takes a path that starts with the root's own
  // name.
  EXPECT_EQ(root->FindChild("Panel"), panel);
  EXPECT_EQ(root->FindChild("Ok"), nullptr);
  EXPECT_EQ(root->Find("Panel/Cancel"), cancel);
  EXPECT_EQ(root->Find("Panel/Missing"), nullptr);
  EXPECT_EQ(root->FindDeep("Ok"), ok);
  EXPECT_EQ(engine.Scenes().ActiveScene()->Find("Canvas/Panel/Ok"), ok);

  EXPECT_EQ(ok->SiblingIndex(), 0u);
  // The children go from Ok, Cancel to Cancel, Ok, and SetAsFirstSibling turns them back.
  ok->SetAsLastSibling();
  EXPECT_EQ(panel->Child(0), cancel);
  EXPECT_EQ(panel->Child(1), ok);
  ok->SetAsFirstSibling();
  EXPECT_EQ(panel->Child(0), ok);
}

TEST_F(LifecycleTest, RefusesToParentAnObjectUnderItsOwnDescendant) {
  GameObject* a = engine.CreateObject("a");
  GameObject* b = a->CreateChild("b");
  // Accepting this would make a loop of parents with no root. The call leaves both links as they
  // were.
  a->SetParent(b);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(b->Parent(), a);
}

// Passes itself as the template argument, which gives the class its own typed Instance().
class Service : public KeepFirstSingleton<Service> {};

TEST_F(LifecycleTest, KeepFirstSingletonDestroysLaterDuplicates) {
  engine.Scenes().Register("menu",
                           [](Scene& s) { s.CreateObject("ServiceHolder")->AddComponent<Service>(); });
  engine.Scenes().LoadScene("menu");
  Service* first = Service::Instance();
  ASSERT_NE(first, nullptr);
  engine.Scenes().LoadScene("menu");  // the new scene's copy destroys itself; the first survives
  harness.Frames(1);
  EXPECT_EQ(Service::Instance(), first);
  // The survivor lives in the persistent scene, which is why the second single load did not take
  // it along.
  EXPECT_EQ(engine.Scenes().PersistentScene().Roots().size(), 1u);
  EXPECT_EQ(engine.Scenes().ActiveScene()->FindRoot("ServiceHolder"), nullptr);
  // Instance() must be empty right after Destroy, with no frame in between.
  Destroy(&first->GetGameObject());
  EXPECT_EQ(Service::Instance(), nullptr);
}

}  // namespace
}  // namespace ruvo::engine
