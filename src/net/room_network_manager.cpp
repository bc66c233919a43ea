// Connection and rooms: connecting with the guest's ticket, random and private rooms, joins and their
// refusals, departures of others, and what a lost connection means.
#include "net/room_network_manager.h"

#include <random>
#include <utility>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "net/online_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/preferences.h"
#include "platform/room/property_codec.h"
#include "table/game_scene.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/ui_enums.h"

namespace ruvo {

namespace {

const char* PlayModeName(Game::PlayModes mode) {
  switch (mode) {
    case Game::PlayModes::OnlineRandom:
      return "OnlineRandom";
    case Game::PlayModes::OnlinePrivate:
      return "OnlinePrivate";
    case Game::PlayModes::Offline:
      break;
  }
  return "Offline";
}

const ZelkUiFramework::GameData& SkinData() {
  return ZelkUiFramework::GameSkinData::gameSkin().currentGameData();
}

}  // namespace

void RoomNetworkManager::AwakeSingleton() {
  TableNetwork::current = this;
  InvokeRepeating("CheckPing", 1.0, 10.0, [this] { CheckPing(); });
}

void RoomNetworkManager::Update() {
  if (client_) client_->Service();
  if (chat_) chat_->Update();
  releaseHeldMessages();
}

void RoomNetworkManager::OnDestroy() {
  if (IsDuplicate()) return;
  if (TableNetwork::current == this) TableNetwork::current = nullptr;
  DisconnectChat();
  if (client_) {
    client_->Flush();
    client_->Disconnect();
  }
}

// The desktop client is never suspended, so the watchdog keeps running as it is; nothing to start.
void RoomNetworkManager::OnApplicationPause(bool /*paused*/) {}

void RoomNetworkManager::OnApplicationQuit() {
  forgetRoom();
  didQuitApplication = true;
  manualDisconnection = true;
  _isConnectedToRoomService = false;
  DisconnectChat();
  if (client_) {
    client_->Flush();
    client_->Disconnect();
  }
}

GameScene* RoomNetworkManager::table() const {
  return mGameComp.Get();
}

void RoomNetworkManager::attachTable(GameScene* gameScene, bool freshTable) {
  mGameComp = gameScene ? gameScene->HandleAs<GameScene>() : engine::Handle<GameScene>();
  if (freshTable) resetStates();
}

void RoomNetworkManager::resetStates() {
  mIsRejoined = false;
  manualDisconnection = false;
}

bool RoomNetworkManager::isConnectedToInternet() const {
  if (Game::connectivityProbe) return Game::connectivityProbe();
  return services && services->Reachable();
}

// ---- connection ----

void RoomNetworkManager::ensureClient() {
  if (client_) return;
  client_ = std::make_unique<room::RoomClient>();
  wireEvents();
}

void RoomNetworkManager::wireEvents() {
  auto& events = client_->Events();
  events.onConnected = [this](bool ok, int32_t code) {
    connecting_ = false;
    if (ok) return onConnectionReady();
    engine::log::Warn("room: connection refused or failed ({})", wire::ErrorText(code));
  };
  events.onDisconnected = [this](const std::string& why) { onDisconnected(why); };
  events.onJoinedRoom = [this](bool rejoined) { onJoinedRoom(rejoined); };
  events.onJoinFailed = [this](wire::Op op, int32_t code) { onJoinFailed(op, code); };
  events.onPlayerJoined = [this](const room::RoomPlayer& p, bool rejoined) {
    onOtherPlayerJoined(p, rejoined);
  };
  events.onPlayerLeft = [this](const room::RoomPlayer& p, bool inactive) { onOtherPlayerLeft(p, inactive); };
  events.onMasterSwitched = [this](int32_t master, int32_t) { onMasterSwitched(master); };
  events.onRpc = [this](int32_t sender, const std::string& method, const wire::Values& args) {
    onRpc(sender, method, args);
  };
  events.onMasterRequestAnswered = [this](bool, int32_t master) { onMasterSwitched(master); };
  events.onError = [](int32_t code, const std::string& message) {
    engine::log::Warn("room: {} ({})", wire::ErrorText(code), message);
  };
}

void RoomNetworkManager::Connect() {
  ensureClient();
  if (client_->IsConnectedAndReady() || connecting_) return;
  if (!services || !isConnectedToInternet()) {
    onDisconnected("no network");
    return;
  }
  connecting_ = true;
  services->EnsureLoggedIn([this](bool ok) {
    if (!ok) {
      connecting_ = false;
      onDisconnected("guest login failed");
      return;
    }
    // The desktop title names every player "1234"; online the seat carries the account of the guest
    // login, the id the chat service knows the player by, so others can tell whose line or voice it is.
    if (!services->PlayerId().empty()) PlayerProfile::setBackendID(services->PlayerId());
    // The chat service takes the same ticket; it connects beside the room and keeps itself connected.
    InitChat();
    room::RoomClientSettings settings;
    settings.host = services->Address().host;
    settings.port = services->Address().port;
    settings.tls = services->Address().tls;
    settings.caFile = services->Address().caFile;
    settings.appId = SkinData().roomServiceAppID.empty() ? "ruvo" : SkinData().roomServiceAppID;
    // Clients with different version strings never meet.
    settings.gameVersion = std::to_string(SkinData().gameVersion);
    settings.ticket = services->Ticket();
    settings.nickname = PlayerProfile::playerName();
    if (!client_->Connect(settings)) {
      connecting_ = false;
      onDisconnected("cannot start the connection");
    }
  });
}

void RoomNetworkManager::ConnectToRoomService(OnRoomServiceConnected callback) {
  onConnectedToRoomServiceEvent = std::move(callback);
  wasInRoom_ = false;
  Connect();
}

void RoomNetworkManager::onConnectionReady() {
  if (_isConnectedToRoomService) {
    // A reconnect: a private guest goes straight back to its code.
    if (GameConsts::PVT_TABLE_MODE == GameConsts::PvtTableMode::Join && !reconnectPending_)
      client_->JoinRoom(GameConsts::PVT_ROOM_CODE);
  } else {
    _isConnectedToRoomService = true;
  }
  if (reconnectPending_) {
    reconnectPending_ = false;
    rejoiningLostTable_ = true;
    client_->RejoinRoom(joinedRoomName);
  }
  startCheckingForInternet();
  if (auto callback = std::move(onConnectedToRoomServiceEvent)) {
    onConnectedToRoomServiceEvent = nullptr;
    callback(true);
  }
}

void RoomNetworkManager::startCheckingForInternet() {
  if (IsInvoking("disconnectedFromInternetWhenConnected")) return;
  InvokeRepeating("disconnectedFromInternetWhenConnected", 1.0, 0.5,
                  [this] { disconnectedFromInternetWhenConnected(); });
}

void RoomNetworkManager::disconnectedFromInternetWhenConnected() {
  if (isConnectedToInternet()) {
    // Back while the room connection held: nothing else would ever lift the table's notice.
    if (mIsNetworkInterupted && inRoom() && isConnectedAndReady()) {
      mIsNetworkInterupted = false;
      if (GameScene* gameScene = table()) gameScene->onNetworkRestored();
    }
    return;
  }
  mIsNetworkInterupted = true;
  if (GameScene* gameScene = table()) gameScene->showRejoinNotification(Game::GetLocTxt(LKeys::CONNLOST));
}

void RoomNetworkManager::CheckPing() {
  if (isConnectedAndReady() && client_->RoundTripMs() >= 0)
    onRoomPingBroadcastEvent.Raise(client_->RoundTripMs());
}

bool RoomNetworkManager::CheckForNewVersion() {
  if (Game::remoteGameVersion < 0) return false;
  const bool outdated = SkinData().gameVersion < Game::remoteGameVersion;
  if (outdated)
    DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::UPDATEGAME),
                    Game::GetLocTxt(LKeys::UPDATE), Game::GetLocTxt(LKeys::CANCEL), nullptr);
  return outdated;
}

// ---- rooms ----

std::string RoomNetworkManager::randomRoomName() const {
  // Process entropy, not the game stream: two clients started with one seed must not pick one name.
  std::random_device entropy;
  std::string name = PlayModeName(Game::playMode);
  for (int i = 0; i < 2 * GameConsts::NUM_OF_PLAYERS; ++i)
    name += static_cast<char>('a' + entropy() % 26);
  return name;
}

std::string RoomNetworkManager::privateRoomCode() const {
  // Seconds and hundredths of the local wall clock ("ssff").
  const auto now = GetEngine().Wall().Now();
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() / 10;
  const int code = static_cast<int>(hundredths % 6000);
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d", code / 100, code % 100);
  return text;
}

// ---- a process that ended at a table ----

void RoomNetworkManager::markRoom() {
  auto& store = PlayerPreference::store();
  store.SetString(kLastRoomKey, joinedRoomName);
  store.SetString(kLastRoomTimeKey, std::to_string(GetEngine().Wall().NowUnixSeconds()));
  store.Save();
}

void RoomNetworkManager::forgetRoom() {
  CancelInvoke("markRoom");
  auto& store = PlayerPreference::store();
  if (!store.HasKey(kLastRoomKey)) return;
  store.DeleteKey(kLastRoomKey);
  store.DeleteKey(kLastRoomTimeKey);
  store.Save();
}

bool RoomNetworkManager::resumeRoomOfLastRun(std::function<void()> otherwise) {
  auto& store = PlayerPreference::store();
  const std::string room = store.GetString(kLastRoomKey);
  const std::string when = store.GetString(kLastRoomTimeKey);
  forgetRoom();
  if (room.empty() || when.empty() || when.find_first_not_of("0123456789") != std::string::npos) return false;
  const int64_t age = GetEngine().Wall().NowUnixSeconds() - std::stoll(when);
  if (age < 0 || age * 1000 >= PLAYER_ROOM_TTL) return false;
  // The seat is still held for this player: take it back; a refusal goes on as asked.
  resumeFallback_ = std::move(otherwise);
  joinedRoomName = room;
  mIsRejoined = true;
  client_->RejoinRoom(room);
  return true;
}

void RoomNetworkManager::JoinRandomRoom() {
  if (!isConnectedToInternet()) return ShowNoInternetDialog();
  if (isConnectedAndReady()) {
    if (resumeRoomOfLastRun([this] { JoinRandomRoom(); })) return;
    const std::string mode = PlayModeName(Game::playMode);
    wire::RoomOptions options;
    options.maxPlayers = GameConsts::NUM_OF_PLAYERS;
    options.isVisible = true;
    options.playerTtlMs = PLAYER_ROOM_TTL;
    options.emptyRoomTtlMs = EMPTY_ROOM_TTL;
    options.customProperties["GameMode"] = mode;
    options.lobbyProperties = {"GameMode"};
    mRoomName = randomRoomName();
    // Matchmaking and the creation of a room when none matches happen in one server step, so seekers
    // that start together fill one room instead of each creating their own.
    client_->JoinRandomOrCreateRoom({{"GameMode", mode}}, GameConsts::NUM_OF_PLAYERS, mRoomName, options);
    return;
  }
  onConnectedToRoomServiceEvent = nullptr;
  ConnectToRoomService([this](bool ok) {
    if (ok)
      JoinRandomRoom();
    else
      ShowNoInternetDialog();
  });
}

void RoomNetworkManager::CreateRoom(const std::string& roomName, int maxPlayers,
                                    const wire::Properties& roomProperties,
                                    const std::vector<std::string>& lobbyProperties, bool isVisible) {
  mRoomName = roomName;
  if (!isConnectedAndReady()) {
    ConnectToRoomService([=, this](bool ok) {
      if (ok && isConnectedAndReady())
        CreateRoom(roomName, maxPlayers, roomProperties, lobbyProperties, isVisible);
    });
    return;
  }
  wire::RoomOptions options;
  options.maxPlayers = maxPlayers;
  options.isOpen = true;
  options.isVisible = isVisible;
  options.playerTtlMs = PLAYER_ROOM_TTL;
  options.emptyRoomTtlMs = EMPTY_ROOM_TTL;
  options.customProperties = roomProperties;
  options.lobbyProperties = lobbyProperties;
  client_->CreateRoom(roomName, options);
}

void RoomNetworkManager::CreatePrivateRoom(int maxPlayers) {
  if (!isConnectedAndReady()) {
    ConnectToRoomService([this, maxPlayers](bool ok) {
      if (ok) CreatePrivateRoom(maxPlayers);
    });
    return;
  }
  if (resumeRoomOfLastRun([this, maxPlayers] { CreatePrivateRoom(maxPlayers); })) return;
  std::string code = privateRoomCode();
  if (code == GameConsts::PVT_ROOM_CODE && !inRoom()) {
    // A retry within the same hundredth would ask for the refused code again.
    std::random_device entropy;
    code = std::to_string(1000 + entropy() % 9000);
  }
  GameConsts::PVT_ROOM_CODE = code;
  mRoomName = code;
  CreateRoom(code, maxPlayers, {{"GameMode", std::string("OnlinePrivate")}}, {"GameMode"}, false);
}

void RoomNetworkManager::JoinRoom(const std::string& roomName) {
  mRoomName = roomName;
  if (GameScene* gameScene = table())
    gameScene->showProgressNotification(Game::GetLocTxt(LKeys::JOININGROOM));
  if (isConnectedAndReady()) {
    if (resumeRoomOfLastRun([this, roomName] { JoinRoom(roomName); })) return;
    client_->JoinRoom(roomName);
    return;
  }
  ConnectToRoomService([this, roomName](bool ok) {
    if (ok) JoinRoom(roomName);
  });
}

void RoomNetworkManager::closeRoom() {
  if (!inRoom()) return;
  client_->SetRoomOpen(false);
  client_->SetRoomVisible(false);
}

bool RoomNetworkManager::isRoomOpen() const {
  return inRoom() && client_->RoomOptions().isOpen;
}

int RoomNetworkManager::maxPlayers() const {
  return inRoom() ? client_->RoomOptions().maxPlayers : GameConsts::NUM_OF_PLAYERS;
}

void RoomNetworkManager::onJoinedRoom(bool serverRejoined) {
  rejoiningLostTable_ = false;
  // Whatever waited for the table belongs to the room left behind.
  pendingTurn_.reset();
  held_.clear();
  turnSinceDeck_ = false;
  firstTurnNamed_ = false;
  manualDisconnection = false;
  mIsNetworkInterupted = false;
  // A restarted process that got its seat back is a rejoiner as well.
  if (serverRejoined) mIsRejoined = true;
  client_->SetNickname(PlayerProfile::playerName());
  joinedRoomName = client_->RoomName();
  Game::roomName = joinedRoomName;
  SubscribeToRoomChat();
  GameConsts::NUM_OF_PLAYERS = client_->RoomOptions().maxPlayers;
  lastActorInRoom_ = client_->LocalActor();
  UpdatePlayerCustomProperties("ppCc", PlayerProfile::GetProfileCC().toJson());
  UpdatePlayerCustomProperties("pWentToBG", false);
  if (!mIsRejoined) UpdatePlayerCustomProperties("leftroom", false);
  UpdatePlayerCustomProperties("rejoining", mIsRejoined);
  isMasterClient = client_->IsMaster();
  if (GameScene* gameScene = table()) gameScene->onJoinedGameRoom(isMasterClient, mIsRejoined);
  onJoinedRoomEvent.Raise(isMasterClient, mIsRejoined);
  sendPendingChallenge();
  if (Game::playMode == Game::PlayModes::OnlinePrivate) {
    if (!mIsRejoined) onPrepareForChat.Raise();
    if (GameConsts::PVT_TABLE_MODE == GameConsts::PvtTableMode::Create && !mIsRejoined && !wasInRoom_)
      if (GameScene* gameScene = table()) gameScene->showRoomCodeDlg();
  }
  wasInRoom_ = true;
  resumeFallback_ = nullptr;
  // Kept fresh while at the table, so a restarted process knows whether its seat is still held.
  markRoom();
  InvokeRepeating("markRoom", 2.0, 2.0, [this] {
    if (inRoom()) markRoom();
  });
}

void RoomNetworkManager::onJoinFailed(wire::Op op, int32_t code) {
  engine::log::Warn("room: join refused ({})", wire::ErrorText(code));
  const bool lostTable = std::exchange(rejoiningLostTable_, false);
  if (!Game::isOnlineGame()) return;
  if (auto fallback = std::move(resumeFallback_)) {
    // The room of the last run is gone or gave the seat away: start afresh, as the player asked.
    resumeFallback_ = nullptr;
    mIsRejoined = false;
    joinedRoomName.clear();
    fallback();
    return;
  }
  if (op == wire::Op::kCreateRoom && code == wire::error::kRoomExists) {
    // Two creators in the same hundredth of a second: a fresh code, with the seats the player chose.
    CreatePrivateRoom(GameConsts::NUM_OF_PLAYERS);
    return;
  }
  if (op == wire::Op::kCreateRoom) return;
  LKeys text;
  switch (code) {
    case wire::error::kNotMember:
      if (!isConnectedToInternet()) return;
      text = LKeys::GAMENOTEXIST;
      break;
    case wire::error::kRoomNotFound:
      // The room of a table whose connection dropped went with the server (it restarted meanwhile).
      if (lostTable)
        text = LKeys::ROOMSERVICEDISCONNECTED;
      else
        text = Game::playMode == Game::PlayModes::OnlinePrivate ? LKeys::INVALIDROOMCODE
                                                                : LKeys::NOTCONNECTEDTOSERVER;
      break;
    case wire::error::kRoomClosed:
    case wire::error::kRoomFull:
      text = LKeys::ROOMISFULL;
      break;
    default:
      return;
  }
  showRoomRefusal(text);
}

void RoomNetworkManager::showRoomRefusal(ZelkUiFramework::LKeys text) {
  onConnectionLostEvent.Raise(Game::GetLocTxt(text));
  DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(text), Game::GetLocTxt(LKeys::OK),
                  [this](bool, bool) {
                    if (Game::uiScreen > static_cast<int>(UIScreens::MainMenuScreen)) {
                      DisconnectFromRoomService(true);
                      ContinueToMainMenu();
                    }
                  });
}

RoomMember RoomNetworkManager::memberOf(const room::RoomPlayer& player) const {
  RoomMember member;
  member.actorNumber = player.actor;
  member.isLocal = player.isLocal;
  member.isInactive = player.inactive;
  auto flag = [&](const char* key) {
    auto it = player.properties.find(key);
    if (it == player.properties.end()) return false;
    auto value = room::DecodePropertyValue(it->second);
    return value && value->is_boolean() && value->get<bool>();
  };
  member.wentToBG = flag("pWentToBG");
  member.leftRoom = flag("leftroom");
  if (auto it = player.properties.find("ppCc"); it != player.properties.end())
    if (auto value = room::DecodePropertyValue(it->second))
      member.profile = PlayerProfileCC::fromJson(*value);
  return member;
}

void RoomNetworkManager::onOtherPlayerJoined(const room::RoomPlayer& player, bool /*rejoined*/) {
  GameScene* gameScene = table();
  if (gameScene && gameScene->mGameStarted) mIsRejoined = true;
  const RoomMember member = memberOf(player);
  if (gameScene) gameScene->onNewPlayerJoinedRoom(member.actorNumber, mIsRejoined);
  onPlayerConnectedEvent.Raise(member, mIsRejoined);
}

void RoomNetworkManager::onOtherPlayerLeft(const room::RoomPlayer& player, bool /*inactive*/) {
  // A second later the leaver's last property updates have arrived, so its "leftroom" tells a departure
  // by choice from a lost connection.
  const RoomMember before = memberOf(player);
  InvokeDelayed(
      [this, before] {
        RoomMember member = before;
        if (auto now = getPlayer(before.actorNumber)) member = *now;
        if (GameScene* gameScene = table()) gameScene->onPlayerLeftRoom(member.actorNumber, member.leftRoom);
        onRoomPlayerLeftTheRoomEvent.Raise(member, member.leftRoom);
      },
      1.0);
}

void RoomNetworkManager::onMasterSwitched(int32_t master) {
  isMasterClient = inRoom() && master == client_->LocalActor();
  if (GameScene* gameScene = table()) gameScene->onMasterClientSwitched();
}

void RoomNetworkManager::DisconnectFromRoomService(bool manual) {
  manualDisconnection = manual;
  if (manual) {
    forgetRoom();
    UnSubscribeFromRoomChat();
    _isConnectedToRoomService = false;
    // Alone in the room: let it go at once, so its code stops working.
    if (inRoom() && totalActivePlayers() <= 1) client_->SetEmptyRoomTtl(0);
  }
  if (client_) client_->Flush();
  Invoke("disconnectNow", 1.5, [this] {
    if (client_) client_->Disconnect();
  });
}

void RoomNetworkManager::DisconnectFromRoomServiceEx() {
  forgetRoom();
  UnSubscribeFromRoomChat();
  manualDisconnection = true;
  _isConnectedToRoomService = false;
  if (!client_) return;
  if (inRoom() && totalActivePlayers() <= 1) client_->SetEmptyRoomTtl(0);
  client_->Flush();
  client_->Disconnect();
}

void RoomNetworkManager::ContinueToMainMenu() {
  CancelInvoke("disconnectedFromInternetWhenConnected");
  DisconnectFromRoomServiceEx();
  mGameComp = nullptr;
  GetEngine().Scenes().LoadScene(Game::currentSkinIndex() == 10 ? Game::MACTITLESCENE : Game::INTROSCENENAME);
}

void RoomNetworkManager::ShowNoInternetDialog() {
  onConnectionLostEvent.Raise(Game::GetLocTxt(LKeys::CHECKCONNECTION));
  DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::CHECKCONNECTION),
                  Game::GetLocTxt(LKeys::OK), [this](bool, bool) {
                    if (GameScene* gameScene = table()) gameScene->cancelRoomWaitTimer();
                    ContinueToMainMenu();
                  });
}

void RoomNetworkManager::onDisconnected(const std::string& why) {
  connecting_ = false;
  onConnectedToRoomServiceEvent = nullptr;
  if (manualDisconnection) {
    _isConnectedToRoomService = false;
    return;
  }
  engine::log::Warn("room: disconnected ({})", why);
  GameScene* gameScene = table();
  const bool atTable = wasInRoom_ || (gameScene && gameScene->mGameStarted);
  if (atTable && !joinedRoomName.empty() && isConnectedToInternet()) {
    // Reconnect and take the seat back while the player time-to-live runs; a second apart, so a server
    // that is restarting is not hammered.
    UpdatePlayerCustomProperties("ppCc", PlayerProfile::GetProfileCC().toJson());
    reconnectPending_ = true;
    mIsRejoined = true;
    if (gameScene) gameScene->showRejoinNotification(Game::GetLocTxt(LKeys::CONNLOST));
    Invoke("reconnect", 1.0, [this] { Connect(); });
    return;
  }
  reconnectPending_ = false;
  if (isConnectedToInternet() && !atTable) {
    if (Game::playMode == Game::PlayModes::OnlineRandom) {
      if (gameScene) {
        gameScene->hideRejoinNotification();
        gameScene->resetRoomWaitTimer();
        Invoke("searchAgain", 1.0, [this] {
          if (GameScene* t = table()) t->onStart();
        });
      }
      return;
    }
    if (Game::playMode == Game::PlayModes::OnlinePrivate) {
      if (gameScene) gameScene->hideRejoinNotification();
      if (GameConsts::PVT_TABLE_MODE == GameConsts::PvtTableMode::Join)
        Invoke("joinAgain", 1.0, [this] { JoinRoom(GameConsts::PVT_ROOM_CODE); });
      else if (GameConsts::PVT_TABLE_MODE == GameConsts::PvtTableMode::Create)
        Invoke("createAgain", 1.0, [this] { CreatePrivateRoom(GameConsts::NUM_OF_PLAYERS); });
      return;
    }
  }
  if (!isConnectedAndReady() && Game::isOnlineGame()) {
    // "Offline" here means the services stopped answering their health check. Away from a table that
    // is best told as no connection; at a table the player lost the game server (stopped, restarting or
    // unreachable), which "no Internet connection" would misstate when only the server went away.
    const LKeys text = atTable ? LKeys::ROOMSERVICEDISCONNECTED : LKeys::CHECKCONNECTION;
    onConnectionLostEvent.Raise(Game::GetLocTxt(text));
    DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(text), Game::GetLocTxt(LKeys::OK),
                    [this](bool, bool) { ContinueToMainMenu(); });
  }
}

// ---- members ----

int RoomNetworkManager::totalActivePlayers() const {
  return inRoom() ? static_cast<int>(client_->Players().size()) : 0;
}

std::vector<RoomMember> RoomNetworkManager::players() const {
  std::vector<RoomMember> out;
  if (!inRoom()) return out;
  for (const auto& p : client_->Players())
    out.push_back(memberOf(p));
  return out;
}

std::optional<RoomMember> RoomNetworkManager::getPlayer(int actorNumber) const {
  if (!inRoom()) return std::nullopt;
  if (const room::RoomPlayer* p = client_->Player(actorNumber)) return memberOf(*p);
  return std::nullopt;
}

int RoomNetworkManager::getTrueAIsCount() const {
  GameScene* gameScene = table();
  return gameScene ? gameScene->getTrueAIsCount() : 0;
}

bool RoomNetworkManager::isPlayerExists(int actorNumber) const {
  return inRoom() && client_->Player(actorNumber) != nullptr;
}

}  // namespace ruvo
