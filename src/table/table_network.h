// The room layer as the table sees it. Offline there is none; RoomNetworkManager implements it online.
// Sending methods are named after the table messages they announce; the rest are the questions the table
// asks about the room. Everything past the first block has a quiet default, so a partial room layer (or a
// test's fake) overrides only what it serves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/player_profile_cc.h"
#include "cards/game_consts.h"

namespace ruvo {

class GameScene;

// One member of the room as the table needs to know it.
struct RoomMember {
  int actorNumber = 0;
  bool isLocal = false;
  bool isInactive = false;                 // dropped, keeping the place
  bool wentToBG = false;                   // "pWentToBG"
  bool leftRoom = false;                   // "leftroom"
  std::optional<PlayerProfileCC> profile;  // "ppCc"
};

class TableNetwork {
 public:
  virtual ~TableNetwork() = default;

  // The room manager of this process, when there is one (it registers itself).
  static inline TableNetwork* current = nullptr;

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

  // --- The table's start: which room, and the back reference. ---
  // The table that receives the room's events from now on; clears the rejoin and manual-disconnection
  // flags when `freshTable` (a table scene that has just started).
  virtual void attachTable(GameScene* /*table*/, bool /*freshTable*/) {}
  virtual void JoinRandomRoom() {}
  virtual void JoinRoom(const std::string& /*code*/) {}
  virtual void CreatePrivateRoom(int /*maxPlayers*/) {}
  virtual void startCheckingForInternet() {}
  virtual void clearManualDisconnection() {}

  // --- The room. ---
  // Members in the room's order, inactive ones included.
  virtual std::vector<RoomMember> players() const { return {}; }
  virtual int maxPlayers() const { return GameConsts::NUM_OF_PLAYERS; }
  virtual bool isConnectedAndReady() const { return true; }
  virtual bool inRoom() const { return true; }
  virtual bool wasInRoom() const { return true; }
  virtual bool isNetworkInterrupted() const { return false; }
  virtual bool isRejoined() const { return false; }
  virtual void clearRejoined() {}
  virtual bool isPlayerExists(int actorNumber) const {
    for (const auto& m : players())
      if (m.actorNumber == actorNumber) return true;
    return false;
  }
  // Open as the room service last told (a close takes effect when the service confirms it).
  virtual bool isRoomOpen() const { return false; }
  virtual void closeRoom() {}
  // Room property "leaveRoom" is true: the next game is played in a new room.
  virtual bool isJoinNewForNewGame() const { return false; }
  virtual void setLeaveRoom() {}
  virtual bool isAllOthersArePaused() const { return false; }
  // The local member's "rejoining" property.
  virtual void setRejoining(bool /*rejoining*/) {}

  // --- Host duties. ---
  virtual void updateMasterClient() {}
  virtual void makeMeMasterClient() {}
  virtual void forceSwitchMaster() {}
  // "initPlayerList": ids of all seats (room members first, then fillers), names, avatars and stakes of
  // the filler seats only.
  virtual void onInitPlayerList(const std::vector<int>& /*ids*/, const std::vector<std::string>& /*names*/,
                                const std::vector<int>& /*avatars*/, const std::vector<int>& /*bets*/) {}
  virtual void onSendNumOfPlayers(int /*numPlayers*/) {}
  // "setGameRound" then "shareDeck".
  virtual void onShareDeck(int /*round*/, const std::vector<std::string>& /*deck*/) {}
  // The host's acknowledgement of a finished deal; true when the room layer calls the table's
  // onPlayOnlineGame itself (a second later), false to leave that to the table.
  virtual bool onSendDealCompleteAck(int /*playerId*/) { return false; }
  virtual bool hasGameRequests() const { return false; }
  // A request for the running table from that player is still unanswered.
  virtual bool hasGameRequestFrom(int /*playerId*/) const { return false; }
  virtual void processGameDataRequests() {}
  // The player whose ended turn ("turnOver") this client has seen while no "setTurn" has named the next
  // one yet; -1 when none. A host that takes over in that gap names the successor itself.
  virtual int endedTurnAwaitingSuccessor() const { return -1; }
  // A "setTurn" of the game dealt last was sent or received here (applied or still waiting for the
  // table): that game has started, and a host that took over during its deal does not start it again.
  virtual bool firstTurnNamed() const { return false; }
  // Host: "onRequestProflie" to the member of that seat.
  virtual void requestPlayerProfile(int /*playerId*/) {}
  // A room member is inactive (dropped, its seat played by the computer until it returns).
  virtual bool areThereAnyAIs() const { return false; }
  // Names (from "ppCc") of the inactive members.
  virtual std::vector<std::string> getAiPlayerList() const { return {}; }

  // --- Catching up and pauses. ---
  // "OnGetCurrentStateFromMaster", sent once until answered: it sets the table's mIsGameDataRequested and
  // sends nothing while that is set.
  virtual void getCurrentStateFromMaster(int /*fromId*/) {}
  // "playerRejoined" to the others.
  virtual void onPlayerRejoined(int /*playerId*/) {}
  virtual void OnPaused(bool /*paused*/) {}
  // The manager's turn state for a new turn; hides the progress notification.
  virtual void resetForNewTurn() {}

  // --- Leaving. ---
  // "leaveGameAndJoinNewRoom" to every client.
  virtual void onLeaveAndJoinNewRoom() {}
  virtual void leaveGameAndJoinNewRoom() {}
  // The host's seat list left this member out: out of the room by choice ("leftroom"), still connected,
  // so a random table can look for another room; a private room's guest is told the room is full and
  // goes back to the title.
  virtual void leaveRoomLeftOut() {}
  virtual void DisconnectFromRoomService(bool /*manual*/) {}
  // Leaving the table on purpose (quit, back to the menu): out of the room without any recovery.
  virtual void DisconnectFromRoomServiceEx() {}

  // --- Chat. ---
  virtual void SendMessageToRoomChat(const std::string& /*text*/) {}
};

}  // namespace ruvo
