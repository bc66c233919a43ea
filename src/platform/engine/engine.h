// The engine: one world of scenes driven by a frame loop. The same loop runs with a window (the SDL
// layer installs a renderer and an input source) and headless (no renderer, virtual clock).
//
// Frame order: scene loads due → input → main-thread dispatch queue → Start / Update → scheduled calls
// and routines → tweens → LateUpdate → back key → removal of destroyed objects → render.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/component_list.h"
#include "platform/engine/dispatch_queue.h"
#include "platform/engine/input.h"
#include "platform/engine/object.h"
#include "platform/engine/preferences.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/time.h"
#include "platform/engine/tween.h"

namespace ruvo::engine {

// Draws the object tree once per frame; the null renderer is simply none.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(Engine& engine) = 0;
};

// Feeds the frame's input (window events) into Input; the SDL layer installs one.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(Engine& engine) = 0;
};

struct EngineOptions {
  bool realClock = false;         // the app runs on real time; tests and headless runs on virtual time
  double virtualStep = 1.0 / 60;  // length of a virtual frame
  uint64_t gameSeed = 1;          // the stream of what changes the game
  uint64_t looksSeed = 2;         // the stream of what only looks different
  std::filesystem::path preferencesFile;  // empty: in-memory preferences
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread: the last one created or made current.
  static Engine* Current();
  void MakeCurrent();

  void RunFrame();

  const TimeState& Time() const { return time_; }
  void SetTimeScale(float scale) { time_.timeScale = scale; }
  FrameClock& Clock() { return *clock_; }
  VirtualFrameClock* Virtual() { return virtualClock_; }
  const WallClock& Wall() const { return *wall_; }
  void SetWallClock(std::shared_ptr<WallClock> clock) { wall_ = std::move(clock); }

  SceneManager& Scenes() { return scenes_; }
  Scheduler& GetScheduler() { return scheduler_; }
  TweenManager& Tweens() { return tweens_; }
  DispatchQueue& Dispatch() { return dispatch_; }
  Input& GetInput() { return input_; }
  Random& GameRandom() { return gameRandom_; }
  Random& LooksRandom() { return looksRandom_; }
  Preferences& Prefs() { return *prefs_; }
  void SetPreferences(std::unique_ptr<Preferences> prefs) { prefs_ = std::move(prefs); }

  void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
  void SetInputSource(InputSource* source) { inputSource_ = source; }

  // A new root object in the active scene.
  GameObject* CreateObject(std::string name);
  // Marks for removal at the end of the frame; handles turn empty at once, disable and destroy
  // callbacks run now (children first).
  void Destroy(GameObject* object);
  void Destroy(Component* component);

  // Application state, as the platform reports it.
  void SetApplicationPaused(bool paused);
  bool ApplicationPaused() const { return paused_; }
  // Sends the quit notification once and asks the main loop to end.
  void Quit();
  bool QuitRequested() const { return quitRequested_; }

  // Components and objects, for renderers and tools.
  size_t ComponentCount() const;
  void ForEachRoot(const std::function<void(GameObject&)>& f);

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;
  void Register(Component& c);
  void Unregister(Component& c);
  void Collect();  // frees what was destroyed
  static bool Runs(const Component& c);
  void RetireScene(std::unique_ptr<Scene> scene) { retiredScenes_.push_back(std::move(scene)); }
  void ResetLevelTime() { time_.timeSinceLevelLoad = 0; }
  void ForEachLiveComponent(const std::function<void(Component&)>& f);

  EngineOptions options_;
  TimeState time_;
  std::unique_ptr<FrameClock> clock_;
  VirtualFrameClock* virtualClock_ = nullptr;
  std::shared_ptr<WallClock> wall_;
  Scheduler scheduler_;
  TweenManager tweens_;
  DispatchQueue dispatch_;
  Input input_;
  Random gameRandom_, looksRandom_;
  std::unique_ptr<Preferences> prefs_;
  Renderer* renderer_ = nullptr;
  InputSource* inputSource_ = nullptr;
  // Every live component in creation order, and the ones each frame phase visits, in the same order.
  ComponentList<&Component::registrySlot_> registry_;
  ComponentList<&Component::startSlot_> unstarted_;
  ComponentList<&Component::updateSlot_> updaters_;
  ComponentList<&Component::lateUpdateSlot_> lateUpdaters_;
  std::vector<GameObject*> deadObjects_;  // destroyed this frame, freed in Collect
  std::vector<Component*> deadComponents_;
  std::vector<std::unique_ptr<Scene>> retiredScenes_;
  bool paused_ = false;
  bool quitRequested_ = false;
  SceneManager scenes_;  // last: its scenes are destroyed first
};

// Free-function shorthands for destroying an object or a component: each asks the engine that owns it,
// so callers need no engine reference.
inline void Destroy(GameObject* object) {
  if (object) object->GetEngine().Destroy(object);
}
inline void Destroy(Component* component) {
  if (component) component->GetEngine().Destroy(component);
}

}  // namespace ruvo::engine
