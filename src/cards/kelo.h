// The drop-card rule: the one test of whether a card may be played, used for the local player's taps, the
// deck hint, the shout state and the computer seats' choice. Stateless.
#pragma once

#include <vector>

#include "cards/card.h"

namespace ruvo {

struct KELO {
  // First hit wins: the first card of the running colour; else the first of the top card's rank; else the
  // first Wild or WildPlus4; else null. Wild cards carry colour None, so they never match by colour.
  template <class CardPtr>
  static CardPtr getDropCard(const std::vector<CardPtr>& cardsList, const Card* inCardObj,
                             CardColor runningColor) {
    for (const auto& c : cardsList)
      if (c && c->mColor == runningColor) return c;
    if (inCardObj)
      for (const auto& c : cardsList)
        if (c && c->mRank == inCardObj->mRank) return c;
    for (const auto& c : cardsList)
      if (c && c->isAnyWild()) return c;
    return CardPtr{};
  }
  static bool canPlay(const Card& card, const Card* top, CardColor runningColor) {
    return getDropCard(std::vector<const Card*>{&card}, top, runningColor) != nullptr;
  }
};

}  // namespace ruvo
