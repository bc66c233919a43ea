// One turn: its start, the local player's choices, a played card's effect, the end of the turn and who
// plays next.
#include "cards/game.h"
#include "cards/kelo.h"
#include "common/sound_manager.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"

namespace ruvo {

// Searches from the newest card backwards and skips entries whose card object no longer exists, so
// the result is the newest card still alive. It is null when the pile holds none, and callers must
// allow for that.
Card* GameScene::getTopCardInCenterPile() const {
  for (auto it = mDiscardPileCards.rbegin(); it != mDiscardPileCards.rend(); ++it)
    if (*it) return it->Get();
  return nullptr;
}

RuvoPlayer* GameScene::getCurPlayer() {
  return seat(mCurPlayerIndex);
}

RuvoPlayer* GameScene::getPlayer(int playerId) {
  for (auto& p : mPlayers)
    if (p->mID == playerId) return p.get();
  return nullptr;
}

// An empty id matches nobody; otherwise the first seat without a backend id would be returned for
// it.
RuvoPlayer* GameScene::getPlayerByBackendId(const std::string& backendId) {
  for (auto& p : mPlayers)
    if (!backendId.empty() && p->mBackendId == backendId) return p.get();
  return nullptr;
}

// Stuck means three things at once: a hand above kMaxDrawHand, no draw taken yet this turn, and no
// card that fits. The limit is the one onDeckTap applies to the local player, so the two tests
// must change together, or the player may be left with neither a draw nor a pass.
bool GameScene::isLocalPlayerStuck() const {
  RuvoPlayer* local = seat(YOU);
  return local && local->cardCount() > kMaxDrawHand && !local->mIsTakenFromDeck &&
         !KELO::getDropCard(local->mCards, getTopCardInCenterPile(), mRunningColor);
}

// The order matters. setPlayerTurn reads curTurn, and it asks whether the seat is a computer's, so
// updatePlayerStatus runs first: a seat whose player has just left is then played by the computer
// in this very turn.
void GameScene::setCurTurn(int playerID) {
  curTurn = playerID;
  mNameSuccessorAtTurnEnd = false;
  if (mRoomMgr) mIsPlayingWithAi = mRoomMgr->isAllOthersAreAI();
  updatePlayerStatus();
  setPlayerTurn();
}

void GameScene::updatePlayerStatus() {
  // Online: a human seat whose player is no longer in the room is played by the computer from now on,
  // as every other client does when it learns of the departure.
  if (!isOnlineGame() || !mRoomMgr) return;
  for (auto& p : mPlayers) {
    // The local seat, seats already played by the computer and seats with a negative mRoomPlayer
    // are left alone. The change goes one way here: nothing in this loop hands a seat back to a
    // human.
    if (p->mSeatID == YOU || p->mIsAI || p->mRoomPlayer < 0) continue;
    if (!mRoomMgr->isPlayerExists(p->mRoomPlayer)) {
      p->mIsAI = true;
      p->mConnected = false;
      p->mIsActive = false;
    }
  }
}

void GameScene::setPlayerTurn() {
  mIsTimeout = false;
  timeSinceTurn = GetEngine().Wall().Now();
  mGameStarted = true;
  mCurrentPlayerID = curTurn;
  // While this differs from mCurrentPlayerID the turn is running; onTurnOver makes the two equal.
  // The early shout and the host's late answer to a lone request both rely on that comparison.
  mLastPlayerID = -1;
  setShown(mRuvoBtn, false);
  setShown(mEndTurnBtn, false);
  RuvoPlayer* player = getPlayer(curTurn);
  if (!player) return;
  // Has to be set before the calls below: the indicator, the timer and the shout handling all take
  // the running seat from it.
  mCurPlayerIndex = player->mSeatID;
  setPlayStateForAll(RuvoPlayer::PlayerState::Begin);
  player->resetForNewTurn();
  player->mPlayingState = RuvoPlayer::PlayerState::Begin;
  enableTurnIndicator();
  // Adds a penalty point when the hand is in the shout state, and applies a shout that arrived
  // before this copy reached the turn. A point not taken back by a shout costs cards when the turn
  // ends.
  updateRuvoState(*player);
  hideProgressNotification();
  startTimer(mCurPlayerIndex);
  updatePlayersCardCount();
  checkForDeckEmpty();
  ++stats.turns;
  if (mCurPlayerIndex == YOU) {
    player->clearSelection();
    mIsLocalPlayerPlayed = false;
    // The epoch is captured by value and compared when the delayed call runs. If mGameEpoch has
    // changed meanwhile, the call belongs to an earlier game and must not open input in the
    // present one.
    const uint64_t epoch = mGameEpoch;
    Invoke("inVokeCanPlay", 0.5, [this, epoch] {
      if (epoch == mGameEpoch) inVokeCanPlay();
    });
    enableDeckGlow();
    // A local player who may not draw and has nothing to play would have no action left: the pass
    // button is offered at once instead.
    if (isLocalPlayerStuck()) setShown(mEndTurnBtn, true);
  } else {
    setShown(mDeckGlow, false);
    mCanPlay = false;
    if (player->mIsAI) playAi(mCurPlayerIndex, PlaySteps::MakeMatch);
  }
  onTurnStarted.Raise(mCurPlayerIndex);
}

void GameScene::inVokeCanPlay() {
  // The delayed call may arrive after the turn has timed out; input then stays closed.
  if (!mIsTimeout) mCanPlay = true;
}

void GameScene::enableDeckGlow() {
  RuvoPlayer* local = seat(YOU);
  // The deck glows only when no card in the local hand fits, as a hint to draw. Without a local
  // player it is hidden.
  setShown(mDeckGlow, local && !KELO::getDropCard(local->mCards, getTopCardInCenterPile(), mRunningColor));
}

void GameScene::enableTurnIndicator() {
  for (int i = 0; i < static_cast<int>(mTurnIndicators.size()); ++i)
    setShown(mTurnIndicators[i], i == mCurPlayerIndex);
}

// An index that matches no seat hides every indicator; the end of a turn passes -1 for this.
void GameScene::enableTurnIndicator(int index) {
  for (int i = 0; i < static_cast<int>(mTurnIndicators.size()); ++i)
    setShown(mTurnIndicators[i], i == index);
}

void GameScene::updatePlayersCardCount() {
  for (auto& p : mPlayers)
    p->updateCardCount();
}

// Starting one seat's timer stops the others, so at most one of them is left running. Offline
// turns start no timer.
void GameScene::startTimer(int playerIndex) {
  if (!isOnlineGame()) return;
  for (int i = 0; i < static_cast<int>(mTimers.size()); ++i) {
    if (!mTimers[i]) continue;
    if (i == playerIndex)
      mTimers[i]->startTimer();
    else
      mTimers[i]->stopTimer();
  }
}

void GameScene::stopAllTimers() {
  for (auto& t : mTimers)
    if (t) t->stopTimer();
}

// A coloured card is checked and played at once. A wild is only selected here and stays in the
// hand until onColorSelected supplies its colour, so it needs no match with the top card.
void GameScene::onCardTap(Card* card) {
  RuvoPlayer* local = seat(YOU);
  if (!card || !local || mCurPlayerIndex != YOU || !mCanPlay || mIsRejoining ||
      card->mSource != CardSource::Player)
    return;
  if (!card->isAnyWild()) {
    if (!KELO::canPlay(*card, getTopCardInCenterPile(), mRunningColor)) {
      toast(Game::GetLocTxt(LKeys::MISMATCH));
      return;
    }
    // Closed before the card moves, so a second tap during the flight cannot play another card.
    mCanPlay = false;
    mIsLocalPlayerPlayed = true;
    local->mTimeoutCount = 0;
    // The colour follows the card even when it matched by something else: a red card laid on a
    // blue one of the same number makes red the running colour.
    mRunningColor = card->mColor;
    local->selectCard(card);
    const std::string code = card->mCardStr;
    const bool number = card->isNormalCard();
    onPlayerTapsDiscardSlot(mCenterPileSlots.empty() ? nullptr : mCenterPileSlots[0].Get(), YOU);
    setShown(mEndTurnBtn, false);
    setShown(mRuvoBtn, false);
    // Only number cards are announced at the tap. An action card is announced by
    // onPlayerCardAddedToCenterPile once it has landed, so the two conditions must stay opposites
    // or a card is sent twice or not at all.
    if (isOnlineGame() && mRoomMgr && number)
      mRoomMgr->onDiscardSlotTap(local->mID, "slot1", code, toInt(mRunningColor));
    setSelectedColor();
    return;
  }
  if (mIsLocalPlayerPlayed) return;
  local->selectCard(card);
  setShown(mColorSelector, true);
  setShown(mEndTurnBtn, false);
  // Blocks other cards, the deck and the slot while the colour is being chosen.
  mCanPlay = false;
  setShown(mDeckGlow, false);
  setShown(mRuvoBtn, false);
}

void GameScene::onColorSelected(int colorVal) {
  RuvoPlayer* local = seat(YOU);
  // Only a wild the local player chose this turn can take a colour.
  if (!local || mCurPlayerIndex != YOU || mIsLocalPlayerPlayed || !isShown(mColorSelector)) return;
  if (colorVal < 0 || colorVal > 3) return;
  // Set before the discard, because the landing step later sends mRunningColor along with the
  // wild.
  mRunningColor = static_cast<CardColor>(colorVal);
  mIsLocalPlayerPlayed = true;
  onPlayerTapsDiscardSlot(mCenterPileSlots.empty() ? nullptr : mCenterPileSlots[0].Get(), YOU);
  setSelectedColor();
  setShown(mColorSelector, false);
  if (isOnlineGame() && mRoomMgr) mRoomMgr->onColorChanged(colorVal);
}

void GameScene::onDiscardSlotTap(engine::GameObject* slot) {
  if (mCanPlay) onPlayerTapsDiscardSlot(slot, YOU);
}

// The first checks concern the local player's input; the later ones hold for every seat: it must
// be its turn, with no earlier draw and no discard owed. So a seat draws at most once per turn.
void GameScene::onDeckTap(int index) {
  if (index == YOU) {
    if (!mCanPlay || mIsRejoining) return;
    RuvoPlayer* local = seat(YOU);
    if (local && local->cardCount() > kMaxDrawHand) {
      toast(Game::GetLocTxt(LKeys::TIMETOMATCH));
      return;
    }
  }
  RuvoPlayer* player = seat(index);
  if (!player || index != mCurPlayerIndex || player->mIsTakenFromDeck || player->mustDiscardCount != 0)
    return;
  player->mPlayingState = RuvoPlayer::PlayerState::CardTakenFromDeck;
  setShown(mDeckGlow, false);
  // Marked before the card is dealt, so a second tap is refused while the first card is still in
  // flight. The raised discard count also records the draw: if it is still above zero at the
  // turn's end, the player passed.
  player->mIsTakenFromDeck = true;
  player->setMustDiscardCount(player->mustDiscardCount + 1);
  const uint64_t epoch = mGameEpoch;
  dealFromDeck(index, 1, 1, index == YOU, [this, epoch, index] {
    if (epoch != mGameEpoch) return;
    onSingleCardDealComplete();
    if (index != YOU)
      if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::CardDeal);
  });
  // Input stays closed until onSingleCardDealComplete opens it again, 0.7 seconds after the card
  // has landed.
  if (mCurPlayerIndex == YOU) mCanPlay = false;
  if (index == YOU && isOnlineGame() && mRoomMgr) mRoomMgr->onDeckTapByPlayer(player->mID);
}

void GameScene::onSingleCardDealComplete() {
  RuvoPlayer* player = getCurPlayer();
  if (!player) return;
  // The drawn card may bring the hand into the shout state or out of it, so the state is judged
  // again here.
  updateRuvoState(*player);
  // Every seat's count follows the drawn card at once, the local one too (it showed the old count until
  // the turn ended).
  player->updateCardCount();
  if (mCurPlayerIndex == YOU) {
    if (mCardManager) mCardManager->sortAndSwapCardPositions(true);
    if (!mIsTimeout) {
      const uint64_t epoch = mGameEpoch;
      Invoke("inVokeCanPlay", 0.7, [this, epoch] {
        if (epoch == mGameEpoch) inVokeCanPlay();
      });
      setShown(mEndTurnBtn, true);
    }
  } else if (player->mIsAI) {
    // The computer looks for a match a second time, now with the drawn card in its hand.
    playAi(mCurPlayerIndex, PlaySteps::MakeMatch);
  }
}

void GameScene::onPass() {
  RuvoPlayer* local = seat(YOU);
  if (mIsLocalPlayerPlayed || !local || mCurPlayerIndex != YOU) return;
  mIsLocalPlayerPlayed = true;
  local->mTimeoutCount = 0;
  // A pass without a draw (the stuck hand) must not apply the action card on top a second time.
  if (!local->mIsTakenFromDeck) local->setMustDiscardCount(1);
  onEndTurnTap(YOU, true);
}

// Ends a turn without a discard. Offline the turn is closed directly; online a human seat's end
// goes through the room manager together with its penalty; a computer seat's penalty is dealt
// right here, as no client of its own would do it.
void GameScene::onEndTurnTap(int playerindex, bool isManualClick) {
  RuvoPlayer* player = seat(playerindex);
  if (!player) return;
  setShown(mEndTurnBtn, false);
  setShown(mRuvoBtn, false);
  mCanPlay = false;
  player->clearSelection();
  stopAllTimers();
  enableTurnIndicator(-1);
  player->mPlayingState = RuvoPlayer::PlayerState::PassedTurn;
  const int penalty = player->mRuvoPenalty;
  if (!isOnlineGame() || !mRoomMgr) {
    onplayerTapsEndTurn(player->mID, penalty);
    return;
  }
  if (playerindex == YOU && isManualClick) mRoomMgr->onPassByPlayer(player->mID);
  if (!player->mIsAI) {
    mRoomMgr->onEndTurnTap(player->mID, penalty);
    return;
  }
  if (penalty <= 0) return onTurnOver(true, false);
  const uint64_t epoch = mGameEpoch;
  const std::string name = player->mName;
  // The turn is handed over inside the callback, so the successor does not start before the
  // penalty cards have been dealt.
  dealFromDeck(playerindex, 1, 2, playerindex == YOU, [this, epoch, name] {
    if (epoch != mGameEpoch) return;
    onRuvoPenaltyCardsDealt(2, name);
    onTurnOver(true, false);
  });
}

// Needs exactly one selected card, otherwise nothing happens. Hand and pile change at once, while
// the card's effect waits for its landing, so in between the pile already shows a top card that
// has not acted yet.
void GameScene::onPlayerTapsDiscardSlot(engine::GameObject* slot, int playerIdex) {
  RuvoPlayer* player = seat(playerIdex);
  if (!player || !slot) return;
  auto cards = player->getSelectedCards();
  if (cards.size() != 1) return;
  CardRef card = cards.front();
  mDiscardPileCards.push_back(card);
  player->removeCard(card.Get());
  setShown(mDeckGlow, false);
  player->setMustDiscardCount(player->mustDiscardCount - 1);
  player->mPlayingState = RuvoPlayer::PlayerState::CardDiscardedToCP;
  // onCardTap accepts only cards whose source is Player, so this keeps a card on the pile from
  // being tapped as if it were still in the hand.
  card->mSource = CardSource::None;
  card->mIsSelected = false;
  if (mCardManager)
    mCardManager->moveCardsToPile(playerIdex, {card}, *slot, GameConsts::CallbackType::AddToCenterPile, 0, 0);
  setSelectedColor();
  if (playerIdex == YOU && mCardManager) mCardManager->sortAndSwapCardPositions(true);
  updatePlayersCardCount();
}

void GameScene::onPlayerCardAddedToCenterPile(int playerIndex) {
  RuvoPlayer* player = seat(playerIndex);
  Card* top = getTopCardInCenterPile();
  if (!player || !top) return;
  player->mPlayingState = RuvoPlayer::PlayerState::CardDiscardedToCP;
  if (player->mustDiscardCount == 0 || player->isHandEmpty())
    player->mPlayingState = RuvoPlayer::PlayerState::CanEndGame;
  // Taken before a Reverse can turn the direction. Only the plus cards use it, as the seat that
  // receives their cards.
  const int next = getNextPlayerIndex(mCurPlayerIndex, false);
  if (playerIndex == YOU && isOnlineGame() && mRoomMgr && !top->isNormalCard())
    mRoomMgr->onDiscardSlotTap(player->mID, "slot1", top->mCardStr, toInt(mRunningColor));

  const uint64_t epoch = mGameEpoch;
  // The turn ends in the deal's callback. The plus cases therefore return from the switch instead
  // of breaking; falling through to the call at the bottom would end the turn twice.
  auto dealPlus = [this, epoch, next, playerIndex](int count, CardType type, int action) {
    dealFromDeck(next, 1, count, next == YOU, [this, epoch, next, playerIndex, type, action] {
      if (epoch != mGameEpoch) return;
      showActionAnim(type);
      if (RuvoPlayer* target = seat(next)) target->showActionAnim(static_cast<CardType>(action));
      updatePlayersCardCount();
      if (next == YOU && mCardManager) mCardManager->sortAndSwapCardPositions(true);
      finishTurnAfterEffect(playerIndex);
    });
  };
  switch (top->mType) {
    case CardType::WildPlus4:
      return dealPlus(4, CardType::WildPlus4, toInt(CardType::WildPlus4));
    case CardType::Plus2:
      return dealPlus(2, CardType::Plus2, toInt(CardType::Plus2));
    case CardType::Reverse:
      showActionAnim(CardType::Reverse);
      reverseGameDirection();
      break;
    case CardType::Skip:
      showActionAnim(CardType::Skip);
      // This only shows the animation on the skipped seat. The skip itself happens when the
      // successor is chosen, in isSkiNextPlayerTurn.
      if (RuvoPlayer* skipped = seat(getNextPlayerIndexEx(mCurPlayerIndex)))
        skipped->showActionAnim(CardType::Skip);
      break;
    case CardType::Wild:
      showActionAnim(CardType::Wild);
      break;
    default:
      break;
  }
  finishTurnAfterEffect(playerIndex);
}

void GameScene::finishTurnAfterEffect(int playerIndex) {
  RuvoPlayer* player = seat(playerIndex);
  if (!player) return;
  if (player->mIsAI) return playAi(playerIndex, PlaySteps::EndTurn);
  onPostEndTurn(playerIndex, false);
  onplayerTapsEndTurn(player->mID, player->mRuvoPenalty);
}

void GameScene::onPostEndTurn(int playerindex, bool /*isManualClick*/) {
  setShown(mEndTurnBtn, false);
  setShown(mRuvoBtn, false);
  mCanPlay = false;
  if (RuvoPlayer* p = seat(playerindex)) p->clearSelection();
  stopAllTimers();
  enableTurnIndicator(-1);
}

// Refused unless the player holds the running seat, so a late or repeated end of turn cannot close
// someone else's turn.
void GameScene::onplayerTapsEndTurn(int playerId, int ruvoPenalty) {
  RuvoPlayer* player = getPlayer(playerId);
  if (!player || player->mSeatID != mCurPlayerIndex) {
    if (isOnlineGame()) refuseMove("endTurnTap of player " + std::to_string(playerId) + " out of its turn");
    return;
  }
  // Any positive penalty costs two cards; its size does not multiply them.
  if (ruvoPenalty > 0) {
    ++stats.penalties;
    dealFromDeck(player->mSeatID, 1, 2, player->mSeatID == YOU, nullptr);
    onRuvoPenaltyCardsDealt(2, player->mSeatID == YOU ? Game::GetLocTxt(LKeys::YOU2) : player->mName);
  }
  onTurnOver(true, false);
}

void GameScene::onTurnOver(bool isShowRes, bool forceSwitch) {
  RuvoPlayer* current = getCurPlayer();
  mLastPlayerID = current ? current->mID : mCurrentPlayerID;
  // A shout kept for later counts for the running turn only and must not reach the next one.
  mEarlyShouter = mEarlyShoutFor = -1;
  // Tested before a successor is looked for, so a finished round never starts another turn.
  if (isRoundEnded()) {
    mIsReset = false;
    mRoundEnd = true;
    stopAllTimers();
    enableTurnIndicator(-1);
    if (isShowRes) {
      const uint64_t epoch = mGameEpoch;
      Invoke("showResultScreen", 0.5, [this, epoch] {
        if (epoch == mGameEpoch) showResultScreen();
      });
    } else {
      resetForNewGame();
    }
    return;
  }
  mIsRuvoShouted = false;
  if (!current) return;
  if (!isOnlineGame() || !mRoomMgr) {
    setNextPlayerTurn(current->mID, current->mustDiscardCount > 0);
    return;
  }
  stopAllTimers();
  enableTurnIndicator(-1);
  // Must precede the choice below: a seat whose player has left becomes a computer seat here, and
  // the host then speaks for it.
  updatePlayerStatus();
  const int localId = mPlayers.empty() ? 0 : mPlayers[0]->mID;
  // A seat whose client is gone (its departure known before this turn ended here) announces nothing:
  // the host names the successor, unless the seat's own "turnOver" came before it went.
  const bool ownerGone = current->mSeatID != YOU && !current->mIsAI && !current->mConnected &&
                         mRoomMgr->endedTurnAwaitingSuccessor() != current->mID;
  // The local player announces its own end. For other seats only the host speaks, and only when
  // the seat is a computer's, its client is gone or a switch is forced; otherwise this client
  // waits for the owner's message.
  if (current->mSeatID == YOU && mRoomMgr->canReceiveRPC())
    mRoomMgr->onTurnOver(current->mID, localId, false);
  else if (mRoomMgr->amIMaster() && (forceSwitch || current->mIsAI || mNameSuccessorAtTurnEnd || ownerGone))
    mRoomMgr->onTurnOver(current->mID, localId, forceSwitch || mNameSuccessorAtTurnEnd || ownerGone);
  mNameSuccessorAtTurnEnd = false;
}

RuvoPlayer* GameScene::getNextPlayerToPlay(int curPlayerId, bool isForceSetNext) {
  const bool skip = isSkiNextPlayerTurn() && !isForceSetNext;
  return seat(getNextPlayerIndex(seatOfId(curPlayerId), skip));
}

// Online only the host names the next player; the other clients do nothing here.
void GameScene::setNextPlayerTurn(int curPlayerId, bool isForceSetNext) {
  RuvoPlayer* next = getNextPlayerToPlay(curPlayerId, isForceSetNext);
  if (!next) return;
  if (isOnlineGame() && mRoomMgr) {
    if (mRoomMgr->amIMaster()) mRoomMgr->onSetTurn(next->mID);
    return;
  }
  setCurTurn(next->mID);
}

// An action card on top acts only for the player who has just laid it. Example with four seats,
// clockwise: seat 1 lays a Skip with a count of 0, so seat 3 follows. Seat 3 draws and passes with
// a count of 1, so the same Skip is ignored and seat 0 is next. With two players a Reverse also
// skips.
bool GameScene::isSkiNextPlayerTurn() const {
  Card* top = getTopCardInCenterPile();
  RuvoPlayer* current = seat(mCurPlayerIndex);
  if (!top || !current) return false;
  const bool acts = top->isPlus2Card() || top->isWild4Card() || top->isSkipCard() ||
                    (top->isReverseCard() && GameConsts::NUM_OF_PLAYERS == 2);
  return acts && current->mustDiscardCount == 0;
}

int GameScene::getNextPlayerIndex(int cur, bool isSkipNextTurn) const {
  int next = getNextPlayerIndexEx(cur);
  if (isSkipNextTurn) next = getNextPlayerIndexEx(next);
  return next;
}

int GameScene::getNextPlayerIndexEx(int cur) const {
  const int n =
      std::max(1, static_cast<int>(mPlayers.empty() ? GameConsts::NUM_OF_PLAYERS : mPlayers.size()));
  // Adding n keeps the result from going negative: with four seats, seat 0 going anticlockwise
  // gives (0 - 1 + 4) % 4 = 3, and seat 3 going clockwise gives 0.
  return mGameDirection == GameDirection::Clockwise ? (cur + 1) % n : (cur - 1 + n) % n;
}

void GameScene::reverseGameDirection() {
  const GameDirection next =
      mGameDirection == GameDirection::Clockwise ? GameDirection::AntiClockwise : GameDirection::Clockwise;
  const int skin = Game::currentSkinIndex();
  if (skin != 10 && skin != 11) {
    setShown(mTurnClockwise, next == GameDirection::Clockwise);
    setShown(mTurnAntiClockwise, next == GameDirection::AntiClockwise);
    setGameDirection(next);
    return;
  }
  setGameDirection(next);  // keeps both indicators hidden at rest on these skins
  ObjectRef indicator = next == GameDirection::Clockwise ? mTurnClockwise : mTurnAntiClockwise;
  setShown(indicator, true);
  if (auto* o = indicator.Get())
    engine::tween::RotateZ(*o, next == GameDirection::Clockwise ? -180.0f : 180.0f, 0.5f)
        .OnComplete([indicator] {
          // The object is looked up again because it may have been destroyed during the half
          // second of rotation. Its angle is set back to zero so the next reversal starts from
          // rest.
          if (auto* io = indicator.Get()) {
            io->SetActive(false);
            io->GetTransform().SetLocalEulerAngles({0, 0, 0});
          }
        });
}

void GameScene::showActionAnim(CardType cardType) {
  if (auto* clip = componentOf<AnimationClip>(mActionAnim)) clip->restart("card_common_particle");
  auto* sound = SoundManager::instance();
  if (!sound) return;
  auto* wildRev = componentOf<AnimationClip>(mWildRevAnim);
  switch (cardType) {
    case CardType::Skip:
      sound->PlayOneShot(AudioClips::PickColor);
      break;
    case CardType::Plus2:
      sound->PlayOneShot(AudioClips::TwoPlus);
      break;
    case CardType::Reverse:
      sound->PlayOneShot(AudioClips::Reverse);
      if (wildRev) wildRev->restart("reverse");
      break;
    case CardType::Wild:
    case CardType::WildPlus4:
      sound->PlayOneShot(AudioClips::ColorChange);
      if (wildRev) wildRev->restart("plus_wild");
      break;
    default:
      break;
  }
}

}  // namespace ruvo
