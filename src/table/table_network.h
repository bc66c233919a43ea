// The room layer as the table sees it. Offline there is none; the online issue's RoomNetworkManager
// implements it. Method names are the table messages they announce.
#pragma once

#include <string>
#include <vector>

#include "cards/game_consts.h"

namespace ruvo {

class TableNetwork {
 public:
  virtual ~TableNetwork() = default;
  virtual bool canReceiveRPC() const = 0;
  virtual bool amIMaster() const = 0;
  virtual int localActorNumber() const = 0;
  virtual int masterActorNumber() const = 0;
  virtual bool isAllOthersAreAI() const = 0;
  virtual void resetForNewRound() {}
  virtual void onDiscardSlotTap(int playerId, const std::string& slot, const std::string& card,
                                int color) = 0;
  virtual void onColorChanged(int color) = 0;
  virtual void onDeckTapByPlayer(int playerId) = 0;
  virtual void onPassByPlayer(int playerId) = 0;
  virtual void onEndTurnTap(int playerId, int ruvoPenalty) = 0;
  virtual void onTurnOver(int curPlayerId, int senderId, bool forceSwitch) = 0;
  virtual void onSetTurn(int playerId) = 0;
  virtual void onPlayerShoutsRuvo(int playerId, int forPlayerId) = 0;
};

}  // namespace ruvo
