// Scene objects: a name, an active flag, a parent with ordered children, a transform and components.
// The tree owns its children and components; everyone else keeps a Handle.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/transform.h"

namespace ruvo::engine {

class Engine;
class Scene;

namespace detail {
// Whether T (or a class between it and Component) replaces Component's empty hook. A hook that is not
// visible from here (declared protected or private) counts as replaced.
template <class T>
constexpr bool HasOwnUpdate() {
  if constexpr (requires { &T::Update; })
    return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  else
    return true;
}
template <class T>
constexpr bool HasOwnLateUpdate() {
  if constexpr (requires { &T::LateUpdate; })
    return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  else
    return true;
}
}  // namespace detail

class GameObject {
 public:
  GameObject(Engine& engine, Scene* scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Engine& GetEngine() const { return engine_; }
  Scene* GetScene() const { return scene_; }
  Handle<GameObject> GetHandle() { return Handle<GameObject>(this, liveness_); }
  // False from the moment Destroy() is called.
  bool Alive() const { return liveness_.Alive(); }

  // Active flags: an object is active in the hierarchy when it and all its parents are active.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  // Hierarchy. A null parent makes the object a root of its scene.
  GameObject* Parent() const { return parent_; }
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  size_t ChildCount() const { return children_.size(); }
  GameObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
  GameObject* CreateChild(std::string name);
  bool IsDescendantOf(const GameObject* ancestor) const;

  // Sibling order is draw order: later siblings draw over earlier ones.
  size_t SiblingIndex() const;
  void SetSiblingIndex(size_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(SIZE_MAX); }

  // The first direct child with this name, or null.
  GameObject* FindChild(std::string_view name) const;
  // A descendant by path of child names, "Panel/Buttons/Ok"; null when a step is missing.
  GameObject* Find(std::string_view path) const;
  // The first descendant with this name, depth first, or null.
  GameObject* FindDeep(std::string_view name) const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class Component;
  friend class Transform;
  friend class SceneManager;

  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();
  void MarkDestroyed();  // kills liveness and runs disable/destroy callbacks, depth first
  std::unique_ptr<GameObject> DetachFromParent();
  void MoveToScene(Scene* scene);

  Engine& engine_;
  Scene* scene_;
  std::string name_;
  Liveness liveness_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  Component& base = *raw;
  base.hasUpdate_ = detail::HasOwnUpdate<T>();
  base.hasLateUpdate_ = detail::HasOwnLateUpdate<T>();
  Attach(std::move(component));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (!c->Alive()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (!child->Alive()) continue;
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  std::vector<const GameObject*> stack{this};
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    if (!o->Alive() || (!includeInactive && !o->activeInHierarchy_)) continue;
    for (const auto& c : o->components_)
      if (c->Alive())
        if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  return found;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace ruvo::engine
