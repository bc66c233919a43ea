// An ordered list of components with O(1) removal: a removed entry leaves a null slot, and the holes
// are closed in one pass later (never while a frame walks the list). Each component remembers its slot
// through the member pointer the list was made with, so a component can sit in several lists at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ruvo::engine {

class Component;

template <size_t Component::*Slot>
class ComponentList {
 public:
  void Add(Component& c) {
    c.*Slot = items_.size();
    items_.push_back(&c);
  }
  void Remove(Component& c) {
    const size_t slot = c.*Slot;
    if (slot < items_.size() && items_[slot] == &c) {
      items_[slot] = nullptr;
      ++holes_;
    }
    c.*Slot = SIZE_MAX;
  }
  bool Contains(const Component& c) const { return c.*Slot < items_.size() && items_[c.*Slot] == &c; }

  // Indexed access for walks that tolerate entries being added or removed on the way.
  size_t Size() const { return items_.size(); }
  Component* At(size_t i) const { return items_[i]; }
  size_t Count() const { return items_.size() - holes_; }

  // Closes the holes once they are many, keeping the order of the rest.
  void Compact() {
    if (holes_ <= 64 || holes_ * 2 <= items_.size()) return;
    size_t kept = 0;
    for (Component* c : items_) {
      if (!c) continue;
      c->*Slot = kept;
      items_[kept++] = c;
    }
    items_.resize(kept);
    holes_ = 0;
  }

 private:
  std::vector<Component*> items_;
  size_t holes_ = 0;
};

}  // namespace ruvo::engine
