// The running table as a record (the host's answer to a client that missed moves), applying such a
// record, and the hash by which the clients of a table check that their copies agree.
#include <algorithm>
#include <cstdio>

#include "cards/game.h"
#include "cards/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "table/game_scene.h"

namespace ruvo {

KeloData GameScene::getKeloData() {
  KeloData data;
  std::vector<std::string> pile;
  for (const auto& c : mDiscardPileCards)
    if (c) pile.push_back(c->mCardStr);
  if (pile.size() > 2)
    data.centerPileCards.assign(pile.end() - 2, pile.end());
  else
    data.centerPileCards = pile;
  data.pileCards = pile;
  if (RuvoPlayer* current = getCurPlayer())
    if (RuvoPlayer* next = getNextPlayerToPlay(current->mID, current->mustDiscardCount > 0))
      data.currentPlayerID = next->mID;
  data.remainingTurnTime = Timer::getRemainingTime();
  if (Deck* d = deck()) {
    data.deckPtr = d->mDeckTopPtr;
    data.deck = d->mDeck;
  }
  data.gameDirection = static_cast<int>(mGameDirection);
  data.centerPileColor = toInt(mRunningColor);
  data.gameRound = mCurrentRound;
  data.testCounter = testCounter;
  data.time = static_cast<float>(GetEngine().Time().timeSinceLevelLoad);
  data.gameDealt = mIsDeckRecvd;
  return data;
}

std::vector<std::string> GameScene::getKeloPlayersData() const {
  std::vector<std::string> out;
  for (const auto& p : mPlayers)
    out.push_back(nlohmann::json(p->getSerializableData()).dump());
  return out;
}

void GameScene::onReceieveCurrentGameData(const std::string& gameData,
                                          const std::vector<std::string>& playerData, bool allAis) {
  // 1. The seat records; a record that does not parse makes the whole answer unusable.
  std::vector<KeloPlayer> records;
  for (const auto& text : playerData) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      engine::log::Warn("running table with an unreadable seat record ignored");
      return requestRunningTable(true);
    }
    records.push_back(j.get<KeloPlayer>());
  }
  auto dj = nlohmann::json::parse(gameData, nullptr, false);
  if (dj.is_discarded() || !dj.is_object()) {
    engine::log::Warn("unreadable running table ignored");
    return requestRunningTable(true);
  }
  const KeloData data = dj.get<KeloData>();
  if (data.deckPtr < 0 || data.deckPtr > static_cast<int>(data.deck.size()) ||
      !std::all_of(data.deck.begin(), data.deck.end(),
                   [](const std::string& c) { return isValidCardCode(c); })) {
    engine::log::Warn("running table with a broken deck ignored");
    return requestRunningTable(true);
  }
  if (!data.gameDealt) return catchUpBetweenGames(records, data);

  // 2. A table that has not been seated or dealt seats itself from the records.
  if (mPlayers.empty() || !mIsDeckRecvd) {
    mPlayers.clear();
    initPlayers(true);
    initKeloPlayerList(records);
    if (mCardManager) mCardManager->mPlayers = mPlayers;
    createDeck();
    mIsDeckRecvd = true;
  }
  // 3. The deck.
  if (Deck* d = deck()) {
    d->setDeck(data.deck);
    d->mDeckTopPtr = data.deckPtr;
  }
  mIsDeckRecvd = true;
  testCounter = data.testCounter;
  mCurrentRound = std::max(mCurrentRound, data.gameRound);
  // 4. Hands, by id.
  for (auto& p : mPlayers) {
    for (auto record : records) {
      if (record.id != p->mID) continue;
      record.seatId = p->mSeatID;
      if (mCardManager) mCardManager->updatePlayersWithCards(record);
    }
  }
  // 5. Whose turn.
  if (data.currentPlayerID != -1) {
    const int s = seatOfId(data.currentPlayerID);
    if (s != -1) mCurPlayerIndex = s;
  }
  // 6. The pile: the whole pile when the record carries it, else its top cards.
  for (auto& c : mDiscardPileCards)
    if (c) engine::Destroy(&c->GetGameObject());
  mDiscardPileCards.clear();
  if (mCardManager && !mCenterPileSlots.empty() && mCenterPileSlots[0])
    mCardManager->updateCenterPileWithCards(data.pileCards.empty() ? data.centerPileCards : data.pileCards,
                                            *mCenterPileSlots[0].Get());
  enableCenterPile();
  // 7. Caught up.
  if (mRoomMgr) mRoomMgr->resetForNewTurn();
  hideProgressNotification();
  mIsRejoining = false;
  mIsGameDataRequested = false;
  if (RuvoPlayer* local = seat(YOU)) {
    local->mIsActive = true;
    local->mIsAI = false;
  }
  if (mRoomMgr) mRoomMgr->clearRejoined();
  mLastRound = mCurrentRound;
  // 8. Direction and colour.
  setGameDirection(data.gameDirection == 1 ? GameDirection::AntiClockwise : GameDirection::Clockwise);
  mRunningColor = static_cast<CardColor>(std::clamp(data.centerPileColor, 0, 3));
  setSelectedColor();
  // 9. The return is announced.
  if (mRoomMgr && !mPlayers.empty()) mRoomMgr->onPlayerRejoined(localId());
  setShown(mEndTurnBtn, false);
  setShown(mRuvoBtn, false);
  if (mHud) mHud->hideLoadingScreen();
  hideRejoinNotification();
  // 10. Private rooms: every other member's profile.
  if (isPrivateTable() && mRoomMgr) {
    for (const auto& m : mRoomMgr->players()) {
      if (m.isLocal || !m.profile) continue;
      if (RuvoPlayer* p = getPlayer(m.actorNumber)) {
        applyProfile(*p, *m.profile);
        p->updateProfile(p->mName, p->mGuestProfID);
      }
    }
  }
  updatePlayersCardCount();
  // 11. The host that answered everybody names the player the record names.
  if (allAis && mRoomMgr && mRoomMgr->amIMaster() && data.currentPlayerID != -1)
    mRoomMgr->onSetTurn(data.currentPlayerID);
  // 12.
  enableChatButton();
}

// The host's table stood between two games. Applied as a running table, its record marked this table
// dealt with empty hands: the countdown stopped, the host's next deck was refused, and a client that then
// became the host never dealt. So the table takes the seats and the round only and stands where the
// host's does, at the result: its countdown runs on when one still runs here, else it is over. The host's
// next deck starts the next game; a client that becomes the host deals it (onMasterClientSwitched).
void GameScene::catchUpBetweenGames(const std::vector<KeloPlayer>& records, const KeloData& data) {
  if (mPlayers.empty()) {
    initPlayers(true);
    initKeloPlayerList(records);
    if (mCardManager) mCardManager->mPlayers = mPlayers;
  } else if (mIsDeckRecvd) {
    mIsReset = false;  // this table still played the game the host has finished
    resetForNewGame();
  }
  mCurrentRound = std::max(mCurrentRound, data.gameRound);
  mLastRound = mCurrentRound;
  if (!IsInvoking("startNewGameTimer")) {
    setPlayStateForAll(RuvoPlayer::PlayerState::ShowingResult);
    mNewGameTimer = 0;
  }
  mIsGameDataRequested = false;
  hideRejoinNotification();
  if (RuvoPlayer* local = seat(YOU)) {
    local->mIsActive = true;
    local->mIsAI = false;
  }
  if (!mRoomMgr) return;
  mRoomMgr->clearRejoined();
  if (!mPlayers.empty()) mRoomMgr->onPlayerRejoined(localId());
  enableChatButton();
}

void GameScene::requestRunningTable(bool markRejoining) {
  if (!mRoomMgr) return;
  if (markRejoining) mIsRejoining = true;
  // The room manager sends the request once until answered (it sets mIsGameDataRequested).
  if (!mIsGameDataRequested) mRoomMgr->getCurrentStateFromMaster(mRoomMgr->localActorNumber());
}

// Host: a lone request for the running table that no turn change has answered a few seconds on. A turn
// change answers at the boundary between two turns, where the record stands (it names the next player,
// whose "setTurn" follows). That change never comes when the running turn waits for the asker itself,
// who waits for the answer:
// - the asker's own turn with nothing of it played: the record stands at that turn's start, and the turn
//   starts again for everyone after it (the asker, catching up, could not have played it);
// - the asker's turn ended here (its last card came) while the asker, catching up, never announces the
//   end: answered, and the host names the successor.
// Any other running turn ends by itself (played, or timed out by the others for an asker), and its change
// answers. Before the first turn and at the result the record is answered as it stands.
void GameScene::answerLoneRequestLate() {
  if (!mRoomMgr || !mRoomMgr->amIMaster()) return;
  RuvoPlayer* current = getCurPlayer();
  if (!current || !mGameStarted || mRoundEnd || isRoundEnded()) return mRoomMgr->processGameDataRequests();
  const bool askersTurn = current->mSeatID != YOU && mRoomMgr->hasGameRequestFrom(current->mID);
  if (mLastPlayerID == mCurrentPlayerID) {
    mRoomMgr->processGameDataRequests();
    if (askersTurn && mRoomMgr->endedTurnAwaitingSuccessor() != current->mID) onTurnOver(false, true);
    return;
  }
  if (!askersTurn || current->mPlayingState != RuvoPlayer::PlayerState::Begin || current->mIsTakenFromDeck)
    return;
  mRoomMgr->processGameDataRequests();
  mRoomMgr->onSetTurn(current->mID);
}

// --- The hash ---

std::string GameScene::tableHashText(int turnPlayerId) const {
  std::string text;
  std::vector<const RuvoPlayer*> byId;
  for (const auto& p : mPlayers)
    byId.push_back(p.get());
  std::sort(byId.begin(), byId.end(),
            [](const RuvoPlayer* a, const RuvoPlayer* b) { return a->mID < b->mID; });
  for (const RuvoPlayer* p : byId) {
    auto hand = p->cardCodes();
    std::sort(hand.begin(), hand.end());
    text += "seat " + std::to_string(p->mID) + ":";
    for (const auto& c : hand)
      text += " " + c;
    text += "\n";
  }
  text += "pile:";
  for (const auto& c : mDiscardPileCards)
    if (c) text += " " + c->mCardStr;
  text += "\ndeck " + std::to_string(deck() ? deck()->mDeckTopPtr : 0) + ":";
  if (Deck* d = deck())
    for (const auto& c : d->mDeck)
      text += " " + c;
  text += "\ndirection " + std::to_string(static_cast<int>(mGameDirection)) + " colour " +
          std::to_string(toInt(mRunningColor)) + " turn " + std::to_string(turnPlayerId) + "\n";
  return text;
}

uint64_t GameScene::tableHash(int turnPlayerId) const {
  // FNV-1a, 64 bits.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : tableHashText(turnPlayerId)) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t GameScene::tableHash() const {
  const RuvoPlayer* current = seat(mCurPlayerIndex);
  return tableHash(current ? current->mID : -1);
}

std::string GameScene::hashHex(uint64_t hash) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

}  // namespace ruvo
