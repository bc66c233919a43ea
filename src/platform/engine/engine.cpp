#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/engine/log.h"

namespace ruvo::engine {

namespace {
thread_local Engine* current = nullptr;
}

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      wall_(std::make_shared<SystemWallClock>()),
      scheduler_(*this),
      gameRandom_(options_.gameSeed),
      looksRandom_(options_.looksSeed),
      scenes_(*this) {
  if (options_.realClock) {
    clock_ = std::make_unique<RealFrameClock>();
  } else {
    auto v = std::make_unique<VirtualFrameClock>(options_.virtualStep);
    virtualClock_ = v.get();
    clock_ = std::move(v);
  }
  prefs_ = options_.preferencesFile.empty() ? std::make_unique<Preferences>()
                                            : std::make_unique<Preferences>(options_.preferencesFile);
  current = this;
}

Engine::~Engine() {
  // Objects and their components go while the rest of the engine is whole; scenes_ is the last member,
  // so it is destroyed first.
  retiredScenes_.clear();
  if (current == this) current = nullptr;
}

Engine* Engine::Current() {
  return current;
}
void Engine::MakeCurrent() {
  current = this;
}

GameObject* Engine::CreateObject(std::string name) {
  return scenes_.ActiveScene()->CreateObject(std::move(name));
}

void Engine::Register(Component& c) {
  registry_.Add(c);
  unstarted_.Add(c);
  if (c.hasUpdate_) updaters_.Add(c);
  if (c.hasLateUpdate_) lateUpdaters_.Add(c);
}

void Engine::Unregister(Component& c) {
  registry_.Remove(c);
  unstarted_.Remove(c);
  updaters_.Remove(c);
  lateUpdaters_.Remove(c);
}

size_t Engine::ComponentCount() const {
  return registry_.Count();
}

void Engine::Destroy(GameObject* object) {
  if (!object || !object->Alive()) return;
  object->MarkDestroyed();
  deadObjects_.push_back(object);
}

void Engine::Destroy(Component* c) {
  if (!c || !c->Alive()) return;
  if (c->onEnableCalled_) {
    c->onEnableCalled_ = false;
    c->OnDisable();
  }
  scheduler_.CancelOwner(*c);
  scheduler_.StopOwner(*c);
  if (c->awoken_) c->OnDestroy();
  c->liveness_.Kill();
  deadComponents_.push_back(c);
}

void Engine::Collect() {
  // Components destroyed on their own leave their (living) objects; those of dead objects go with them.
  auto deadComponents = std::move(deadComponents_);
  deadComponents_.clear();
  for (Component* c : deadComponents) {
    GameObject* owner = c->owner_;
    if (!owner->Alive()) continue;
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it == list.end()) continue;
    Unregister(*c);
    list.erase(it);
  }
  // Only the topmost dead objects are detached; their dead descendants go with them.
  auto deadObjects = std::move(deadObjects_);
  deadObjects_.clear();
  std::vector<GameObject*> tops;
  for (GameObject* o : deadObjects)
    if (!o->Parent() || o->Parent()->Alive()) tops.push_back(o);
  for (GameObject* o : tops)
    o->DetachFromParent();  // the returned owner frees it here
  retiredScenes_.clear();

  registry_.Compact();
  unstarted_.Compact();
  updaters_.Compact();
  lateUpdaters_.Compact();
}

void Engine::ForEachLiveComponent(const std::function<void(Component&)>& f) {
  const size_t count = registry_.Size();
  for (size_t i = 0; i < count; ++i)
    if (Component* c = registry_.At(i); c && c->Alive()) f(*c);
}

void Engine::ForEachRoot(const std::function<void(GameObject&)>& f) {
  for (Scene* scene : scenes_.LoadedScenes())
    for (auto& root : scene->Roots())
      if (root->Alive()) f(*root);
  for (auto& root : scenes_.PersistentScene().Roots())
    if (root->Alive()) f(*root);
}

// Component::IsActiveAndEnabled, inlined for the frame walks.
bool Engine::Runs(const Component& c) {
  return c.Alive() && c.enabled_ && c.owner_->ActiveInHierarchy();
}

void Engine::RunFrame() {
  Engine* previous = current;
  current = this;

  const double delta = std::max(0.0, clock_->NextDelta());
  time_.frameCount++;
  time_.unscaledDeltaTime = static_cast<float>(delta);
  time_.deltaTime = static_cast<float>(delta * time_.timeScale);
  time_.unscaledTime += delta;
  time_.time += delta * time_.timeScale;
  time_.timeSinceLevelLoad += delta * time_.timeScale;
  tweens_.SetCurrentFrame(time_.frameCount);

  scenes_.RunPendingLoads();

  input_.BeginFrame();
  if (inputSource_) inputSource_->Poll(*this);
  input_.RouteFrame();

  dispatch_.Drain();

  // Start runs for every component before its first Update; both only while active and enabled.
  // Components created during this phase start on the next frame.
  // The lists are walked by index up to their length at the start of the walk: entries removed on the
  // way read as null, and nothing is compacted before Collect.
  const size_t unstartedCount = unstarted_.Size();
  for (size_t i = 0; i < unstartedCount; ++i) {
    Component* c = unstarted_.At(i);
    if (c && Runs(*c)) {
      unstarted_.Remove(*c);
      c->started_ = true;
      c->Start();
    }
  }
  const size_t updateCount = updaters_.Size();
  for (size_t i = 0; i < updateCount; ++i) {
    Component* c = updaters_.At(i);
    if (c && c->started_ && Runs(*c)) c->Update();
  }

  scheduler_.Update();
  tweens_.Update(time_.deltaTime, time_.unscaledDeltaTime, time_.frameCount);

  const size_t lateCount = lateUpdaters_.Size();
  for (size_t i = 0; i < lateCount; ++i) {
    Component* c = lateUpdaters_.At(i);
    if (c && c->started_ && Runs(*c)) c->LateUpdate();
  }
  input_.RaiseBack();

  Collect();
  if (renderer_) renderer_->Render(*this);
  current = previous ? previous : this;
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  ForEachLiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::Quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  ForEachLiveComponent([](Component& c) { c.OnApplicationQuit(); });
  prefs_->Save();
}

}  // namespace ruvo::engine
