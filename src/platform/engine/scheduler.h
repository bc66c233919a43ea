// The engine's scheduled calls and routines, advanced once per frame after Update.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/routine.h"

namespace ruvo::engine {

class Component;
class Engine;

struct RoutineState {
  Component* owner = nullptr;
  std::weak_ptr<char> ownerAlive;
  Routine::Handle root;
  bool stopped = false;
};

class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();

  void Schedule(Component& owner, std::string name, double delay, double rate, std::function<void()> call);
  void Cancel(const Component& owner, std::string_view name);  // empty name: all of the owner's calls
  bool IsScheduled(const Component& owner, std::string_view name) const;
  void CancelOwner(const Component& owner) { Cancel(owner, {}); }

  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(const RoutineHandle& routine);
  void StopOwner(const Component& owner);

  // The frame's scheduler phase: due calls in order of their time, then routines in start order.
  void Update();

  size_t CallCount() const { return calls_.size(); }
  size_t RoutineCount() const { return routines_.size(); }

 private:
  struct Call {
    Component* owner;
    std::weak_ptr<char> ownerAlive;
    std::string name;
    double due;
    double rate;  // < 0: once
    unsigned long long seq;
    std::function<void()> fn;
    bool cancelled = false;
  };
  // Resumes the routine's innermost awaited child if it is due; true when the whole routine ended.
  bool Step(RoutineState& state);
  bool Due(const Routine::promise_type& p) const;

  Engine& engine_;
  std::vector<std::shared_ptr<Call>> calls_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  unsigned long long seq_ = 0;
};

}  // namespace ruvo::engine
