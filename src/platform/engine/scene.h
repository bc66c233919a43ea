// Scenes are built in code by a builder registered under the scene's name. A single load replaces every
// loaded scene (persistent objects survive, in the persistent scene); an additive load adds one. An
// asynchronous load completes at the start of a later frame.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/event.h"

namespace ruvo::engine {

class Engine;
class GameObject;

class Scene {
 public:
  Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
  ~Scene();
  const std::string& Name() const { return name_; }
  Engine& GetEngine() const { return engine_; }

  GameObject* CreateObject(std::string name);
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
  GameObject* FindRoot(std::string_view name) const;
  // "Root/Child/Grandchild"; the first step names a root object.
  GameObject* Find(std::string_view path) const;

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneManager;
  Engine& engine_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

enum class LoadSceneMode { Single, Additive };
using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  void Register(std::string name, SceneBuilder builder);
  bool Has(std::string_view name) const { return builders_.count(std::string(name)) != 0; }

  // Builds the scene now. Null (and a log line) for an unknown name. A single load destroys every
  // object of the loaded scenes except the persistent ones and restarts the time since level load.
  Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // Builds the scene at the start of the next frame and then calls onLoaded (with null for an unknown
  // name).
  void LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single,
                      std::function<void(Scene*)> onLoaded = nullptr);
  bool UnloadScene(std::string_view name);

  // The scene new objects go to: the last one loaded.
  Scene* ActiveScene() const;
  Scene* GetScene(std::string_view name) const;
  std::vector<Scene*> LoadedScenes() const;
  Scene& PersistentScene() { return *persistent_; }
  // Moves a root object (or the root of the given object) into the persistent scene.
  void DontDestroyOnLoad(GameObject& object);

  Event<Scene&> sceneLoaded;

  // The engine runs due asynchronous loads at the start of each frame.
  void RunPendingLoads();

 private:
  struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::function<void(Scene*)> onLoaded;
  };
  Engine& engine_;
  std::map<std::string, SceneBuilder> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  std::vector<PendingLoad> pending_;
};

}  // namespace ruvo::engine
