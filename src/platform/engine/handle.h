// Checked weak handles. The object tree owns everything through std::unique_ptr; everyone else holds a
// Handle, which turns empty the moment its target is destroyed, so "is it still present" is a question
// the code can ask instead of a crash.
#pragma once

#include <memory>

namespace ruvo::engine {

// The liveness token every object and component carries. Destroy() kills it at once; the memory goes
// later, at the end of the frame, so raw pointers held on the current call stack stay valid.
class Liveness {
 public:
  Liveness() : token_(std::make_shared<char>(0)) {}
  void Kill() { token_.reset(); }
  bool Alive() const { return token_ != nullptr; }
  std::weak_ptr<char> Watch() const { return token_; }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target, const Liveness& liveness) : target_(target), watch_(liveness.Watch()) {}

  // Converts handles between related types (a handle of a component to one of its base).
  template <class U>
  Handle(const Handle<U>& other) : target_(other.Peek()), watch_(other.Watch()) {}

  T* Get() const { return watch_.expired() ? nullptr : target_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

  // The raw pointer whether or not the target lives; for conversions and identity only.
  T* Peek() const { return target_; }
  const std::weak_ptr<char>& Watch() const { return watch_; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<char> watch_;
};

}  // namespace ruvo::engine
