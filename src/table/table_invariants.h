// Checks of a running table that must hold at every turn start: every card of the game is in the undrawn
// deck, a hand or the pile (with the deck's multiplicities), no counter is negative, exactly one seat has
// the turn, and the running colour is a real colour.
#pragma once

#include <string>

namespace ruvo {

class GameScene;

// Empty when everything holds, else what failed.
std::string checkTableInvariants(const GameScene& table);

}  // namespace ruvo
