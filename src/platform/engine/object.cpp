/*
 * Keeps the tree of scene objects and turns changes to it into component callbacks. SetActive and
 * SetParent change what an object's active state depends on, then RefreshActiveInHierarchy
 * recomputes the cached flag and carries a change down the subtree. Attach takes a new component
 * through the same Awake and OnEnable steps. Destruction has two stages: MarkDestroyed runs the
 * callbacks and kills liveness while the memory stays, and the destructor frees children and
 * components later.
 */
#include "platform/engine/object.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace ruvo::engine {

GameObject::GameObject(Engine& engine, Scene* scene, std::string name)
    : engine_(engine), scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Children first, then components, so a component's destructor still finds its object whole.
  children_.clear();
  // Unregister takes a reference to the component, so this has to run before components_ is
  // cleared.
  for (auto& c : components_) engine_.Unregister(*c);
  components_.clear();
}

GameObject* GameObject::CreateChild(std::string name) {
  auto child = std::make_unique<GameObject>(engine_, scene_, std::move(name));
  child->parent_ = this;
  // A new child has activeSelf_ set, so its state equals its parent's. It has no components yet,
  // so the flag can be copied without any callbacks.
  child->activeInHierarchy_ = activeInHierarchy_;
  if (transform_.IsRect()) child->transform_.MakeRect();
  GameObject* raw = child.get();
  children_.push_back(std::move(child));
  return raw;
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  engine_.Register(c);
  // On an inactive object Awake is held back until RefreshActiveInHierarchy first finds the object
  // active.
  if (!activeInHierarchy_ || !Alive()) return;
  c.awoken_ = true;
  c.Awake();
  // Awake may have destroyed or disabled the component, deactivated the object, or caused OnEnable
  // through a nested refresh, so all of this is tested again after it.
  if (c.Alive() && c.enabled_ && activeInHierarchy_ && !c.onEnableCalled_) {
    c.onEnableCalled_ = true;
    c.OnEnable();
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || !Alive()) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  // Reads the parent's cached flag, so a parent has to be refreshed before its children.
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Indices, not iterators: callbacks may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (!c.Alive()) continue;
    if (now) {
      if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
      }
      if (c.Alive() && c.enabled_ && activeInHierarchy_ && !c.onEnableCalled_) {
        c.onEnableCalled_ = true;
        c.OnEnable();
      }
    } else {
      // Runs for a disabled component too, whose onEnableCalled_ is already false.
      engine_.GetScheduler().StopOwner(c);
      if (c.onEnableCalled_) {
        c.onEnableCalled_ = false;
        c.OnDisable();
      }
    }
    if (!Alive() || activeInHierarchy_ != now) return;  // a callback changed the state again
  }
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->Alive()) children_[i]->RefreshActiveInHierarchy();
}

// The order is this object's OnDisable calls, then the whole subtree, then this object's OnDestroy
// calls. A component that never had Awake gets no OnDestroy.
void GameObject::MarkDestroyed() {
  if (!Alive()) return;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.Alive() && c.onEnableCalled_) {
      c.onEnableCalled_ = false;
      c.OnDisable();
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->MarkDestroyed();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (!c.Alive()) continue;
    engine_.GetScheduler().CancelOwner(c);
    engine_.GetScheduler().StopOwner(c);
    if (c.awoken_) c.OnDestroy();
    c.liveness_.Kill();
  }
  // Killed last, so the object still counts as alive inside its own callbacks.
  liveness_.Kill();
}

// Hands ownership to the caller, who must store the pointer or the object is freed. scene_ keeps
// its old value.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
  auto& container = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(container.begin(), container.end(), [this](const auto& p) { return p.get() == this; });
  if (it == container.end()) return nullptr;
  std::unique_ptr<GameObject> self = std::move(*it);
  container.erase(it);
  parent_ = nullptr;
  return self;
}

void GameObject::MoveToScene(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->MoveToScene(scene);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_ || !Alive()) return;
  if (parent == this || (parent && parent->IsDescendantOf(this))) {
    log::Warn("{} cannot become a child of its own descendant {}", name_, parent->name_);
    return;
  }
  // World values depend on the current parent chain, so they are read before the object is
  // detached.
  const Vec3 worldPos = transform_.Position();
  const float worldRot = transform_.WorldRotationZ();
  const Vec3 worldScale = transform_.LossyScale();

  Scene* targetScene = parent ? parent->scene_ : scene_;
  std::unique_ptr<GameObject> self = DetachFromParent();
  if (!self) return;
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(std::move(self));
  } else {
    targetScene->roots_.push_back(std::move(self));
  }
  if (targetScene != scene_) MoveToScene(targetScene);

  if (worldPositionStays) {
    transform_.SetPosition(worldPos);
    transform_.SetWorldRotationZ(worldRot);
    const Vec3 parentScale = parent ? parent->GetTransform().LossyScale() : Vec3{1, 1, 1};
    // World scale 6 under a parent scale of 2 gives local scale 3. A parent scale of 0 keeps the
    // world value instead of dividing by zero.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    transform_.SetLocalScale(
        {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y), div(worldScale.z, parentScale.z)});
  }
  // The new parent may differ in active state. Running this last lets callbacks see the final
  // parent and transform.
  RefreshActiveInHierarchy();
}

size_t GameObject::SiblingIndex() const {
  const auto& container = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < container.size(); ++i)
    if (container[i].get() == this) return i;
  return 0;
}

void GameObject::SetSiblingIndex(size_t index) {
  auto& container = parent_ ? parent_->children_ : scene_->roots_;
  const size_t from = SiblingIndex();
  // Turns SIZE_MAX from SetAsLastSibling into the last position, 2 among three siblings.
  index = std::min(index, container.size() - 1);
  if (from == index) return;
  std::unique_ptr<GameObject> self = std::move(container[from]);
  container.erase(container.begin() + static_cast<std::ptrdiff_t>(from));
  // The index is the position after removal: moving A from 0 to 2 in A, B, C leaves B, C, and
  // inserting at 2 gives B, C, A.
  container.insert(container.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (const auto& child : children_)
    if (child->Alive() && child->name_ == name) return child.get();
  return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    // Empty steps are skipped, so "Panel//Ok" equals "Panel/Ok" and an empty path returns this
    // object.
    if (!step.empty()) at = at->FindChild(step);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

// Each child's subtree is searched before the next sibling, so a deep match under the first child
// wins over a direct match in the second.
GameObject* GameObject::FindDeep(std::string_view name) const {
  for (const auto& child : children_) {
    if (!child->Alive()) continue;
    if (child->name_ == name) return child.get();
    if (GameObject* found = child->FindDeep(name)) return found;
  }
  return nullptr;
}

}  // namespace ruvo::engine
