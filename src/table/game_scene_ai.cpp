// Computer turns as timed routines, and turn time-outs (online tables only).
#include "cards/ai_policy.h"
#include "cards/game.h"
#include "common/sound_manager.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"

namespace ruvo {

// The epoch is read when the step is requested, not when the routine first runs, so a reset in
// between already makes it stale.
void GameScene::playAi(int playerindex, PlaySteps step) {
  StartRoutine(playAiRoutine(playerindex, step, mGameEpoch));
}

// The HUD's pause screen holds computer seats only offline; in an online game mIsPaused alone
// decides.
bool GameScene::computerTurnsHeld() const {
  return mIsPaused || (!isOnlineGame() && mHud && mHud->pauseScreenShown());
}

// A changed epoch also ends the polling, so a return does not mean the game is still the same: the
// caller must compare epochs itself.
engine::Routine GameScene::computerWait(double seconds, uint64_t epoch) {
  if (seconds > 0) co_await engine::Wait{seconds};
  while (epoch == mGameEpoch && computerTurnsHeld())
    co_await engine::Wait{ai_policy::kPauseRecheck};
}

// Every wait is followed by a check of the game epoch: a routine started for an earlier game (the table
// was reset or dealt again meanwhile) ends without acting. Each wait also lasts as long as computer
// turns are held, so a pause stops the seat before its next step.
engine::Routine GameScene::playAiRoutine(int playerindex, PlaySteps step, uint64_t epoch) {
  co_await computerWait(0, epoch);
  if (epoch != mGameEpoch) co_return;
  co_await computerWait(ai_policy::kSeatDelay, epoch);
  if (epoch != mGameEpoch) co_return;
  RuvoPlayer* player = seat(playerindex);
  if (!player) co_return;
  // A seat not marked as computer is not refused: it waits one more frame and then takes the same
  // step.
  if (!player->mIsAI) {
    co_await engine::NextFrame{};
    if (epoch != mGameEpoch) co_return;
    player = seat(playerindex);
    if (!player) co_return;
  }
  switch (step) {
    case PlaySteps::EndTurn:
      // Set before the delay, so onTurnEndedAsAlone, which closes a turn in this state, can
      // already do so during the wait.
      player->mPlayingState = RuvoPlayer::PlayerState::CanEndGame;
      co_await computerWait(ai_policy::kEndTurnDelay, epoch);
      if (epoch != mGameEpoch) co_return;
      onEndTurnTap(mCurPlayerIndex, false);
      break;
    case PlaySteps::TakeCardFromDeck:
      co_await computerWait(ai_policy::kThinkDelay, epoch);
      if (epoch != mGameEpoch) co_return;
      onDeckTap(mCurPlayerIndex);
      if (RuvoPlayer* p = seat(playerindex)) p->mPlayingState = RuvoPlayer::PlayerState::CardTakenFromDeck;
      break;
    case PlaySteps::MakeMatch: {
      co_await computerWait(ai_policy::kThinkDelay, epoch);
      if (epoch != mGameEpoch) co_return;
      // Other code may reseat the table during the wait, so the earlier pointer is not reused.
      player = seat(playerindex);
      if (!player) co_return;
      CardRef card = ai_policy::chooseCard(*player, getTopCardInCenterPile(), mRunningColor);
      if (card) {
        player->selectCard(card.Get());
        // A plain card makes its own colour the running one before it reaches the pile; a wild
        // goes through onWildCardDropByAi first instead.
        if (card->isAnyWild())
          onWildCardDropByAi(playerindex);
        else
          mRunningColor = card->mColor;
        onPlayerTapsDiscardSlot(mCenterPileSlots.empty() ? nullptr : mCenterPileSlots[0].Get(), playerindex);
        player->mPlayingState = RuvoPlayer::PlayerState::MadeMatch;
      } else {
        if (player->mustDiscardCount > 0) player->showPass();
        onNoMatchForAi();
      }
      break;
    }
    default:
      break;
  }
}

// Starts a new routine for the current seat, so the follow-up step goes through the hold check and
// the seat delay again.
void GameScene::onNoMatchForAi() {
  RuvoPlayer* current = getCurPlayer();
  if (!current) return;
  playAi(mCurPlayerIndex, ai_policy::stepAfterNoMatch(*current));
}

void GameScene::onPlayTimeOut(int seatId) {
  RuvoPlayer* player = seat(seatId);
  if (!player || !isOnlineGame()) return;
  mIsTimeout = true;
  player->mTimeoutCount += 1;
  if (seatId == YOU) {
    setShown(mColorSelector, false);
    setShown(mEndTurnBtn, false);
    mCanPlay = false;
    // If the local player has already played, the time-out only takes the controls away and draws
    // nothing.
    if (!mIsLocalPlayerPlayed) onHandleLocalTimeout(YOU);
    return;
  }
  if (mIsPlayingWithAi && player->mIsAI) return;
  if (!mRoomMgr) return;
  // This client acts for a player whose own client cannot: gone from the room, in the background, not
  // connected, or still waiting for the running table. Otherwise that player's client handles it.
  bool present = false, background = false;
  // A seat with mRoomPlayer -1 matches no member, so present stays false and this client acts for
  // it.
  for (const auto& m : mRoomMgr->players())
    if (player->mRoomPlayer >= 0 && m.actorNumber == player->mRoomPlayer) {
      present = true;
      background = m.wentToBG;
    }
  if (!present || background || !player->mConnected || mRoomMgr->hasGameRequestFrom(player->mID))
    onHandleOnlineTimeout(seatId);
}

void GameScene::onHandleLocalTimeout(int seatId) {
  RuvoPlayer* player = seat(seatId);
  if (!player || !mRoomMgr || !mRoomMgr->canReceiveRPC()) {
    disableTurnIndicators();
    stopAllTimers();
    return;
  }
  // A card was already drawn this turn, so the seat only passes; other clients refuse a second
  // draw (onDeckTapByOtherPlayer).
  if (player->mIsTakenFromDeck) {
    setShown(mColorSelector, false);
    onPass();
    return;
  }
  const uint64_t epoch = mGameEpoch;
  dealFromDeck(YOU, 1, 1, true, [this, epoch] {
    if (epoch != mGameEpoch) return;
    if (isSkiNextPlayerTurn())
      if (RuvoPlayer* p = seat(YOU)) p->setMustDiscardCount(1);
    onTurnOver(true, false);
  });
  // Sent outside the callback, so the draw is announced even if the callback later stops on a
  // changed epoch.
  mRoomMgr->onDeckTapByPlayer(player->mID);
}

void GameScene::onHandleOnlineTimeout(int seatId) {
  RuvoPlayer* player = seat(seatId);
  if (!player) return;
  if (player->mIsTakenFromDeck) return onTurnOver(false, true);
  const uint64_t epoch = mGameEpoch;
  dealFromDeck(seatId, 1, 1, seatId == YOU, [this, epoch, seatId] {
    if (epoch != mGameEpoch) return;
    RuvoPlayer* p = seat(seatId);
    // The first callback finds 0, sets 1 and goes on to end the turn; another one finding 1 stops
    // here, so the turn is not ended twice.
    if (!p || p->mustDiscardCount > 0) return;
    p->setMustDiscardCount(p->mustDiscardCount + 1);
    updatePlayersCardCount();
    p->mPlayingState = RuvoPlayer::PlayerState::CanEndGame;
    setShown(mColorSelector, false);
    // While rejoining, the draw is kept but the turn is not ended from here.
    if (!mIsRejoining) onTurnOver(false, true);
    if (seatId != YOU)
      if (auto* sound = SoundManager::instance()) sound->PlayOneShot(AudioClips::CardDeal);
  });
}

}  // namespace ruvo
