#include "table/table_invariants.h"

#include <map>

#include "cards/deck.h"
#include "table/game_scene.h"

namespace ruvo {

std::string checkTableInvariants(const GameScene& table) {
  const Deck* deck = table.deck();
  if (!deck) return "the table has no deck";
  std::map<std::string, int> expected, found;
  for (const auto& c : deck_rules::buildCodes(deck->NUM_OF_DECK))
    ++expected[c];
  if (deck->mDeckTopPtr < 0 || deck->mDeckTopPtr > static_cast<int>(deck->mDeck.size()))
    return "deck pointer " + std::to_string(deck->mDeckTopPtr) + " outside the deck";
  for (size_t i = deck->mDeckTopPtr; i < deck->mDeck.size(); ++i)
    ++found[deck->mDeck[i]];
  for (const auto& p : table.mPlayers) {
    for (const auto& c : p->mCards) {
      if (!c) return "seat " + std::to_string(p->mSeatID) + " holds a destroyed card";
      ++found[c->mCardStr];
    }
    if (p->mustDiscardCount < 0 || p->mRuvoPenalty < 0 || p->mTimeoutCount < 0 || p->mBetAmount < 0)
      return "seat " + std::to_string(p->mSeatID) + " has a negative counter";
  }
  for (const auto& c : table.mDiscardPileCards) {
    if (!c) return "the pile holds a destroyed card";
    ++found[c->mCardStr];
  }
  if (found != expected) {
    std::string diff;
    for (const auto& [code, n] : expected)
      if (found[code] != n) diff += " " + code + ":" + std::to_string(found[code]) + "/" + std::to_string(n);
    for (const auto& [code, n] : found)
      if (!expected.count(code)) diff += " " + code + ":" + std::to_string(n) + "/0";
    return "cards of the game do not add up:" + diff;
  }
  const int seats = static_cast<int>(table.mPlayers.size());
  if (table.mCurPlayerIndex < 0 || table.mCurPlayerIndex >= seats)
    return "no seat has the turn (" + std::to_string(table.mCurPlayerIndex) + ")";
  int shown = 0;
  for (int i = 0; i < static_cast<int>(table.mTurnIndicators.size()); ++i)
    if (isShown(table.mTurnIndicators[i])) {
      ++shown;
      if (i != table.mCurPlayerIndex) return "the turn indicator of seat " + std::to_string(i) + " is on";
    }
  if (shown != 1) return std::to_string(shown) + " turn indicators are on";
  const int color = toInt(table.mRunningColor);
  if (color < 0 || color > 3) return std::string("running colour is ") + colorName(table.mRunningColor);
  return {};
}

}  // namespace ruvo
