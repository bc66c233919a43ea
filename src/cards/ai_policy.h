// The computer seats' whole policy, as pure decisions: play the first card the drop-card rule accepts
// (running colour, then rank, then a wild, in hand order), name the most-held colour for a wild, draw once
// when nothing fits, pass when the drawn card does not fit either. The table runs it as a timed routine.
#pragma once

#include <vector>

#include "cards/game_consts.h"
#include "cards/kelo.h"
#include "cards/ruvo_player.h"

namespace ruvo::ai_policy {

// Waits of the timed routine, in seconds.
inline constexpr double kPauseRecheck = 0.1;
inline constexpr double kSeatDelay = 0.5;
inline constexpr double kThinkDelay = 1.0;
inline constexpr double kEndTurnDelay = 0.5;

inline CardRef chooseCard(const RuvoPlayer& seat, const Card* top, CardColor runningColor) {
  return KELO::getDropCard(seat.mCards, top, runningColor);
}

// The colour a computer seat names for a wild: the colour its hand holds most of.
inline CardColor colorForWild(const RuvoPlayer& seat) {
  return seat.getMaxColor();
}

// After MakeMatch found nothing: draw when the seat has not drawn this turn, else end the turn.
inline GameConsts::PlaySteps stepAfterNoMatch(const RuvoPlayer& seat) {
  return seat.mustDiscardCount <= 0 ? GameConsts::PlaySteps::TakeCardFromDeck
                                    : GameConsts::PlaySteps::EndTurn;
}

// Stakes of computer seats.
inline constexpr int kAiBets[3] = {50, 100, 500};

}  // namespace ruvo::ai_policy
