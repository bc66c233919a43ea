// The table's side of an online room: seating from the host's list, the shared deck, moves of other
// clients (checked before they are applied), joins, departures, a new host, the room wait and the
// private room's code.
#include <algorithm>
#include <map>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_manager.h"
#include "cards/kelo.h"
#include "common/sound_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "table/game_scene.h"

namespace ruvo {

int GameScene::localId() const {
  return mPlayers.empty() ? 0 : mPlayers[0]->mID;
}

bool GameScene::isPrivateTable() const {
  return Game::playMode == Game::PlayModes::OnlinePrivate;
}

double GameScene::secondsSince(std::chrono::system_clock::time_point t) const {
  return std::chrono::duration<double>(GetEngine().Wall().Now() - t).count();
}

void GameScene::beginOnlineTable(bool freshTable) {
  if (!mRoomMgr) mRoomMgr = TableNetwork::current;
  // Nobody is seated yet: the seat widgets stay away until the host's list names who sits where.
  if (mPlayers.empty())
    for (auto& profile : mPlayerProfiles)
      setShown(profile, false);
  if (!mRoomMgr) {
    engine::log::Warn("online table without a room manager");
    return;
  }
  if (Game::playMode == Game::PlayModes::OnlineRandom) {
    // Every search waits afresh: a table that moves on to another room may have run out its last wait.
    resetRoomWaitTimer();
    startRoomWaitTimer();
    mRoomMgr->attachTable(this, freshTable);
    if (!freshTable) {
      mRoomMgr->startCheckingForInternet();
      mRoomMgr->clearManualDisconnection();
    }
    mRoomMgr->JoinRandomRoom();
    showProgressNotification(Game::GetLocTxt(LKeys::WAITINGFOROTHERS));
    return;
  }
  mRoomMgr->attachTable(this, freshTable);
  if (!freshTable) mRoomMgr->startCheckingForInternet();
  if (GameConsts::PVT_TABLE_MODE != GameConsts::PvtTableMode::Create) {
    showProgressNotification(Game::GetLocTxt(LKeys::JOININGROOM));
    mRoomMgr->JoinRoom(GameConsts::PVT_ROOM_CODE);
  } else {
    showProgressNotification(Game::GetLocTxt(LKeys::CREATINGROOM));
    mRoomMgr->CreatePrivateRoom(GameConsts::NUM_OF_PLAYERS);
  }
}

bool GameScene::canReceiveRPC() const {
  return !mPlayers.empty() && mPlayers[0]->mIsActive && !mIsRejoining;
}

int GameScene::getTrueAIsCount() const {
  int n = 0;
  for (const auto& p : mPlayers)
    n += p->mSeatID != YOU && p->mRoomPlayer < 0;
  return n;
}

void GameScene::onStart() {
  if (isOnlineGame()) beginOnlineTable(false);
}

// --- Seating ---

void GameScene::applyProfile(RuvoPlayer& player, const PlayerProfileCC& profile) {
  player.mGuestProfID = profile.avatarID();
  player.mName = profile.playerName();
  player.mBetAmount = profile.betAmount();
  player.mBackendId = profile.backendID();
}

void GameScene::initRoomPlayerList(const std::vector<int>& ids, const std::vector<std::string>& names,
                                   const std::vector<int>& avatars, const std::vector<int>& bets,
                                   bool isRejoined) {
  const int local = mRoomMgr ? mRoomMgr->localActorNumber() : -1;
  const auto start = std::find(ids.begin(), ids.end(), local);
  if (mRoomMgr && start == ids.end() && !mIsRejoining && !mIsDeckRecvd) {
    // The host fixed the seating without this member: it cannot play this table.
    engine::log::Warn("seat list of {} ids leaves out actor {}; leaving the room", ids.size(), local);
    return onLeftOutOfSeating();
  }
  if (mPlayers.empty()) initPlayers(true);
  if (mIsRejoining && !isRejoined) return;
  if (!mRoomMgr) return;
  const int seats = static_cast<int>(mPlayers.size());
  if (static_cast<int>(ids.size()) != seats || start == ids.end()) {
    engine::log::Warn("seat list of {} ids for {} seats without this player refused", ids.size(), seats);
    return;
  }
  std::map<int, RoomMember> members;
  for (const auto& m : mRoomMgr->players())
    members[m.actorNumber] = m;
  size_t k = static_cast<size_t>(start - ids.begin());
  size_t j = 0;
  static const engine::Color kSeatColors[4] = {
      engine::Color::White(), {1, 0.92f, 0.4f, 1}, {0.6f, 0.85f, 1, 1}, {0.7f, 1, 0.7f, 1}};
  for (int i = 0; i < seats; ++i) {
    RuvoPlayer& p = *mPlayers[i];
    const int id = ids[k];
    if (auto it = members.find(id); it != members.end()) {
      p.mID = id;
      if (it->second.profile) {
        applyProfile(p, *it->second.profile);
        p.mColor = kSeatColors[i];
      }
      p.mIsActive = true;
      p.mIsAI = false;
      p.mConnected = true;
      p.mRoomPlayer = id;
    } else {
      p.mIsAI = true;
      p.mName = j < names.size()                         ? names[j]
                : j < GameConsts::maleOnlineNames.size() ? GameConsts::maleOnlineNames[j]
                                                         : "Guest";
      p.mGuestProfID = j < avatars.size()                 ? avatars[j]
                       : j < GameConsts::maleIcons.size() ? GameConsts::maleIcons[j]
                                                          : 0;
      p.mBetAmount = j < bets.size() ? bets[j] : 100;
      p.mID = id;
      p.mIsActive = true;
      p.mConnected = false;
      p.mRoomPlayer = -1;
      ++j;
    }
    p.mSeatID = i;
    k = (k + 1) % ids.size();
  }
  if (mCardManager) mCardManager->mPlayers = mPlayers;
  if (auto* gm = GameManager::instance()) gm->mPlayers = mPlayers;
  showPlayers();
  if (mRoomMgr->amIMaster() && !isRejoined) letMasterShareDeck();
  hideProgressNotification();
}

void GameScene::initKeloPlayerList(const std::vector<KeloPlayer>& entries) {
  if (!mRoomMgr || entries.empty()) return;
  const int local = mRoomMgr->localActorNumber();
  size_t k = 0;
  while (k < entries.size() && entries[k].id != local)
    ++k;
  if (k == entries.size()) {
    engine::log::Warn("snapshot without this player's seat");
    return;
  }
  const int seats = std::min(static_cast<int>(mPlayers.size()), static_cast<int>(entries.size()));
  for (int i = 0; i < seats; ++i) {
    const KeloPlayer& e = entries[k];
    RuvoPlayer& p = *mPlayers[i];
    const bool human = mRoomMgr->isPlayerExists(e.id);
    p.mIsActive = true;
    p.mIsAI = !human;
    p.mConnected = human;
    p.mName = e.name;
    p.mID = e.id;
    p.mBetAmount = e.bet;
    p.mGuestProfID = e.profileId;
    p.mRoomPlayer = human ? e.id : -1;
    p.mSeatID = i;
    k = (k + 1) % entries.size();
  }
  showPlayers();
  hideProgressNotification();
}

void GameScene::invokeInitPlayers() {
  if (!mRoomMgr) return;
  if (mRoomMgr->isRejoined() && mRoomMgr->players().size() == 1) {
    mRoomMgr->clearRejoined();
    mIsRejoining = false;
    hideRejoinNotification();
    mRoomMgr->updateMasterClient();
  }
  if (mRoomMgr->amIMaster()) initPlayers(false);
  hideProgressNotification();
  if (mHud) mHud->closeDialogAsCancelled();
}

// The service accepts a join until it has applied the close, and tells the room of that join before it
// tells of the close. So the seat list is made only once the closed room has come back from the service:
// made earlier, it could miss a member whose join was still on its way, who would then play another table
// than the rest of the room.
void GameScene::closeRoomAndSeat(double delay) {
  if (!mRoomMgr) return;
  if (mRoomMgr->inRoom()) mRoomMgr->closeRoom();
  CancelInvoke("invokeInitPlayers");
  Invoke("invokeInitPlayers", delay, [this] { seatWhenRoomClosed(); });
}

void GameScene::seatWhenRoomClosed() {
  if (mRoomMgr && mRoomMgr->isRoomOpen()) {
    Invoke("invokeInitPlayers", 0.25, [this] { seatWhenRoomClosed(); });
    return;
  }
  invokeInitPlayers();
}

// --- The deck ---

void GameScene::letMasterShareDeck() {
  if (mRoomMgr && mRoomMgr->amIMaster() && !mIsDeckRecvd) {
    if (Deck* d = createDeck()) mRoomMgr->onShareDeck(mCurrentRound, d->mDeck);
  } else if (mRoomMgr && mIsRejoining) {
    requestRunningTable(false);
  }
  if (mHud && mHud->showingLoadingScreen() && !mIsRejoining) mHud->hideLoadingScreen();
}

void GameScene::onRecvdDeckFromMaster(const std::vector<std::string>& deckList) {
  if (mIsDeckRecvd) return;
  // The deck must be one whole pack: a list that is not could deal cards no other client has.
  std::vector<std::string> got = deckList, pack = deck_rules::buildCodes(deck() ? deck()->NUM_OF_DECK : 1);
  std::sort(got.begin(), got.end());
  std::sort(pack.begin(), pack.end());
  if (got != pack || mPlayers.empty()) {
    refuseMove("a shared deck that is not one whole pack");
    return;
  }
  mIsDeckRecvd = true;
  mLastRound = mCurrentRound;
  Deck* d = deck();
  if (!d) return;
  d->setDeck(deckList);
  if (mCardManager) {
    mCardManager->mPlayers = mPlayers;
    mCardManager->mCardsDeck = d->HandleAs<Deck>();
  }
  // The host's deck may come while this client's countdown still runs (the clients' countdowns are a
  // moment apart): the countdown stops, the game it would have started is counted here, and the table
  // comes out from under the result screen.
  if (IsInvoking("startNewGameTimer")) {
    cancelNewGameTimer();
    PlayerProfile::setGamesPlayed(PlayerProfile::gamesPlayed() + 1);
  }
  // Online the stake is paid here, once per game: one deck is accepted per game (mIsDeckRecvd), and the
  // game it deals is the one staked, whichever way the table got to it (seated, countdown, new host,
  // resumed). A rejoiner caught up by a snapshot paid when that game was dealt.
  PlayerProfile::SubtractCoins(PlayerPreference::playerBet());
  if (mHud && (mHud->CurrentScreen() == ui_screens::GameOverScreen ||
               mHud->CurrentScreen() == ui_screens::GameOverScreenIOS))
    mHud->ShowScreen(ui_screens::GameplayScreen, nullptr, false);
  if (RuvoPlayer* dealer = getDealer()) dealCards(dealer->mSeatID);
  showBetAnim();
  updateBetAmount();
}

void GameScene::onPlayOnlineGame() {
  if (!mRoomMgr || !mRoomMgr->amIMaster()) return;
  // Once: a host that took over during the deal may reach here twice (its deal's end and the take-over),
  // and the old host's "setTurn" may have come already.
  auto sendTurn = [this] {
    if (mRoomMgr && mRoomMgr->amIMaster() && !mRoomMgr->firstTurnNamed())
      if (RuvoPlayer* dealer = getDealer()) mRoomMgr->onSetTurn(dealer->mID);
  };
  if (mRoomMgr->hasGameRequests()) {
    mRoomMgr->processGameDataRequests();
    Invoke("onPlayOnlineGame.turn", 1.5, sendTurn);
    return;
  }
  sendTurn();
}

// --- The room wait ---

void GameScene::startRoomWaitTimer() {
  mRoomWaitTimer -= 1;
  if (mRoomWaitTimer > 0) {
    Invoke("roomWaitTick", 1.0, [this] { startRoomWaitTimer(); });
    return;
  }
  if (!mRoomMgr) return;
  mRoomMgr->updateMasterClient();
  if (!mRoomMgr->isConnectedAndReady() || !mRoomMgr->amIMaster()) return;
  hideRejoinNotification();
  mIsRejoining = false;
  closeRoomAndSeat(2.0);
  mRoomWaitTimer = 20;
}

void GameScene::resetRoomWaitTimer() {
  CancelInvoke("roomWaitTick");
  mRoomWaitTimer = 20;
}

void GameScene::cancelRoomWaitTimer() {
  CancelInvoke("roomWaitTick");
}

// --- Moves of other clients ---

void GameScene::refuseMove(const std::string& what) {
  ++refusedMoves;
  engine::log::Warn("refused {}; asking the host for the running table", what);
  if (mRoomMgr && !mRoomMgr->amIMaster()) requestRunningTable(true);
}

void GameScene::onDiscardSlotTap(int playerId, const std::string& slotName, const std::string& card,
                                 int color) {
  RuvoPlayer* player = getPlayer(playerId);
  const std::string what = "discardSlotTap " + card + " of player " + std::to_string(playerId);
  if (!player || player->mSeatID == YOU || player->mSeatID != mCurPlayerIndex || player->mIsAI)
    return refuseMove(what + " out of its turn");
  engine::GameObject* slot = nullptr;
  for (const auto& s : mCenterPileSlots)
    if (s && s->Name() == slotName) slot = s.Get();
  if (!slot) return refuseMove(what + " onto unknown slot " + slotName);
  auto held = player->getCards({card});
  if (held.empty()) return refuseMove(what + ", a card the seat does not hold");
  if (color < 0 || color > 3) return refuseMove(what + " with colour " + std::to_string(color));
  const auto state = player->mPlayingState;
  if (state != RuvoPlayer::PlayerState::Begin && state != RuvoPlayer::PlayerState::CardTakenFromDeck)
    return refuseMove(what + " after the seat played");
  Card* c = held.front().Get();
  if (!c->isAnyWild() && !KELO::canPlay(*c, getTopCardInCenterPile(), mRunningColor))
    return refuseMove(what + ", a card that does not match");
  if (!c->isAnyWild() && toInt(c->mColor) != color)
    return refuseMove(what + " naming another colour than the card's");
  player->clearSelection();
  player->selectCard(c);
  player->mTimeoutCount = 0;
  mRunningColor = static_cast<CardColor>(color);
  onPlayerTapsDiscardSlot(slot, player->mSeatID);
}

void GameScene::onDeckTapByOtherPlayer(int playerId) {
  RuvoPlayer* player = getPlayer(playerId);
  const std::string what = "deckTapByPlayer of player " + std::to_string(playerId);
  if (!player || player->mSeatID == YOU || player->mSeatID != mCurPlayerIndex)
    return refuseMove(what + " out of its turn");
  if (player->mIsTakenFromDeck || player->mustDiscardCount != 0) return refuseMove(what + ", a second draw");
  onDeckTap(player->mSeatID);
}

void GameScene::showColorChangedNotice(int /*color*/) {}

void GameScene::onPassByPlayer(int playerId) {
  if (RuvoPlayer* p = getPlayer(playerId)) {
    p->mTimeoutCount = 0;
    p->showPass();
  }
}

void GameScene::onOtherPlayerRejoined(int playerId) {
  if (RuvoPlayer* p = getPlayer(playerId)) {
    p->mIsActive = true;
    p->mIsAI = false;
    p->mConnected = true;
  }
}

void GameScene::onOtherPlayerPaused(int playerId, bool isPaused) {
  if (RuvoPlayer* p = getPlayer(playerId); p && isPaused) p->mIsActive = false;
}

void GameScene::onReceiveProfile(int playerId, int avatar, const std::string& name,
                                 const std::string& backendId) {
  RuvoPlayer* p = getPlayer(playerId);
  if (!p || p->mSeatID == YOU) return;
  p->mGuestProfID = avatar;
  p->mName = name;
  p->mBackendId = backendId;
  p->updateProfile(name, avatar);
}

// --- Chat ---

void GameScene::onReceiveChatMsg(int from, const std::string& message) {
  RuvoPlayer* p = getPlayer(from);
  if (!p) return;
  const bool own = p->mSeatID == YOU;
  if (isPrivateTable()) {
    const std::string line = own ? "<align=right><color=#FFFFFF>" + message + "</color>\n"
                                 : "<align=left><color=#FFEB04>" + p->mName + ": " + message + "</color>\n";
    if (mHud) mHud->onChatMessage(line);
    onRecvChat(line);
    return;
  }
  if (!own) p->showChatMessage(message);
}

void GameScene::onRecvChat(const std::string& /*message*/) {
  if (!isPrivateTable() || (mHud && mHud->chatWindowOpen())) return;
  setShown(mChatNotification, true);
  if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::MessagePing);
}

void GameScene::ShowChatWindow() {
  setShown(mChatNotification, false);
  if (mHud) mHud->showChatWindow();
}

void GameScene::hideChatWindow() {
  if (mHud) mHud->closeChatWindow();
}

void GameScene::enableChatButton() {
  if (!isOnlineGame()) return;
  setShown(mChatButton, true);
  if (mHud) mHud->enableChatButton();
}

// --- Room events ---

void GameScene::onNewPlayerJoinedRoom(int actorNumber, bool /*isRejoined*/) {
  if (!mRoomMgr) return;
  if (!mPlayers.empty()) {
    if (RuvoPlayer* p = getPlayer(actorNumber)) {
      p->mIsActive = true;
      p->mConnected = true;
      if (mIsTimeout && p->mSeatID == mCurPlayerIndex) onHandleOnlineTimeout(p->mSeatID);
    }
  }
  if (isPrivateTable()) {
    Invoke("joinedNotice" + std::to_string(actorNumber), 2.5, [this, actorNumber] {
      if (!mRoomMgr) return;
      for (const auto& m : mRoomMgr->players()) {
        if (m.actorNumber != actorNumber || !m.profile) continue;
        Game::onGameNotificationEvent.Raise(m.profile->playerName() + " " +
                                            Game::GetLocTxt(LKeys::JOINEDGAME));
        if (RuvoPlayer* p = getPlayer(actorNumber)) {
          applyProfile(*p, *m.profile);
          p->updateProfile(p->mName, p->mGuestProfID);
        }
      }
    });
  }
  if (mRoomMgr->amIMaster() && mRoomMgr->isRoomOpen() && !mIsRejoining &&
      static_cast<int>(mRoomMgr->players().size()) == GameConsts::NUM_OF_PLAYERS && mPlayers.empty()) {
    hideRejoinNotification();
    mIsRejoining = false;
    mRoomMgr->onSendNumOfPlayers(GameConsts::NUM_OF_PLAYERS);
    closeRoomAndSeat(2.0);
    cancelRoomWaitTimer();
  }
}

void GameScene::onLeftOutOfSeating() {
  if (!mRoomMgr) return;
  mRoomMgr->leaveRoomLeftOut();
  if (Game::playMode != Game::PlayModes::OnlineRandom) return;
  clearForNewRoom();
  showProgressNotification(Game::GetLocTxt(LKeys::WAITINGFOROTHERS));
  Invoke("searchAnotherRoom", 1.0, [this] { onStart(); });
}

void GameScene::onPlayerLeftRoom(int actorNumber, bool /*isIntentional*/) {
  if (mPlayers.empty() || !mRoomMgr) return;
  RuvoPlayer* leaver = getPlayer(actorNumber);
  if (!leaver) return;
  leaver->mConnected = false;
  leaver->mIsActive = false;
  std::optional<RoomMember> listed;
  for (const auto& m : mRoomMgr->players())
    if (m.actorNumber == actorNumber) listed = m;
  if (listed) {
    if (isPrivateTable()) {
      const std::string name = listed->profile ? listed->profile->playerName() : leaver->mName;
      Game::onGameNotificationEvent.Raise(name + " " + Game::GetLocTxt(LKeys::NOTACTIVE));
    }
    nameSuccessorOfGoneSeat(*leaver);
    return;
  }
  leaver->mIsAI = true;
  leaver->mRoomPlayer = -1;
  if (isPrivateTable())
    Game::onGameNotificationEvent.Raise(leaver->mName + " " + Game::GetLocTxt(LKeys::PLAYERLEFT));
  if (mRoomMgr->players().size() <= 1) {
    RuvoPlayer* local = seat(YOU);
    RuvoPlayer* current = getCurPlayer();
    if (local && local->mPlayingState == RuvoPlayer::PlayerState::ShowingResult) {
      hideRejoinNotification();
      local->mIsActive = true;
      if (mRoomMgr->amIMaster() && mNewGameTimer <= 0) letMasterShareDeck();
    } else if (current && current->mSeatID != YOU) {
      hideRejoinNotification();
      if (local) local->mIsActive = true;
      onTurnEndedAsAlone(false);
    } else if (current) {
      Invoke("aloneOnOwnTurn", 2.0, [this] {
        if (!mIsRejoining) return;
        hideRejoinNotification();
        if (RuvoPlayer* l = seat(YOU)) l->mIsActive = true;
        onTurnEndedAsAlone(true);
      });
    }
    return;
  }
  if (leaver->mSeatID == mCurPlayerIndex && mIsTimeout) onHandleOnlineTimeout(leaver->mSeatID);
  nameSuccessorOfGoneSeat(*leaver);
}

// The client of a seat whose turn has ended announces "turnOver", on which the host names the next
// player. A client that dropped between the end of its turn and that message (killed, lost) never sends
// it, and no timer runs any more: the host names the successor itself.
void GameScene::nameSuccessorOfGoneSeat(const RuvoPlayer& leaver) {
  if (!mRoomMgr || !mRoomMgr->amIMaster() || leaver.mSeatID == YOU) return;
  const bool endedHere = leaver.mSeatID == mCurPlayerIndex && mCurrentPlayerID == leaver.mID &&
                         mLastPlayerID == mCurrentPlayerID;
  if (!endedHere || mRoomMgr->endedTurnAwaitingSuccessor() == leaver.mID || isRoundEnded()) return;
  onTurnOver(false, true);
}

// Alone in the room: this client finishes the running turn, or starts it again.
void GameScene::onTurnEndedAsAlone(bool localTurn) {
  RuvoPlayer* current = getCurPlayer();
  if (!current) return;
  using S = RuvoPlayer::PlayerState;
  if (current->mPlayingState == S::CanEndGame || current->mustDiscardCount > 0) {
    onTurnOver(false, true);
  } else if (current->mPlayingState == S::Begin ||
             (!localTurn && current->mPlayingState == S::CardTakenFromDeck)) {
    if (localTurn || mIsTimeout) setCurTurn(current->mID);
  }
}

void GameScene::onMasterClientSwitched() {
  if (!mRoomMgr) return;
  GameConsts::NUM_OF_PLAYERS = mRoomMgr->maxPlayers();
  if (!mRoomMgr->amIMaster()) return;
  RuvoPlayer* local = seat(YOU);
  using S = RuvoPlayer::PlayerState;
  if (mIsDeckRecvd) {
    if (mIsRejoining) {
      hideRejoinNotification();
      if (mLastPlayerID != mCurrentPlayerID) {
        if (local) local->mIsActive = true;
        return;
      }
      onTurnOver(false, true);
      return;
    }
    if (local && local->mPlayingState == S::DealingCards) {
      // A deal still running here starts the game when it ends (onBeginGame, on the host now); one that
      // ended while the old host still held the role waited for that host's start, given here.
      Invoke("newHostStartsGame", 2.0, [this] {
        RuvoPlayer* l = seat(YOU);
        if (!l || l->mPlayingState != RuvoPlayer::PlayerState::DealingCards) return;
        if (mDiscardPileCards.empty() || IsInvoking("onBeginGame")) return;
        l->mIsActive = true;
        onPlayOnlineGame();
      });
      return;  // the game just dealt has no ended turn to name a successor for
    }
    if (mLastPlayerID == mCurrentPlayerID && mCurPlayerIndex != -1)
      onTurnOver(false, true);
    else if (mRoomMgr->endedTurnAwaitingSuccessor() == mCurrentPlayerID && mCurPlayerIndex != -1)
      mNameSuccessorAtTurnEnd = true;  // the move is still being applied here
    return;
  }
  const bool showingResult = local && local->mPlayingState == S::ShowingResult;
  if (!showingResult && static_cast<int>(mRoomMgr->players().size()) >= mRoomMgr->maxPlayers()) {
    // A full room takes no join (the service counts the members keeping their place), so nothing can
    // race this seating.
    initPlayers(false);
    mRoomMgr->closeRoom();
  } else if (showingResult && mNewGameTimer <= 0) {
    Invoke("letMasterShareDeck", 1.0, [this] { letMasterShareDeck(); });
  }
}

// --- The private room's code ---

void GameScene::showRoomCodeDlg() {
  hideRejoinNotification();
  if (!mHud) return;
  const std::string code = GameConsts::PVT_ROOM_CODE;
  mHud->showDialog(
      Game::GetLocTxt(LKeys::SHARE), Game::GetLocTxt(LKeys::SHAREROOMCODE) + "\n<size=50>" + code,
      Game::GetLocTxt(LKeys::SHARE), Game::GetLocTxt(LKeys::JOIN),
      [self = HandleAs<GameScene>(), code](bool share) {
        if (!self) return;
        if (share) return self->onShareRoomCodeDlg();
        if (!self->mIsDeckRecvd)
          self->showProgressNotification(Game::GetLocTxt(LKeys::WAITINGFORFRND2) + "\n<size=30>" +
                                         Game::GetLocTxt(LKeys::ROOMCODE) + ": " + code);
      });
}

void GameScene::onShareRoomCodeDlg() {
  const std::string code = GameConsts::PVT_ROOM_CODE;
  const std::string gameTitle = mHud ? mHud->gameTitle() : "Ruvo";
  const std::string title = Game::GetLocTxt(LKeys::SHARESUB) + " " + gameTitle;
  const std::string message =
      Game::GetLocTxt(LKeys::HEY) + "\n\n" + Game::GetLocTxt(LKeys::SHAREBODY1) + " " + gameTitle + " " +
      Game::GetLocTxt(Game::currentSkinIndex() == 3 ? LKeys::SHAREBODY123 : LKeys::SHAREBODY122) + "\n\n" +
      PlayerPreference::shareUrlAvailablePlatformsMessage() + "\n\n" + Game::GetLocTxt(LKeys::SHAREBODY4) +
      " \"" + code + "\"\n\n\n" + Game::GetLocTxt(LKeys::SHAREBODY5);
  if (mHud) mHud->share(message, title, title);
  showProgressNotification(Game::GetLocTxt(LKeys::WAITINGFORFRND2) + "\n<size=22>" +
                           Game::GetLocTxt(LKeys::ROOMCODE) + ": " + code);
}

// --- The rejoin panel and leaving ---

void GameScene::showRejoinNotification(const std::string& message) {
  if (mHud) mHud->showRejoinPanel(message);
  if (RuvoPlayer* local = seat(YOU)) local->mIsActive = false;
  if (mRoomMgr) mRoomMgr->setRejoining(true);
  mIsRejoining = true;
}

// Moves that came while the table waited were set aside (it takes none while rejoining), so it catches up
// with the host's running table; a host that waited hands its role to another member first, whose table
// is whole.
void GameScene::onNetworkRestored() {
  if (!mRoomMgr || !mIsRejoining) return;
  RuvoPlayer* local = seat(YOU);
  if (mPlayers.empty() || !mIsDeckRecvd || !local || mRoomMgr->isAllOthersAreAI()) {
    hideRejoinNotification();
    if (local) local->mIsActive = true;
    return;
  }
  if (mRoomMgr->amIMaster()) mRoomMgr->forceSwitchMaster();
  Invoke("catchUpAfterNetwork", 2.0, [this] { requestRunningTable(true); });
}

void GameScene::hideRejoinNotification() {
  if (mHud) mHud->hideRejoinPanel();
  mIsRejoining = false;
}

void GameScene::hideOtherPlayers() {
  for (auto& p : mPlayers)
    if (p->mSeatID != YOU) p->hide();
}

void GameScene::clearForNewRoom() {
  resetForNewGame();
  hideOtherPlayers();
  hideRejoinNotification();
  mIsRejoining = false;
  mIsNewGameOnNewRoom = false;
  // The next room seats the table afresh, as a table that has just opened: nobody sits until that room's
  // host names the seats. With the old seats kept, the table took the new room's messages before it was
  // seated there, never started a full room at once and took every joiner for a rejoiner.
  CancelInvoke("invokeInitPlayers");
  mPlayers.clear();
  mTimers.clear();
  mGameStarted = false;
}

}  // namespace ruvo
