// Host duties: who holds the host role and how it moves, answering requests for the running table,
// publishing the background state of each member, and leaving a finished table for a new room.
#include "cards/game.h"
#include "cards/game_consts.h"
#include "net/room_network_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "table/game_scene.h"
#include "ui/ui_enums.h"

namespace ruvo {

namespace {

bool OnScreen(UIScreens screen) {
  return Game::uiScreen == static_cast<int>(screen);
}

}  // namespace

// ---- host role ----

void RoomNetworkManager::updateMasterClient() {
  isMasterClient = amIMaster();
}

void RoomNetworkManager::makeMeMasterClient() {
  if (!inRoom()) return;
  // Answered through onMasterRequestAnswered / onMasterSwitched, which set isMasterClient.
  client_->RequestMaster(client_->LocalActor());
  client_->Flush();
}

void RoomNetworkManager::forceSwitchMaster() {
  if (!inRoom()) return;
  const auto members = client_->Players();
  const int local = client_->LocalActor();
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].actor != local) continue;
    const auto& next = members[(i + 1) % members.size()];
    if (next.actor != local) client_->RequestMaster(next.actor);
    break;
  }
}

bool RoomNetworkManager::SwitchMasterClient() {
  if (!isConnectedAndReady() || !inRoom()) return false;
  GameScene* gameScene = table();
  for (const auto& member : client_->Players()) {
    if (member.actor == client_->Master() || member.inactive) continue;
    if (playerFlag("rejoining", member.actor) || playerFlag("leftroom", member.actor) ||
        playerFlag("pWentToBG", member.actor))
      continue;
    RuvoPlayer* seat = gameScene ? gameScene->getPlayer(member.actor) : nullptr;
    if (!seat || seat->mIsActive) {
      client_->RequestMaster(member.actor);
      client_->Flush();
      return true;
    }
  }
  return false;
}

bool RoomNetworkManager::isAllOthersAreAI() const {
  if (!isConnectedAndReady() || !inRoom()) return false;
  GameScene* gameScene = table();
  int left = 0, ais = 0;
  for (const auto& member : client_->Players())
    if (playerFlag("leftroom", member.actor)) ++left;
  if (gameScene)
    for (const auto& seat : gameScene->mPlayers)
      if (seat && seat->mIsAI && (!client_->Player(seat->mID) || !playerFlag("leftroom", seat->mID))) ++ais;
  return client_->RoomOptions().maxPlayers == left + ais + 1;
}

bool RoomNetworkManager::isAllOthersArePaused() const {
  if (!inRoom()) return false;
  for (const auto& member : client_->Players())
    if (!member.isLocal && !playerFlag("pWentToBG", member.actor)) return false;
  return true;
}

bool RoomNetworkManager::areThereAnyAIs() const {
  if (!inRoom()) return false;
  for (const auto& member : client_->Players())
    if (member.inactive) return true;
  return false;
}

std::vector<std::string> RoomNetworkManager::getAiPlayerList() const {
  std::vector<std::string> names;
  if (!inRoom()) return names;
  for (const auto& member : client_->Players())
    if (member.inactive)
      if (auto profile = playerProfile(member.actor)) names.push_back(profile->playerName());
  return names;
}

// ---- state requests ----

void RoomNetworkManager::getCurrentStateFromMaster(int fromId) {
  GameScene* gameScene = table();
  if (!gameScene || gameScene->mIsGameDataRequested) return;
  gameScene->mIsGameDataRequested = true;
  send("OnGetCurrentStateFromMaster", wire::RpcTarget::kAll, {fromId});
}

bool RoomNetworkManager::hasGameRequestFrom(int playerId) const {
  for (const auto& request : mGameDataRequests)
    if (request.fromPlayer == playerId) return true;
  return false;
}

void RoomNetworkManager::onStateRequested(int fromId) {
  mGameDataRequests.push_back({fromId});
  GameScene* gameScene = table();
  if (!gameScene) return;
  const int humans = static_cast<int>(gameScene->mPlayers.size()) - getTrueAIsCount();
  if (static_cast<int>(mGameDataRequests.size()) != humans) {
    // Otherwise the host answers at its next turn change; but when the running turn is the asker's own,
    // that change waits for the asker, who waits for the answer. So the table looks at a request still
    // open a few seconds later.
    CancelInvoke("answerStateRequestsLate");
    Invoke("answerStateRequestsLate", kLateAnswerSeconds, [this] {
      updateMasterClient();
      if (!isMasterClient || !hasGameRequests()) return;
      if (GameScene* t = table()) t->answerLoneRequestLate();
    });
    return;
  }
  // Everyone asked (all came back from the background): the host answers once the last request is in.
  Invoke("answerAllStateRequests", 2.0, [this] {
    updateMasterClient();
    if (isMasterClient) answerStateRequests(true);
  });
}

void RoomNetworkManager::answerStateRequests(bool toEach) {
  GameScene* gameScene = table();
  if (!gameScene || mGameDataRequests.empty()) return;
  const std::string data = nlohmann::json(gameScene->getKeloData()).dump();
  const std::vector<std::string> seats = gameScene->getKeloPlayersData();
  const int local = localPlayerID();
  if (toEach) {
    bool includesMe = false;
    for (const auto& request : mGameDataRequests) {
      if (request.fromPlayer == local) {
        includesMe = true;
        continue;
      }
      send("onReceiveCurrentGameSate", wire::RpcTarget::kActor, {data, seats}, false, request.fromPlayer);
    }
    if (includesMe)
      Invoke("applyOwnSnapshot", 1.0, [this, data, seats] {
        if (GameScene* t = table()) {
          ++consistency_.snapshots;
          turnSinceDeck_ = false;
          t->onReceieveCurrentGameData(data, seats, true);
        }
      });
  } else {
    send("onReceiveCurrentGameSate", wire::RpcTarget::kAll, {data, seats});
  }
  mGameDataRequests.clear();
}

void RoomNetworkManager::processGameDataRequests() {
  if (!amIMaster()) return;
  answerStateRequests(false);
}

bool RoomNetworkManager::onSendDealCompleteAck(int /*playerId*/) {
  if (!amIMaster()) return false;
  Invoke("playOnlineGame", 1.0, [this] {
    if (GameScene* gameScene = table()) gameScene->onPlayOnlineGame();
  });
  return true;
}

// ---- background state ----

void RoomNetworkManager::OnPaused(bool pause) {
  if (!wasInRoom_ || !client_) return;
  const int local = localPlayerID();
  if (pause) {
    pauseTime = GetEngine().Wall().Now();
    if (!isConnectedToInternet() || !inRoom()) return;
    const bool othersPaused = isAllOthersArePaused();
    UpdatePlayerCustomProperties("pWentToBG", true);
    send("playerPaused", wire::RpcTarget::kOthers, {local, true});
    if (!othersPaused && amIMaster() && totalActivePlayers() > 1 &&
        (OnScreen(UIScreens::GameplayScreen) || OnScreen(UIScreens::PauseScreen)) && SwitchMasterClient())
      isMasterClient = false;
    client_->Flush();
    return;
  }
  if (!inRoom()) return;
  UpdatePlayerCustomProperties("pWentToBG", false);
  if (isConnectedAndReady()) {
    send("playerPaused", wire::RpcTarget::kOthers, {local, false});
    client_->Flush();
  }
}

void RoomNetworkManager::onPlayerPausedMessage(int playerId, bool paused) {
  if (GameScene* gameScene = table()) gameScene->onOtherPlayerPaused(playerId, paused);
  if ((isAllOthersArePaused() && OnScreen(UIScreens::GameplayScreen)) || OnScreen(UIScreens::PauseScreen))
    makeMeMasterClient();
}

// ---- leaving for a new table ----

void RoomNetworkManager::leaveGameAndJoinNewRoom() {
  UpdateRoomCustomProperties("leaveRoom", true);
  UpdatePlayerCustomProperties("leftroom", true);
  manualDisconnection = true;
  mIsRejoined = false;
  forgetRoom();
  const int actor = std::max(1, localPlayerID());
  if (GameScene* gameScene = table()) gameScene->clearForNewRoom();
  if (client_) {
    client_->Flush();
    client_->Disconnect();
  }
  // One second per actor number, so the first member creates the new room and the others find it.
  Invoke("searchNewTable", static_cast<double>(actor), [this] {
    if (GameScene* gameScene = table()) gameScene->onStart();
  });
}

// A member the host's seating left out leaves the room on purpose (not as a dropped member keeping its
// place), so nobody at that table waits for it; the connection stays for the next search.
void RoomNetworkManager::leaveRoomLeftOut() {
  if (!inRoom()) return;
  UpdatePlayerCustomProperties("leftroom", true);
  forgetRoom();
  UnSubscribeFromRoomChat();
  pendingTurn_.reset();
  held_.clear();
  mIsRejoined = false;
  joinedRoomName.clear();
  wasInRoom_ = false;
  client_->LeaveRoom(false);
  client_->Flush();
  if (Game::playMode == Game::PlayModes::OnlinePrivate) showRoomRefusal(LKeys::ROOMISFULL);
}

}  // namespace ruvo
