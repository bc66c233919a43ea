// Subscriptions that last as long as an object: for wiring made while building a scene, where no
// component of the builder's own stays around to own them.
#pragma once

#include <utility>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/object.h"

namespace ruvo::engine {

class HeldSubscriptions : public Component {
 public:
  std::vector<Subscription> list;
};

inline void HoldSubscription(GameObject& o, Subscription s) {
  auto* held = o.GetComponent<HeldSubscriptions>();
  if (!held) held = o.AddComponent<HeldSubscriptions>();
  held->list.push_back(std::move(s));
}

}  // namespace ruvo::engine
