// What the table tells at a glance besides the cards: the pile's top card drawn readable, the way play
// goes round, whose turn it is and the colour asked for by a wild card. Each reads the table logic and
// only draws; none changes the game.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ruvo {
class Card;
}

namespace ruvo::tableview {

// The pile: the logic tilts every played card by up to 100 degrees, which turns a 3 into something
// else. The card on top (and one still flying in) is drawn with at most kMaxTilt degrees; a card that
// a landed card covers eases back to its own tilt, so the pile still looks thrown.
class PileView : public engine::Component {
 public:
  static constexpr float kMaxTilt = 12;
  // The angle the top card is drawn at for the logic's tilt `degrees`; `index` is its place on the pile
  // (even places lean one way, odd the other).
  static float ReadableTilt(float degrees, int index);
  void LateUpdate() override;

 private:
  struct Shown {
    engine::Handle<Card> card;
    float correction = 0;  // degrees added to the card's own tilt by its pictures
  };
  std::vector<Shown> shown_;
};

// The way play goes round, drawn around the pile on the skins whose table logic keeps its own arrows
// hidden at rest. Follows the logic's direction; hidden before the first card is turned up.
class PlayDirectionView : public engine::Component {
 public:
  void LateUpdate() override;

 private:
  int shown_ = -1;  // -1 hidden, else the direction drawn
};

// A clear mark of the colour a wild card asked for: a badge with the colour's symbol beside the pile,
// shown while the top card is a wild.
class WildColourBadge : public engine::Component {
 public:
  void LateUpdate() override;

 private:
  int shown_ = -1;
};

// The felt, rasterised at the window's pixel size and again whenever that changes (a window turned
// upright, a resize), so it covers the window without a stretched copy.
class FeltView : public engine::Component {
 public:
  std::string sprite;
  void LateUpdate() override;

 private:
  float width_ = 0, height_ = 0;
};

}  // namespace ruvo::tableview
