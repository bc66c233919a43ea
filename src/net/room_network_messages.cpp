// The table messages: one RPC per move or coordination step, sent through the room and handed to the
// table on every client; and the player and room properties with their encoding.
#include <cinttypes>
#include <cstdio>

#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "net/room_network_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/room/property_codec.h"
#include "table/game_scene.h"

namespace ruvo {

namespace {

using wire::RpcTarget;

// Typed reads of RPC arguments: false when the argument is missing or of another type.
template <class T>
bool Arg(const wire::Values& args, size_t index, T* out) {
  // Missing trailing arguments are an ordinary false here, so handlers can ask for a position
  // without checking the list's size first.
  if (index >= args.size()) return false;
  const T* value = std::get_if<T>(&args[index]);
  // The stored type must match exactly, with no conversion: a number sent as text fails an int
  // read. On failure *out keeps its earlier value.
  if (!value) return false;
  *out = *value;
  return true;
}

}  // namespace

// ---- properties ----

void RoomNetworkManager::UpdatePlayerCustomProperties(const std::string& key, const nlohmann::json& value) {
  // Outside a room the change is dropped, not kept for the next join. The caller gets no sign of
  // it.
  if (!inRoom()) return;
  client_->SetLocalPlayerProperties({{key, wire::Value(room::EncodePropertyValue(value))}});
}

void RoomNetworkManager::UpdateRoomCustomProperties(const std::string& key, const nlohmann::json& value) {
  if (!inRoom()) return;
  client_->SetRoomProperties({{key, wire::Value(room::EncodePropertyValue(value))}});
}

// An empty result covers being outside a room, an actor the room does not know and a key that
// player has not set; callers cannot tell these apart.
std::optional<nlohmann::json> RoomNetworkManager::GetCustomProperties(const std::string& key,
                                                                      int actorNumber) const {
  if (!inRoom()) return std::nullopt;
  const room::RoomPlayer* player = client_->Player(actorNumber);
  if (!player) return std::nullopt;
  auto it = player->properties.find(key);
  if (it == player->properties.end()) return std::nullopt;
  return room::DecodePropertyValue(it->second);
}

std::optional<nlohmann::json> RoomNetworkManager::GetRoomCustomProperties(const std::string& key) const {
  if (!inRoom()) return std::nullopt;
  // Room properties are read from the client's own copy of the room options, so this asks nothing
  // of the server.
  const auto& props = client_->RoomOptions().customProperties;
  auto it = props.find(key);
  if (it == props.end()) return std::nullopt;
  return room::DecodePropertyValue(it->second);
}

// Only a stored boolean true counts. A missing key, or a number such as 1, reads as false.
bool RoomNetworkManager::playerFlag(const std::string& key, int actorNumber) const {
  auto value = GetCustomProperties(key, actorNumber);
  return value && value->is_boolean() && value->get<bool>();
}

std::optional<PlayerProfileCC> RoomNetworkManager::playerProfile(int actorNumber) const {
  auto value = GetCustomProperties("ppCc", actorNumber);
  return value ? PlayerProfileCC::fromJson(*value) : std::nullopt;
}

bool RoomNetworkManager::isJoinNewForNewGame() const {
  auto value = GetRoomCustomProperties("leaveRoom");
  return value && value->is_boolean() && value->get<bool>();
}

// ---- sending ----

void RoomNetworkManager::send(const std::string& method, RpcTarget target, wire::Values args, bool flush,
                              int targetActor) {
  // Sends made outside a room stop here, which is why the on... methods below do not check for one
  // themselves.
  if (!inRoom()) return;
  client_->Rpc(method, target, std::move(args), targetActor);
  if (flush) client_->Flush();
}

// Also false when there is no table, so a handler that tests this needs no separate check for a
// null scene.
bool RoomNetworkManager::canReceiveRPC() const {
  GameScene* gameScene = table();
  return gameScene && gameScene->canReceiveRPC();
}

// False means either that another client is the host or that there is no client at all.
bool RoomNetworkManager::amIMaster() const {
  return client_ && client_->IsMaster();
}

// The game's mismatch count is read when the game's result is reported, after this runs, and cleared by
// the reader (clearGameDesyncs); clearing it here lost every mismatch of the game just ended.
void RoomNetworkManager::resetForNewRound() {}

void RoomNetworkManager::resetForNewTurn() {
  if (GameScene* gameScene = table()) gameScene->hideProgressNotification();
}

void RoomNetworkManager::onInitPlayerList(const std::vector<int>& ids, const std::vector<std::string>& names,
                                          const std::vector<int>& profileIds, const std::vector<int>& bets) {
  send("initPlayerList", RpcTarget::kAll, {ids, names, profileIds, bets}, true);
}

void RoomNetworkManager::onSendNumOfPlayers(int numPlayers) {
  // The receiver takes only 2 to 4 and ignores any other number, so the two ends must agree on
  // that range.
  send("sendNumOfPlayers", RpcTarget::kOthers, {numPlayers});
}

void RoomNetworkManager::onShareDeck(int round, const std::vector<std::string>& deck) {
  // The round goes out before the deck, so mCurrentRound is already set when a receiver handles
  // the cards.
  send("setGameRound", RpcTarget::kAllBuffered, {round});
  // Each card becomes an argument of its own, so a deck of 108 cards would make 108 arguments. The
  // receiver walks the whole list instead of reading fixed positions.
  wire::Values cards(deck.begin(), deck.end());
  send("shareDeck", RpcTarget::kAll, std::move(cards));
}

void RoomNetworkManager::onSetTurn(int playerId) {
  if (!amIMaster()) return;
  // The host's copy of the table rides along, so every client can check its own.
  GameScene* gameScene = table();
  // Set before sending, so the host knows the first turn is named without waiting for its own
  // message to come back.
  firstTurnNamed_ = true;
  // The hash is taken for the seat about to play, and applySetTurn hashes with the same seat; two
  // different seats could not be compared. Without a table the hash of 0 is sent.
  send("setTurn", RpcTarget::kAll,
       {playerId, GameScene::hashHex(gameScene ? gameScene->tableHash(playerId) : 0)});
}

void RoomNetworkManager::onDeckTapByPlayer(int playerId) {
  send("deckTapByPlayer", RpcTarget::kOthers, {playerId});
}

void RoomNetworkManager::onDiscardSlotTap(int playerId, const std::string& slot, const std::string& card,
                                          int color) {
  // The order seat, slot, card, color is a contract with handleRpc, which reads positions 0 to 3
  // by type and refuses the move if one does not fit.
  send("discardSlotTap", RpcTarget::kOthers, {playerId, slot, card, color});
}

void RoomNetworkManager::onColorChanged(int color) {
  send("colorChanged", RpcTarget::kAll, {color});
}

void RoomNetworkManager::onPassByPlayer(int playerId) {
  send("passByPlayer", RpcTarget::kOthers, {playerId});
}

void RoomNetworkManager::onEndTurnTap(int playerId, int ruvoPenalty) {
  // Sent to all, so this client's own table ends the turn through the same handler as everyone
  // else's.
  send("endTurnTap", RpcTarget::kAll, {playerId, ruvoPenalty});
}

void RoomNetworkManager::onPlayerShoutsRuvo(int playerId, int forPlayerId) {
  // This client handles its own shout too, and would drop it while its table cannot receive.
  // Without this check the others could apply a shout that this table missed.
  if (!canReceiveRPC()) return;
  send("playerShoutsRuvo", RpcTarget::kAll, {playerId, forPlayerId});
}

void RoomNetworkManager::onTurnOver(int curPlayerId, int senderId, bool forceSwitch) {
  send("turnOver", RpcTarget::kAll, {curPlayerId, senderId, forceSwitch});
}

void RoomNetworkManager::onPlayerRejoined(int playerId) {
  send("playerRejoined", RpcTarget::kOthers, {playerId});
}

void RoomNetworkManager::onLeaveAndJoinNewRoom() {
  send("leaveGameAndJoinNewRoom", RpcTarget::kAll, {}, true);
}

void RoomNetworkManager::requestPlayerProfile(int playerId) {
  if (!amIMaster()) return;
  // Only the named player is asked, but the answer, "onReceiveProfile", goes to everyone except
  // the player who answers.
  send("onRequestProflie", RpcTarget::kActor, {}, false, playerId);
}

// Both kinds of mismatch end here: a move refused by handleRpc and a hash that differs in
// applySetTurn. The counters rise in every case; the running table is requested only by a client
// that has a table and is not the host.
void RoomNetworkManager::onTableMismatch(const std::string& why) {
  ++consistency_.desyncs;
  ++consistency_.totalDesyncs;
  // One line per mismatch: the engine's log when it is on, else stderr (the windowed game turns the
  // engine's log off).
  if (engine::log::Enabled())
    engine::log::Warn("table differs from the host's ({}); asking for the running table", why);
  else
    std::fprintf(stderr, "ruvo: table differs from the host's (%s); asking for the running table\n",
                 why.c_str());
  GameScene* gameScene = table();
  // The host's table is the one the others compare with, so the host counts and logs a mismatch
  // but has nobody to ask for a better copy.
  if (!gameScene || amIMaster()) return;
  gameScene->mIsGameDataRequested = false;  // a fresh request, even if an older one is still open
  getCurrentStateFromMaster(localPlayerID());
}

// ---- receiving ----

// A "setTurn" that arrives before this client has finished the turn it ends (the last card still flying,
// its effect still being dealt) or the deal it starts waits for it, and so does every message after it,
// in order: the host may be a little ahead of a busy client, and applying the next turn early would make
// this copy of the table differ. Held at most kTurnWaitSeconds of the client's clock.
bool RoomNetworkManager::tableReadyForTurn() const {
  GameScene* gameScene = table();
  // With no table or no seats there is nothing to wait for. Holding the turn would only delay the
  // messages behind it.
  if (!gameScene || gameScene->mPlayers.empty()) return true;
  // After a new deck or a snapshot, ready means the deal is done: deck received, a card on the
  // discard pile and no onBeginGame still scheduled.
  if (!turnSinceDeck_)
    return gameScene->mIsDeckRecvd && !gameScene->mDiscardPileCards.empty() &&
           !gameScene->IsInvoking("onBeginGame");
  // Between turns, the last seat must have caught up with the current one. With current seat 2 and
  // last seat 1 the turn waits; once last is 2 it can be applied.
  return gameScene->mLastPlayerID == gameScene->mCurrentPlayerID;
}

void RoomNetworkManager::releaseHeldMessages() {
  // The pending turn is tested again on each pass, because a held message may itself be a
  // "setTurn" that has to wait. With a move, a turn and another move held, the first move runs,
  // the turn may become pending, and the second move stays behind it.
  while (pendingTurn_ || !held_.empty()) {
    if (pendingTurn_) {
      // Both tests must fail for the wait to go on. Once the deadline is reached the turn is
      // applied even to a table that is not ready, and the hash check in applySetTurn can then
      // report a difference.
      if (!tableReadyForTurn() && GetEngine().Time().time < pendingTurn_->deadline) return;
      // The message is moved out and the pending slot emptied before it is applied, so the turn
      // being applied no longer counts as one still waiting.
      const HeldMessage turn = std::move(pendingTurn_->message);
      pendingTurn_.reset();
      applySetTurn(turn.sender, turn.args);
      continue;
    }
    HeldMessage next = std::move(held_.front());
    held_.pop_front();
    handleRpc(next.sender, next.method, next.args);
  }
}

void RoomNetworkManager::onRpc(int32_t sender, const std::string& method, const wire::Values& args) {
  // Messages queue even when only held_ has entries, since handling a new one directly would let
  // it overtake older ones.
  if (pendingTurn_ || !held_.empty()) {
    held_.push_back({sender, method, args});
    return;
  }
  handleRpc(sender, method, args);
}

void RoomNetworkManager::handleRpc(int32_t sender, const std::string& method, const wire::Values& args) {
  GameScene* gameScene = table();
  // Without a table every message is dropped, chat and the call to leave included.
  if (!gameScene) return;
  // A move that cannot be read is more than a lost message: other clients may have applied it. It
  // therefore counts as a refused move and goes through the mismatch path, which asks the host for
  // the running table.
  auto refuse = [&](const char* why) {
    ++consistency_.refusedMoves;
    onTableMismatch("refused \"" + method + "\" from actor " + std::to_string(sender) + ": " + why);
  };
  int a = 0, b = 0;
  std::string s1, s2;
  // Moves name their seat first; the table checks the seat, the turn and the card before applying one.
  const bool seatMove = method == "deckTapByPlayer" || method == "discardSlotTap" ||
                        method == "passByPlayer" || method == "endTurnTap" || method == "playerShoutsRuvo";
  if (seatMove && !Arg(args, 0, &a)) return refuse("malformed");
  if (method == "initPlayerList") {
    std::vector<int32_t> ids, profiles, bets;
    std::vector<std::string> names;
    // All four lists must be readable before any of them reaches the table, so a bad message
    // cannot leave a half-filled player list.
    if (!Arg(args, 0, &ids) || !Arg(args, 1, &names) || !Arg(args, 2, &profiles) || !Arg(args, 3, &bets))
      return;
    gameScene->initRoomPlayerList(std::vector<int>(ids.begin(), ids.end()), names,
                                  std::vector<int>(profiles.begin(), profiles.end()),
                                  std::vector<int>(bets.begin(), bets.end()), false);
  } else if (method == "sendNumOfPlayers") {
    if (Arg(args, 0, &a) && a >= 2 && a <= 4) GameConsts::NUM_OF_PLAYERS = a;
  } else if (method == "setGameRound") {
    if (Arg(args, 0, &a)) gameScene->mCurrentRound = a;
  } else if (method == "shareDeck") {
    if (!canReceiveRPC()) return;
    std::vector<std::string> deck;
    // An argument that is not text is skipped and the rest of the deck is kept.
    for (const auto& value : args)
      if (const auto* code = std::get_if<std::string>(&value)) deck.push_back(*code);
    // These are reset before the table gets the deck, so the next "setTurn" is judged by the deal
    // and not by the last turn of the previous round. The -1 means no ended turn is waiting for a
    // successor.
    turnSinceDeck_ = false;
    firstTurnNamed_ = false;
    endedTurnAwaitingSuccessor_ = -1;
    gameScene->onRecvdDeckFromMaster(deck);
  } else if (method == "setTurn") {
    // Set on arrival, even if the turn itself is then held.
    firstTurnNamed_ = true;
    if (tableReadyForTurn()) return applySetTurn(sender, args);
    // Filling pendingTurn_ is what makes onRpc queue everything that follows, until
    // releaseHeldMessages lets this turn go.
    pendingTurn_ = PendingTurn{{sender, method, args}, GetEngine().Time().time + kTurnWaitSeconds};
  } else if (method == "deckTapByPlayer") {
    if (canReceiveRPC()) gameScene->onDeckTapByOtherPlayer(a);
  } else if (method == "discardSlotTap") {
    // The arguments are checked before canReceiveRPC, so a malformed move is reported even while
    // the table is not receiving. A well-formed one is then dropped without a report.
    if (!Arg(args, 1, &s1) || !Arg(args, 2, &s2) || !Arg(args, 3, &b)) return refuse("malformed");
    if (canReceiveRPC()) gameScene->onDiscardSlotTap(a, s1, s2, b);
  } else if (method == "colorChanged") {
    if (Arg(args, 0, &a) && canReceiveRPC()) gameScene->showColorChangedNotice(a);
  } else if (method == "passByPlayer") {
    if (!canReceiveRPC()) return;
    gameScene->onPassByPlayer(a);
  } else if (method == "endTurnTap") {
    if (!Arg(args, 1, &b)) return refuse("malformed");
    if (canReceiveRPC()) gameScene->onplayerTapsEndTurn(a, b);
  } else if (method == "playerShoutsRuvo") {
    if (!Arg(args, 1, &b)) return refuse("malformed");
    if (canReceiveRPC()) gameScene->onOnterPlayerShoutsRuvo(a, b);
  } else if (method == "turnOver") {
    if (!Arg(args, 0, &a)) return;
    endedTurnAwaitingSuccessor_ = a;  // a host that takes over before the successor is named names it
    // Every client remembers the ended turn, but only the host goes on to name the next seat.
    if (!amIMaster() || !canReceiveRPC()) return;
    const int current = a;
    Invoke("turnOverNext", 1.0, [this, current] {
      // The table is looked up again after each delay, because the scene may have gone while the
      // timer ran.
      GameScene* t = table();
      if (!t) return;
      auto next = [this, current] {
        GameScene* t2 = table();
        if (!t2) return;
        RuvoPlayer* seat = t2->getPlayer(current);
        // The flag is true when the seat that just ended still has cards it must discard. A seat
        // that cannot be found counts as owing none.
        t2->setNextPlayerTurn(current, seat && seat->mustDiscardCount > 0);
      };
      // Open requests for the running table are answered before the turn passes, because
      // applySetTurn clears the list. The turn then moves about two seconds after "turnOver"
      // instead of one.
      if (!hasGameRequests()) return next();
      processGameDataRequests();
      Invoke("turnOverNextAfterState", 1.0, next);
    });
  } else if (method == "leaveGameAndJoinNewRoom") {
    leaveGameAndJoinNewRoom();
  } else if (method == "OnGetCurrentStateFromMaster") {
    if (Arg(args, 0, &a)) onStateRequested(a);
  } else if (method == "onReceiveCurrentGameSate") {
    applyStateSnapshot(args);
  } else if (method == "playerRejoined") {
    if (Arg(args, 0, &a)) gameScene->onOtherPlayerRejoined(a);
  } else if (method == "playerPaused") {
    bool paused = false;
    if (Arg(args, 0, &a) && Arg(args, 1, &paused)) onPlayerPausedMessage(a, paused);
  } else if (method == "onRequestProflie") {
    const PlayerProfileCC me = PlayerProfile::GetProfileCC();
    send("onReceiveProfile", RpcTarget::kOthers,
         {localPlayerID(), me.avatarID(), me.playerName(), me.backendID()});
  } else if (method == "onReceiveProfile") {
    if (!Arg(args, 0, &a) || !Arg(args, 1, &b) || !Arg(args, 2, &s1) || !Arg(args, 3, &s2)) return;
    gameScene->onReceiveProfile(a, b, s1, s2);
  } else if (method == "receiveChatMsg") {
    // The line belongs to the member the server names as its sender, whatever seat the message claims.
    if (Arg(args, 0, &a) && Arg(args, 1, &s1)) {
      onTableChatEvent.Raise(sender, s1, false);
      gameScene->onReceiveChatMsg(sender, s1);
    }
  } else {
    engine::log::Warn("room: unknown message \"{}\" from actor {}", method, sender);
  }
}

void RoomNetworkManager::applySetTurn(int32_t /*sender*/, const wire::Values& args) {
  int playerId = 0;
  if (!Arg(args, 0, &playerId)) return;
  // The ended turn is settled and old state requests are cleared before the table is checked, so
  // both happen even when this table cannot take the turn.
  endedTurnAwaitingSuccessor_ = -1;
  mGameDataRequests.clear();
  GameScene* gameScene = table();
  if (!gameScene || !canReceiveRPC()) return;
  // From here on tableReadyForTurn compares the last and current seats instead of testing the
  // deal.
  turnSinceDeck_ = true;
  gameScene->hideProgressNotification();
  std::string hostHash;
  // The comparison has to come before setCurTurn, since the host took its hash before announcing
  // the turn. The host skips it, as the hash is its own.
  if (Arg(args, 1, &hostHash) && !amIMaster()) {
    const std::string mine = GameScene::hashHex(gameScene->tableHash(playerId));
    if (hostHash != mine) onTableMismatch("hash " + mine + " differs from the host's " + hostHash);
  }
  // The turn is set even after a mismatch, so play goes on while the requested table is on its
  // way.
  gameScene->setCurTurn(playerId);
}

void RoomNetworkManager::applyStateSnapshot(const wire::Values& args) {
  GameScene* gameScene = table();
  // Only a snapshot this client asked for is applied. The flag is cleared below, so a second
  // answer to the same request is ignored.
  if (!gameScene || !gameScene->mIsGameDataRequested) return;
  std::string data;
  std::vector<std::string> seats;
  // An unreadable snapshot leaves the request open, so a later good one can still be taken.
  if (!Arg(args, 0, &data) || !Arg(args, 1, &seats)) return;
  gameScene->mIsGameDataRequested = false;
  ++consistency_.snapshots;
  // The restored table is treated like a new deal: the next "setTurn" waits until the cards are
  // laid out.
  turnSinceDeck_ = false;
  gameScene->onReceieveCurrentGameData(data, seats, false);
}

}  // namespace ruvo
