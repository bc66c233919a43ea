/*
 * Builds scenes from registered builders, looks up scenes and objects by name, and takes scenes
 * down again. SceneManager owns the loaded scenes and keeps one persistent scene outside scenes_,
 * which is why a Single load leaves that one alone. Taking a scene down means destroying its roots
 * through the engine and then passing the Scene to RetireScene. LoadSceneAsync only queues a
 * request, and RunPendingLoads carries it out through LoadScene.
 */
#include "platform/engine/scene.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace ruvo::engine {

// Clearing in the body destroys the objects while the scene's other members still exist.
Scene::~Scene() { roots_.clear(); }

GameObject* Scene::CreateObject(std::string name) {
  roots_.push_back(std::make_unique<GameObject>(engine_, this, std::move(name)));
  return roots_.back().get();
}

GameObject* Scene::FindRoot(std::string_view name) const {
  for (const auto& r : roots_)
    if (r->Alive() && r->Name() == name) return r.get();
  return nullptr;
}

GameObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  // "Menu/Panel/Ok" looks for the root "Menu" and leaves "Panel/Ok" to GameObject::Find.
  GameObject* root = FindRoot(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  return root->Find(path.substr(slash + 1));
}

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>(engine, "DontDestroyOnLoad")) {}

SceneManager::~SceneManager() {
  // Objects go before the scenes that list them; the persistent scene last.
  scenes_.clear();
  persistent_.reset();
}

void SceneManager::Register(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  auto it = builders_.find(name);
  // Checked before anything is taken down, so an unknown name leaves the current scenes loaded.
  if (it == builders_.end()) {
    log::Error("No scene named {} is registered", name);
    return nullptr;
  }
  if (mode == LoadSceneMode::Single) {
    for (auto& scene : scenes_)
      for (auto& root : scene->roots_) engine_.Destroy(root.get());
    // The destroyed objects stay in memory until the end of the frame; their scenes stay with them.
    for (auto& scene : scenes_) engine_.RetireScene(std::move(scene));
    scenes_.clear();
    engine_.ResetLevelTime();
  }
  scenes_.push_back(std::make_unique<Scene>(engine_, name));
  Scene* scene = scenes_.back().get();
  // The scene is already last in scenes_, so ActiveScene returns it while the builder runs.
  // Listeners of sceneLoaded then see it fully built.
  it->second(*scene);
  sceneLoaded.Raise(*scene);
  return scene;
}

void SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode, std::function<void(Scene*)> onLoaded) {
  pending_.push_back({name, mode, std::move(onLoaded)});
}

void SceneManager::RunPendingLoads() {
  // The queue is emptied first, so a load requested by a builder or callback waits for the next
  // run and does not change the list being walked.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& load : pending) {
    Scene* scene = LoadScene(load.name, load.mode);
    // The callback also runs after a failed load and then receives null.
    if (load.onLoaded) load.onLoaded(scene);
  }
}

bool SceneManager::UnloadScene(std::string_view name) {
  // Among scenes of the same name the earliest loaded one goes. The persistent scene is not
  // searched, so it cannot be unloaded here.
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s->Name() == name; });
  if (it == scenes_.end()) return false;
  for (auto& root : (*it)->roots_) engine_.Destroy(root.get());
  engine_.RetireScene(std::move(*it));
  scenes_.erase(it);
  return true;
}

// The latest loaded scene counts as active, so unloading it makes the one before it active again.
Scene* SceneManager::ActiveScene() const { return scenes_.empty() ? persistent_.get() : scenes_.back().get(); }

Scene* SceneManager::GetScene(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->Name() == name) return s.get();
  return name == persistent_->Name() ? persistent_.get() : nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> out;
  for (const auto& s : scenes_) out.push_back(s.get());
  return out;
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
  // The topmost parent is what moves, so the object's whole tree goes with it.
  GameObject* root = &object;
  while (root->Parent()) root = root->Parent();
  if (root->GetScene() == persistent_.get() || !root->Alive()) return;
  std::unique_ptr<GameObject> owned = root->DetachFromParent();
  if (!owned) return;
  // Detaching leaves scene_ at the old scene, so the whole subtree is pointed at the new one here.
  owned->MoveToScene(persistent_.get());
  persistent_->roots_.push_back(std::move(owned));
}

}  // namespace ruvo::engine
