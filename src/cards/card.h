// A card: its identity is the two-character card code ("r7", "g-", "##"); the Card component on the card
// object carries the code, the values read from it, where the card is and who holds it.
#pragma once

#include <string>
#include <string_view>

#include "cards/game_consts.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace ruvo {

// What a code says about a card, read the one way every client reads it.
struct CardValues {
  int rank = 0;
  CardType type = CardType::Normal;
  CardColor color = CardColor::None;
};
// Colour: the first of "r", "g", "b", "y" the code contains, else Black; value part: "-" Skip 10,
// "@" Reverse 11, "+" Plus2 12, "#" Wild 13 (colour None), "*" WildPlus4 14 (colour None), else the
// decimal number (a malformed number reads as rank 0).
CardValues readCardCode(std::string_view code);
// A code the deck can hold: a colour letter and 0-9, "-", "@", "+"; or "##" / "**".
bool isValidCardCode(std::string_view code);

// What the renderer shows on the card's front: the sprites of "num_top", "num_center", "num_bottom" and
// the tinted "card_color" background (names of the skin's sprites; the art layer resolves them).
struct CardFaceLook {
  std::string numTop, numCenter, numBottom, colorSprite;
  engine::Color colorTint{0, 0, 0, 1};
};

class Card : public engine::Component {
 public:
  int mRank = 0;
  CardType mType = CardType::Normal;
  CardColor mColor = CardColor::None;
  CardSource mSource = CardSource::Deck;
  std::string mCardStr;
  int mPlayerID = -1;
  bool mIsSelected = false;
  CardFaceLook mFace;

  // Stores the code and the values read from it.
  void setCode(std::string code);

  bool isNormalCard() const { return mType == CardType::Normal; }
  bool isSkipCard() const { return mType == CardType::Skip; }
  bool isReverseCard() const { return mType == CardType::Reverse; }
  bool isPlus2Card() const { return mType == CardType::Plus2; }
  bool isWildCard() const { return mType == CardType::Wild; }
  bool isWild4Card() const { return mType == CardType::WildPlus4; }
  bool isAnyWild() const { return isWildCard() || isWild4Card(); }

  // Presentation, on the named children "card_front", "card_back" and "state" (when present).
  void turnFaceUp();
  void turnFaceDown();
  bool isFaceUp() const;
  void disable();
  void enable();
  // Flips the selection; keeps x and y of the local position and sets z to 0.
  void onSelect();
  // Back onto the hand's base line: local position (x, 0, 0).
  void resetState();
};

}  // namespace ruvo
