/*
 * Tallies the cards in the undrawn deck, the hands and the discard pile into one array, then
 * compares it with the tally of a freshly built deck. Turn, indicator and colour checks follow.
 * The first failure ends the check and is returned as text, so later problems stay unreported
 * until it is gone.
 */
#include "table/table_invariants.h"

#include <array>
#include <map>
#include <string_view>

#include "cards/deck.h"
#include "table/game_scene.h"

namespace ruvo {

namespace {

// 54 distinct codes: 13 per colour letter, then "##" and "**". -1 for anything else.
int codeIndex(const std::string& code) {
  if (code == "##") return 52;
  if (code == "**") return 53;
  if (code.size() != 2) return -1;
  static const std::string_view kLetters = "rgby", kValues = "0123456789-@+";
  const size_t l = kLetters.find(code[0]), v = kValues.find(code[1]);
  if (l == std::string_view::npos || v == std::string_view::npos) return -1;
  // For example, "g7" gives 1 * 13 + 7 = 20, and "y+" gives 3 * 13 + 12 = 51, just below the two
  // special codes.
  return static_cast<int>(l * 13 + v);
}

using Counts = std::array<int, 54>;

// The tally is built once for each number of decks. The returned reference stays valid because a
// std::map doesn't move its entries when others are added.
const Counts& expectedCounts(int numDecks) {
  static std::map<int, Counts> cache;
  auto it = cache.find(numDecks);
  if (it != cache.end()) return it->second;
  Counts c{};
  for (const auto& code : deck_rules::buildCodes(numDecks))
    ++c[codeIndex(code)];
  return cache.emplace(numDecks, c).first->second;
}

std::string codeName(int index) {
  if (index == 52) return "##";
  if (index == 53) return "**";
  // Inverse of codeIndex: 20 / 13 = 1 picks 'g' and 20 % 13 = 7 picks '7'.
  return std::string(1, "rgby"[index / 13]) + "0123456789-@+"[index % 13];
}

}  // namespace

std::string checkTableInvariants(const GameScene& table) {
  const Deck* deck = table.deck();
  if (!deck) return "the table has no deck";
  // A pointer equal to the deck's size is allowed and means that every card is drawn. This check
  // must come before the loop below, which starts indexing at the pointer.
  if (deck->mDeckTopPtr < 0 || deck->mDeckTopPtr > static_cast<int>(deck->mDeck.size()))
    return "deck pointer " + std::to_string(deck->mDeckTopPtr) + " outside the deck";
  Counts found{};
  auto count = [&found](const std::string& code) {
    const int i = codeIndex(code);
    if (i < 0) return false;
    ++found[i];
    return true;
  };
  // Entries before the pointer are already drawn and get counted where they lie now; starting at 0
  // would count them twice.
  for (size_t i = deck->mDeckTopPtr; i < deck->mDeck.size(); ++i)
    if (!count(deck->mDeck[i])) return "the deck holds the unknown code \"" + deck->mDeck[i] + "\"";
  for (const auto& p : table.mPlayers) {
    for (const auto& c : p->mCards) {
      if (!c) return "seat " + std::to_string(p->mSeatID) + " holds a destroyed card";
      if (!count(c->mCardStr))
        return "seat " + std::to_string(p->mSeatID) + " holds the unknown code " + c->mCardStr;
    }
    if (p->mustDiscardCount < 0 || p->mRuvoPenalty < 0 || p->mTimeoutCount < 0 || p->mBetAmount < 0)
      return "seat " + std::to_string(p->mSeatID) + " has a negative counter";
  }
  for (const auto& c : table.mDiscardPileCards) {
    if (!c) return "the pile holds a destroyed card";
    if (!count(c->mCardStr)) return "the pile holds the unknown code " + c->mCardStr;
  }
  const Counts& expected = expectedCounts(deck->NUM_OF_DECK);
  if (found != expected) {
    std::string diff;
    // Lists only the codes that differ, as found/expected: " r5:1/2" means one red five was found
    // where two belong.
    for (int i = 0; i < 54; ++i)
      if (found[i] != expected[i])
        diff += " " + codeName(i) + ":" + std::to_string(found[i]) + "/" + std::to_string(expected[i]);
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
  // The loop has already rejected an indicator on any other seat, so a failure here normally means
  // that none is on.
  if (shown != 1) return std::to_string(shown) + " turn indicators are on";
  // Only 0 to 3 pass, so a colour still waiting to be chosen after a wild card fails if it lies
  // outside that range.
  const int color = toInt(table.mRunningColor);
  if (color < 0 || color > 3) return std::string("running colour is ") + colorName(table.mRunningColor);
  return {};
}

}  // namespace ruvo
