// The keep-first singleton: the first instance becomes `Instance()` and survives scene loads; a later
// duplicate destroys its own object as it wakes.
#pragma once

#include "platform/engine/engine.h"

namespace ruvo::engine {

template <class T>
class KeepFirstSingleton : public Component {
 public:
  static T* Instance() { return instance_.Get(); }

  void Awake() override {
    if (instance_ && instance_.Get() != this) {
      duplicate_ = true;
      GetEngine().Destroy(&GetGameObject());
      return;
    }
    instance_ = HandleAs<T>();
    GetEngine().Scenes().DontDestroyOnLoad(GetGameObject());
    AwakeSingleton();
  }
  // Awake of the instance that stays.
  virtual void AwakeSingleton() {}
  bool IsDuplicate() const { return duplicate_; }

 private:
  static inline Handle<T> instance_;
  bool duplicate_ = false;
};

}  // namespace ruvo::engine
