// Pauses, resumes and rejoins of an online table: what a client that was away does to catch up.
#include "cards/game.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"

namespace ruvo {

namespace {
// Brings a client back to an online table after a pause or a rejoin. OnApplicationPause stamps the
// time on leaving and on return, and handleOnResume or handleResumeInResultScreen works out from
// those stamps how much was missed. A rejoin comes in through onJoinedGameRoom, which goes on to
// onPlayerRejoined when another seat has the turn. The usual outcomes are to carry on with the
// local table, to ask the room for the running one, or to tell the player that the table is lost.
constexpr double kBackgroundLimit = 1800;  // seconds away after which the table is lost
using S = RuvoPlayer::PlayerState;
}  // namespace

void GameScene::onJoinedGameRoom(bool /*isMaster*/, bool isRejoined) {
  if (!mRoomMgr) return;
  // The table size follows the room even on a first join, because initPlayers seats by this count.
  GameConsts::NUM_OF_PLAYERS = mRoomMgr->maxPlayers();
  if (!isRejoined) return;
  const bool full = static_cast<int>(mRoomMgr->players().size()) >= mRoomMgr->maxPlayers();
  if (isOnlineGame() && full) enableChatButton();
  const double elapsed = secondsSince(timeSinceTurn);
  RuvoPlayer* local = seat(YOU);
  if (!mPlayers.empty() && mCurPlayerIndex != YOU) {
    Invoke("onPlayerRejoined", 2.0, [this] { onPlayerRejoined(); });
  } else if (!mPlayers.empty()) {
    // A seat that has already acted in this turn must not get the turn a second time, so it takes
    // the running table, as does one whose time ran out.
    const bool committed = local && (local->mPlayingState == S::CardDiscardedToCP ||
                                     local->mPlayingState == S::CanEndGame || mIsLocalPlayerPlayed);
    if (elapsed > Timer::timeOut || committed) {
      requestRunningTable(true);
    } else {
      hideRejoinNotification();
      if (local) local->mIsActive = true;
    }
    // The host deals, so one whose seat is inactive is replaced by this client.
    if (RuvoPlayer* host = getPlayer(mRoomMgr->masterActorNumber()); host && !host->mIsActive)
      mRoomMgr->makeMeMasterClient();
  } else if (full) {
    requestRunningTable(true);
  } else {
    hideRejoinNotification();
  }
}

// The special cases go first: a room meant for a new game, the result screen, a lone client, a
// missing deck, computer opponents only. What is left is a running game with other people, where a
// client that is not host fetches the table and the host keeps its own.
void GameScene::onPlayerRejoined() {
  if (!mRoomMgr) return;
  RuvoPlayer* local = seat(YOU);
  if (mRoomMgr->isJoinNewForNewGame()) {
    if (mHud)
      mHud->showDialog(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::GAMEFINISED),
                       Game::GetLocTxt(LKeys::YES), Game::GetLocTxt(LKeys::NO),
                       [self = HandleAs<GameScene>()](bool yes) {
                         // The dialog can stay open longer than the table lives, so the handle is
                         // tested first.
                         if (!self || !self->mRoomMgr) return;
                         if (yes) return self->mRoomMgr->leaveGameAndJoinNewRoom();
                         self->mRoomMgr->DisconnectFromRoomService(true);
                         if (self->mHud) self->mHud->ContinueToMenu();
                       });
    return;
  }
  if (local && local->mPlayingState == S::ShowingResult) return handleResumeInResultScreen();
  const size_t inRoom = mRoomMgr->players().size();
  // The room wait has run out with nobody else there and no deck. The room is closed, and 2.5
  // seconds later the table is seated unless players have been filled in meanwhile. Setting the
  // wait back to 20 keeps a second call from entering here at once.
  if (mRoomWaitTimer == 0 && inRoom == 1 && !mIsDeckRecvd) {
    if (mRoomMgr->inRoom()) mRoomMgr->closeRoom();
    Invoke("invokeInitPlayers", 2.5, [this] {
      if (mPlayers.empty()) seatWhenRoomClosed();
    });
    mRoomWaitTimer = 20;
    return;
  }
  if (!mIsDeckRecvd) {
    if (inRoom == 1) {
      hideRejoinNotification();
      mIsRejoining = false;
    } else {
      requestRunningTable(true);
    }
    return;
  }
  if (mRoomMgr->isAllOthersAreAI()) {
    hideRejoinNotification();
    if (local) local->mIsActive = true;
    mIsRejoining = false;
    mIsPaused = false;
    if (mLastPlayerID == mCurrentPlayerID) onTurnOver(true, false);
    return;
  }
  if (!mRoomMgr->amIMaster()) return requestRunningTable(true);
  hideRejoinNotification();
  if (local) local->mIsActive = true;
}

void GameScene::OnApplicationPause(bool paused) {
  if (!isOnlineGame() || !mRoomMgr) return;
  // Against computer seats the flag is enough: the room is not told and no time is stamped.
  if (mIsPlayingWithAi) {
    mIsPaused = paused;
    return;
  }
  const auto now = GetEngine().Wall().Now();
  if (paused) {
    if (mPlayers.empty() && isPrivateTable()) return;
    mRoomMgr->OnPaused(true);
    if (!mPlayers.empty()) {
      mIsPaused = true;
      timeBeforePause = now;
      seat(YOU)->mIsActive = false;
    }
    return;
  }
  if (mPlayers.empty()) {
    if (mRoomMgr->players().size() > 1) {
      showRejoinNotification(Game::GetLocTxt(LKeys::MINREJOIN));
      Invoke("resumeUnseated", 2.0, [this] {
        if (!mRoomMgr) return;
        if (mRoomMgr->amIMaster()) mRoomMgr->forceSwitchMaster();
        requestRunningTable(true);
      });
    }
    return;
  }
  timeAfterPause = now;
  // The flag outlasts the return by 1.5 seconds, so it is still set when the result screen is
  // handled after one second, but cleared before the delayed handleOnResume at two.
  Invoke("clearPaused", 1.5, [this] { mIsPaused = false; });
  if (seat(YOU)->mPlayingState == S::ShowingResult) {
    mRoomMgr->OnPaused(false);
    Invoke("handleResumeInResultScreen", 1.0, [this] { handleResumeInResultScreen(); });
    return;
  }
  const double elapsed = std::chrono::duration<double>(timeAfterPause - timeSinceTurn).count();
  // An own turn with time left is resumed without the two-second wait used below.
  if (mCurPlayerIndex == YOU && elapsed < Timer::timeOut) {
    if (!mRoomMgr->isNetworkInterrupted()) handleOnResume();
    return;
  }
  mCanPlay = false;
  showRejoinNotification(Game::GetLocTxt(LKeys::MINREJOIN));
  mRoomMgr->updateMasterClient();
  // handleOnResume measures up to timeAfterPause, not to the current time, so this delay is not
  // counted as time away.
  Invoke("handleOnResume", 2.0, [this] {
    if (mRoomMgr && !mRoomMgr->isNetworkInterrupted()) handleOnResume();
  });
}

void GameScene::handleOnResume() {
  if (!mRoomMgr) return;
  RuvoPlayer* local = seat(YOU);
  if (!local) return hideRejoinNotification();
  // Two spans are used: from the start of the turn, and from the moment the app was left. A turn
  // that began 10 seconds before a 20-second absence gives elapsed 30 and paused 20.
  const double elapsed = std::chrono::duration<double>(timeAfterPause - timeSinceTurn).count();
  const double paused = std::chrono::duration<double>(timeAfterPause - timeBeforePause).count();
  auto announce = [this] { mRoomMgr->onPlayerRejoined(localId()); };
  if (local->mPlayingState == S::ShowingResult) {
    // Only whole seconds come off the countdown: 8 left and 5.9 away leaves 3.
    mNewGameTimer -= static_cast<int>(paused);
    if (mNewGameTimer > 0) {
      announce();
      local->mIsActive = true;
    } else if (mRoomMgr->isAllOthersArePaused()) {
      // Everyone else is paused too, so the next deal is set going from here: the host deals, and
      // any other client first asks for the host's role.
      hideRejoinNotification();
      local->mIsActive = true;
      if (mRoomMgr->amIMaster())
        letMasterShareDeck();
      else
        mRoomMgr->makeMeMasterClient();
    } else {
      requestRunningTable(true);
    }
    return;
  }
  if (mRoomMgr->isJoinNewForNewGame()) {
    hideRejoinNotification();
    return onPlayerRejoined();
  }
  if (!mRoomMgr->wasInRoom()) return;
  if (!mIsDeckRecvd) {
    if (mRoomMgr->isAllOthersAreAI()) {
      hideRejoinNotification();
      local->mIsActive = true;
      onPlayOnlineGame();
    } else {
      requestRunningTable(true);
    }
    return;
  }
  if (mRoomMgr->isNetworkInterrupted()) return;
  // The round counters differ, so the local table cannot simply be continued and is fetched.
  if (mLastRound != mCurrentRound) return requestRunningTable(true);
  mRoomMgr->OnPaused(false);
  const bool committed =
      local->mPlayingState == S::CardDiscardedToCP || local->mPlayingState == S::CanEndGame;
  const bool myTurn = mCurPlayerIndex == YOU;
  // The local seat is left out of this test because OnApplicationPause marks it inactive.
  bool everySeatInactive = true;
  for (const auto& p : mPlayers)
    if (p->mSeatID != YOU && p->mIsActive) everySeatInactive = false;
  if (mRoomMgr->isAllOthersAreAI() || everySeatInactive) {
    // In this branch the others are all computer seats and at least one is active, so the game
    // goes on locally.
    if (!everySeatInactive) {
      if (myTurn && elapsed < Timer::timeOut) {
        hideRejoinNotification();
        local->mIsActive = true;
        if (!committed) {
          announce();
        } else {
          // The move was made before the pause, so the turn is ended instead of opened again.
          onPostEndTurn(YOU, false);
          onplayerTapsEndTurn(local->mID, local->mRuvoPenalty);
        }
        mCanPlay = true;
        return;
      }
      if (elapsed >= kBackgroundLimit) {
        hideRejoinNotification();
        return showTimeOutMsg();
      }
      RuvoPlayer* current = getCurPlayer();
      local->mIsActive = true;
      if (current && current->mIsAI) {
        if (current->mPlayingState == S::CanEndGame && mLastPlayerID == mCurrentPlayerID) {
          hideRejoinNotification();
          onTurnOver(true, false);
        }
        return;
      }
      hideRejoinNotification();
      if (current) {
        if (current->mPlayingState == S::CanEndGame || current->mustDiscardCount > 0)
          onTurnOver(false, true);
        else if (current->mPlayingState == S::Begin)
          setCurTurn(current->mID);
      }
      return;
    }
    if (mRoomMgr->isAllOthersArePaused()) {
      hideRejoinNotification();
      if (elapsed >= kBackgroundLimit) return showTimeOutMsg();
      local->mIsActive = true;
      // The overdue turn is timed out now; -1 means that no turn is running.
      if (elapsed >= Timer::timeOut && mCurPlayerIndex != -1) onPlayTimeOut(mCurPlayerIndex);
      return;
    }
    mIsPaused = false;
    return requestRunningTable(true);
  }
  if (!myTurn || committed || mCurPlayerIndex == -1) {
    showRejoinNotification(Game::GetLocTxt(LKeys::MINREJOIN));
    return requestRunningTable(true);
  }
  // The turn is the local player's and no move has been made. Within the limit it goes on, from
  // 1800 seconds the table is lost, and in between the running table is fetched.
  if (elapsed < Timer::timeOut) {
    hideRejoinNotification();
    announce();
    local->mIsActive = true;
    mCanPlay = true;
    mIsRejoining = false;
  } else if (elapsed >= kBackgroundLimit) {
    hideRejoinNotification();
    showTimeOutMsg();
  } else {
    requestRunningTable(true);
  }
}

void GameScene::handleResumeInResultScreen() {
  if (!mRoomMgr) return;
  RuvoPlayer* local = seat(YOU);
  const double paused = std::chrono::duration<double>(timeAfterPause - timeBeforePause).count();
  mNewGameTimer -= static_cast<int>(paused);
  if (mNewGameTimer > 0) {
    if (mRoomMgr->isAllOthersArePaused())
      hideRejoinNotification();
    else if (local)
      local->mIsActive = true;
    return;
  }
  cancelNewGameTimer();
  // cancelNewGameTimer puts the countdown back to 11, so the zero has to come after it.
  mNewGameTimer = 0;
  // startNewGameTimer raises the round when it runs out, but that call has just been cancelled, so
  // the round is raised here.
  mCurrentRound += 1;
  if (mIsNewGameOnNewRoom) {
    mRoomMgr->onLeaveAndJoinNewRoom();
  } else if (mRoomMgr->isAllOthersArePaused()) {
    hideRejoinNotification();
    if (local) local->mIsActive = true;
    if (mRoomMgr->amIMaster())
      letMasterShareDeck();
    else
      mRoomMgr->makeMeMasterClient();
  } else {
    Invoke("resumeResultShare", 2.0, [this] {
      if (!mRoomMgr) return;
      // The host can change during the two seconds, so the role is read only now.
      if (mRoomMgr->amIMaster()) {
        hideRejoinNotification();
        letMasterShareDeck();
      } else {
        requestRunningTable(true);
      }
    });
  }
  if (mHud && mHud->CurrentScreen() != ui_screens::GameplayScreen)
    mHud->ShowScreen(ui_screens::GameplayScreen, nullptr, false);
}

// The room is left only when the player confirms the alert.
void GameScene::showTimeOutMsg() {
  if (!mHud) return;
  mHud->showAlert(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::TIMEOUTMSG),
                  Game::GetLocTxt(LKeys::OK), [self = HandleAs<GameScene>()] {
                    if (!self) return;
                    if (self->mRoomMgr) self->mRoomMgr->DisconnectFromRoomService(true);
                    if (self->mHud) self->mHud->ContinueToMenu();
                  });
}

}  // namespace ruvo
