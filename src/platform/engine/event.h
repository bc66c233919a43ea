// Typed events with scoped subscriptions. An event starts with no handler, so raising it never needs a
// check; a Subscription detaches when it is destroyed, so a component that keeps its subscriptions as
// members is detached when it goes. Subscribing or unsubscribing during a raise is safe: handlers added
// during a raise are called from the next raise on, handlers removed are not called again.
#pragma once

#include <functional>
#include <utility>
#include <memory>
#include <vector>

namespace ruvo::engine {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> detach) : detach_(std::move(detach)) {}
  Subscription(Subscription&& o) noexcept : detach_(std::exchange(o.detach_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      detach_ = std::exchange(o.detach_, nullptr);
    }
    return *this;
  }
  ~Subscription() { Reset(); }
  void Reset() {
    if (detach_) std::exchange(detach_, nullptr)();
  }
  bool Attached() const { return static_cast<bool>(detach_); }

 private:
  std::function<void()> detach_;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : slots_(std::make_shared<Slots>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    const unsigned long long id = ++slots_->nextId;
    slots_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
    std::weak_ptr<Slots> weak = slots_;
    return Subscription([weak, id] {
      if (auto slots = weak.lock()) {
        for (auto it = slots->entries.begin(); it != slots->entries.end(); ++it)
          if (it->id == id) {
            slots->entries.erase(it);
            break;
          }
      }
    });
  }

  void Raise(Args... args) const {
    auto slots = slots_;  // the event may be destroyed by a handler
    const unsigned long long last = slots->nextId;
    std::vector<std::weak_ptr<Handler>> snapshot;
    snapshot.reserve(slots->entries.size());
    for (const auto& e : slots->entries)
      if (e.id <= last) snapshot.push_back(e.handler);
    for (const auto& weak : snapshot)
      if (auto h = weak.lock()) (*h)(args...);
  }
  void operator()(Args... args) const { Raise(args...); }

  size_t HandlerCount() const { return slots_->entries.size(); }
  void Clear() { slots_->entries.clear(); }

 private:
  struct Entry {
    unsigned long long id;
    std::shared_ptr<Handler> handler;
  };
  struct Slots {
    std::vector<Entry> entries;
    unsigned long long nextId = 0;
  };
  std::shared_ptr<Slots> slots_;
};

}  // namespace ruvo::engine
