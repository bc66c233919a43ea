// The written-out records of a seat and of the running table, as a rejoining player receives them.
// JSON through the engine's writer; keys are the field names; a missing key keeps its default.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/json.h"

namespace ruvo {

struct KeloPlayer {
  std::string name;
  int id = 0;
  int seatId = 0;  // left 0 by the writer; the receiver fills in its own seat for that id
  int profileId = 0;
  int numOfCards = 0;
  int bet = 0;
  std::vector<std::string> cards;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(KeloPlayer, name, id, seatId, profileId, numOfCards, bet,
                                                cards)

struct KeloData {
  float remainingTurnTime = 0;
  int currentPlayerID = -1;
  int deckPtr = 0;
  int gameDirection = 0;
  int centerPileColor = 0;
  int gameRound = 0;
  int testCounter = 0;
  float time = 0;
  std::vector<std::string> centerPileCards;
  std::vector<std::string> deck;
  // The whole pile in play order. centerPileCards has only its top two cards, and a client that rebuilt
  // its pile from those would recycle a different pile into the deck than everybody else.
  std::vector<std::string> pileCards;
  // False when the table stood between two games (the last one finished, the next not dealt yet): such
  // a record has no game to catch up on, only the seats.
  bool gameDealt = true;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(KeloData, remainingTurnTime, currentPlayerID, deckPtr,
                                                gameDirection, centerPileColor, gameRound, testCounter, time,
                                                centerPileCards, deck, pileCards, gameDealt)

}  // namespace ruvo
