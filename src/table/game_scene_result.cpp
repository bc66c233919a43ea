// The end of a game: winnings and counters, the result screen, the countdown and the next deal on the
// same table.
#include <algorithm>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_manager.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"
#include "table/ui_game_over_panel.h"

namespace ruvo {

// Takes a finished game from its winner to the next deal. showResultScreen marks the seats as
// showing the result and opens the panel, and completeResultScreen then pays out and starts the
// countdown. startNewGameTimer calls itself once a second and at zero deals again offline, while
// online it moves to a new room or has the host deal. resetForNewGame clears the table, online
// right after the result is filled in and offline only when the countdown ends.
bool GameScene::isRoundEnded() const {
  return isGameEnded() != -1;
}

// Returns the first seat in order whose hand is empty, or -1 while nobody has won.
int GameScene::isGameEnded() const {
  for (const auto& p : mPlayers)
    if (p->isHandEmpty()) return p->mSeatID;
  return -1;
}

void GameScene::setPlayStateForAll(RuvoPlayer::PlayerState state) {
  for (auto& p : mPlayers)
    p->mPlayingState = state;
}

void GameScene::showResultScreen() {
  setPlayStateForAll(RuvoPlayer::PlayerState::ShowingResult);
  if (mRoomMgr) mRoomMgr->resetForNewRound();
  if (!GameManager::instance()) return;
  if (Game::playMode == Game::PlayModes::OnlineRandom && mRoomMgr) {
    // A random table with computer seats plays its next game in a fresh room.
    mIsNewGameOnNewRoom =
        std::any_of(mPlayers.begin(), mPlayers.end(), [](const auto& p) { return p->mIsAI; });
    if (mIsNewGameOnNewRoom) mRoomMgr->setLeaveRoom();
  }
  if (isOnlineGame() && mHud) mHud->closeChatWindow();
  const bool ios = Game::currentSkinIndex() == 2;
  UIGameOverPanel* panel = ios ? mGameOverPanel_ios.Get() : mGameOverPanel.Get();
  auto self = HandleAs<GameScene>();
  auto panelHandle = ios ? mGameOverPanel_ios : mGameOverPanel;
  // Runs through the HUD, or at once when there is none. The handle makes it do nothing if the
  // table is gone by then.
  auto complete = [self, panelHandle] {
    if (self) self->completeResultScreen(panelHandle.Get());
  };
  if (!mHud) return complete();
  const bool forceClose = mHud->CurrentScreen() == ui_screens::PauseScreen;
  (void)panel;
  mHud->ShowScreen(ios ? ui_screens::GameOverScreenIOS : ui_screens::GameOverScreen, complete, forceClose);
}

void GameScene::completeResultScreen(UIGameOverPanel* panel) {
  const int winner = isGameEnded();
  ++stats.games;
  onGameOver.Raise(winner);
  if (winner == YOU) {
    PlayerProfile::AddCoins(getCollectiveBetAmount());
    PlayerProfile::setGamesWon(PlayerProfile::gamesWon() + 1);
  }
  // The panel is filled before the online reset below, which clears scores and hands.
  if (panel) panel->populateResultScreen();
  // The winnings are already added, so a winner is judged by the new balance. A low balance after
  // a won or lost game means no countdown, and online the room is left.
  if (winner == -1 || !Game::isLowOnCoins()) {
    Invoke("startNewGameTimer", 1.0, [this] { startNewGameTimer(); });
  } else if (isOnlineGame() && mRoomMgr) {
    mRoomMgr->DisconnectFromRoomService(true);
  }
  if (isOnlineGame()) resetForNewGame();
}

void GameScene::startNewGameTimer() {
  // The count drops before it is tested: from 11, the first call announces 10, the tenth announces
  // 1 and the eleventh starts the next game.
  mNewGameTimer -= 1;
  if (mNewGameTimer > 0) {
    onNewGameTimerUpdated.Raise(mNewGameTimer);
    // The next deck is already here, so there is nothing left to count down to.
    if (isOnlineGame() && mIsDeckRecvd) return cancelNewGameTimer();
    Invoke("startNewGameTimer", 1.0, [this] { startNewGameTimer(); });
    return;
  }
  PlayerProfile::setGamesPlayed(PlayerProfile::gamesPlayed() + 1);
  if (!isOnlineGame()) {
    resetForNewGame();
    PlayerProfile::SubtractCoins(PlayerPreference::playerBet());
  } else if (mRoomMgr) {
    RuvoPlayer* host = getPlayer(mRoomMgr->masterActorNumber());
    mCurrentRound += 1;
    if (mIsNewGameOnNewRoom) {
      mRoomMgr->onLeaveAndJoinNewRoom();
    } else {
      const bool hostActive = host && host->mIsActive;
      if (RuvoPlayer* local = seat(YOU)) local->mIsActive = true;
      if (hostActive) {
        Invoke("letMasterShareDeck", 1.0, [this] { letMasterShareDeck(); });
      } else {
        // Only the host deals; a host that has gone quiet is replaced so that the next deck comes.
        Invoke("letMasterShareDeck", 2.5, [this] {
          // Host and activity are read again after the delay, since either can change in 2.5
          // seconds.
          if (!mRoomMgr) return;
          RuvoPlayer* h = getPlayer(mRoomMgr->masterActorNumber());
          if ((h && h->mIsActive) || mRoomMgr->amIMaster())
            letMasterShareDeck();
          else
            mRoomMgr->makeMeMasterClient();
        });
      }
      // The stake of the next game is paid when its deck comes (onRecvdDeckFromMaster).
    }
  }
  if (mHud && mHud->CurrentScreen() != ui_screens::GameplayScreen)
    mHud->ShowScreen(ui_screens::GameplayScreen, nullptr, false);
}

void GameScene::cancelNewGameTimer() {
  mNewGameTimer = 11;
  CancelInvoke("startNewGameTimer");
}

void GameScene::resetForNewGame() {
  // A second call does nothing while the flag is set, so the epoch and the table are not reset
  // twice for one game.
  if (mIsReset) return;
  mIsReset = true;
  mRoundEnd = false;
  mNameSuccessorAtTurnEnd = false;
  mIsDeckRecvd = false;
  mNewGameTimer = 11;
  ++mGameEpoch;  // every timed step of the old game ends without acting
  CancelInvoke("inVokeCanPlay");
  CancelInvoke("onBeginGame");
  CancelInvoke("showResultScreen");

  stopAllTimers();
  disableTurnIndicators();
  enableTurnIndicator(-1);
  mGameDirection = GameDirection::Clockwise;
  for (const ObjectRef* o : {&mRuvoBtn, &mEndTurnBtn, &mColorSelector, &mDeckGlow})
    setShown(*o, false);

  // Read before the hands are destroyed, because isGameEnded finds the winner by an empty hand.
  const int ended = isGameEnded();
  for (auto& p : mPlayers) {
    p->resetForNewTurn();
    if (ended != -1) {
      p->mScore = 0;
      p->hideScore();
    }
    p->destroyCards();
  }
  updatePlayersCardCount();
  for (auto& c : mDiscardPileCards)
    if (c) engine::Destroy(&c->GetGameObject());
  mDiscardPileCards.clear();
  disableCenterPile();
  disableTurnIndicators();
  if (!isOnlineGame() && ended != -1) {
    showBetAnim();
    updateBetAmount();
  }
  mCanPlay = false;
  mCurPlayerIndex = -1;
  // Online the next deck comes from the host, so the reset stops at a waiting notice; offline the
  // table goes on to deal for itself.
  if (isOnlineGame()) {
    showProgressNotification(Game::GetLocTxt(LKeys::WAITINGFOROTHERS));
    return;
  }
  if (mCardManager) mCardManager->killCardTweens();
  createDeck();
  if (RuvoPlayer* dealer = getDealer()) dealCards(dealer->mSeatID);
}

}  // namespace ruvo
