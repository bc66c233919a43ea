// Plays the local seat of a table with the computer policy, through the local player's own operations
// (card tap, colour choice, deck tap, pass, shout) — what ruvo-sim and the headless --bot mode use. It
// forgets its shout with a seeded chance, so penalties happen.
#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/random.h"

namespace ruvo {

class GameScene;

class LocalSeatBot : public engine::Component {
 public:
  LocalSeatBot(uint64_t seed, double forgetShoutChance)
      : random_(seed), forgetShoutChance_(forgetShoutChance) {}
  void Update() override;
  int shoutsForgotten() const { return forgotten_; }

 private:
  void act(GameScene& table);
  engine::Random random_;
  double forgetShoutChance_;
  int decidedShoutKey_ = -1;
  int forgotten_ = 0;
};

}  // namespace ruvo
