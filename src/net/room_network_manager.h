// The game's one gateway to the room service: connects with the session ticket of the guest login, finds
// or creates the room of an online table (random by "GameMode" and seat count, private by a four-digit
// code), publishes the local member's profile and flags as player properties, carries every table message
// over the room's RPCs, reconnects and rejoins after a lost connection, and does the host's bookkeeping.
// It calls the attached GameScene directly for everything table-related; the static events are for
// everyone else (HUD ping, tools).
//
// Files: room_network_manager.cpp (connection and rooms), room_network_messages.cpp (the table messages
// and properties), room_network_host.cpp (host role, state requests, pauses, leaving for a new room),
// room_network_chat.cpp (the chat service: its connection and the room's chat channel).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/localization/l_keys.h"
#include "net/chat_manager.h"
#include "platform/engine/event.h"
#include "platform/engine/singleton.h"
#include "platform/room/room_client.h"
#include "table/table_network.h"

namespace ruvo {

class GameScene;
class OnlineServices;

// One backend friend as the presence layer knows it.
struct BackendFriendData {
  std::string backendID;  // also the friend's chat user id
  std::string backendName;
  bool isOnline = false;  // the last status the chat service reported; false until one came
};

struct GameDataRequest {
  int fromPlayer = 0;
};

// What a client has seen of its table's consistency, for the headless client and tests.
struct TableConsistency {
  int desyncs = 0;       // this game: hash mismatches with the host and refused moves
  int totalDesyncs = 0;  // since start
  int refusedMoves = 0;  // since start, by the room layer (a move sent for another member's seat)
  int snapshots = 0;     // running tables received and applied
};

// The actor of the room member who sent a line on the room's chat channel, -1 when the sender (a chat user
// id, i.e. a backend player id) is no active member of the room: the channel is open to anyone who knows
// its name, so lines of strangers never reach the table. `ownUserId` is the local player's chat id.
int ChatSenderActor(const std::vector<RoomMember>& members, const std::string& sender,
                    const std::string& ownUserId);

class RoomNetworkManager : public engine::KeepFirstSingleton<RoomNetworkManager>, public TableNetwork {
 public:
  static RoomNetworkManager* instance() { return Instance(); }

  using OnRoomServiceConnected = std::function<void(bool success)>;
  // One-shot continuation of the running connection attempt; cleared after each run.
  static inline OnRoomServiceConnected onConnectedToRoomServiceEvent;
  static inline engine::Event<bool, bool> onJoinedRoomEvent;                          // isMaster, isRejoin
  static inline engine::Event<const RoomMember&, bool> onPlayerConnectedEvent;        // member, isRejoined
  static inline engine::Event<const RoomMember&, bool> onRoomPlayerLeftTheRoomEvent;  // member, intentional
  static inline engine::Event<int> onRoomPingBroadcastEvent;                          // round trip in ms
  static inline engine::Event<const std::string&> onChatMessageRevd;
  static inline engine::Event<> onPrepareForChat;
  // A table chat line arrived: the sender's actor, the text, and whether it came over the chat service
  // (else over the room's "receiveChatMsg").
  static inline engine::Event<int, const std::string&, bool> onTableChatEvent;
  // A private chat message of another user (sender's backend id, text), for the presence layer.
  static inline engine::Event<const std::string&, const std::string&> onPrivateChatMessageEvent;
  // Raised when the connection is gone for good (no rejoin possible) with the reason, before the dialog.
  static inline engine::Event<const std::string&> onConnectionLostEvent;

  static constexpr int PLAYER_BG_TIMEOUT = 1800;
  static constexpr int EMPTY_ROOM_TTL = 300000;
  static constexpr int PLAYER_ROOM_TTL = 20000;
  static constexpr int kAiIdOffset = 30;
  // The room this device last sat in and when it was last there (unix seconds): a process that ended at
  // a table (killed, crashed) takes its seat back when it starts again within the player time-to-live.
  static constexpr const char* kLastRoomKey = "lastRoomName";
  static constexpr const char* kLastRoomTimeKey = "lastRoomTime";

  // Where the services are and how to log in; set by the application before the first online table.
  static inline OnlineServices* services = nullptr;

  // Lifecycle.
  void AwakeSingleton() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Connection and rooms.
  void Connect();
  void ConnectToRoomService(OnRoomServiceConnected callback);
  void JoinRandomRoom() override;
  void CreateRoom(const std::string& roomName, int maxPlayers, const wire::Properties& roomProperties,
                  const std::vector<std::string>& lobbyProperties, bool isVisible);
  void CreatePrivateRoom(int maxPlayers) override;
  void JoinRoom(const std::string& roomName) override;
  void closeRoom() override;
  bool isRoomOpen() const override;
  void DisconnectFromRoomService(bool manualDisconnection) override;
  void DisconnectFromRoomServiceEx();
  void ContinueToMainMenu();
  bool CheckForNewVersion();
  void attachTable(GameScene* table, bool freshTable) override;
  void resetStates();
  int getTrueAIsCount() const;
  void startCheckingForInternet() override;
  void clearManualDisconnection() override { manualDisconnection = false; }
  // Whether the device reaches the services (the configured server's health check).
  bool isConnectedToInternet() const;

  // Room state.
  bool isConnectedAndReady() const override { return client_ && client_->IsConnectedAndReady(); }
  bool inRoom() const override { return client_ && client_->InRoom(); }
  bool wasInRoom() const override { return wasInRoom_; }
  bool isNetworkInterrupted() const override { return mIsNetworkInterupted; }
  bool isRejoined() const override { return mIsRejoined; }
  void clearRejoined() override { mIsRejoined = false; }
  int localPlayerID() const { return client_ ? client_->LocalActor() : -1; }
  int localActorNumber() const override { return localPlayerID(); }
  int masterActorNumber() const override { return inRoom() ? client_->Master() : -1; }
  std::string roomCode() const { return inRoom() ? client_->RoomName() : std::string(); }
  int totalActivePlayers() const;
  int maxPlayers() const override;
  std::vector<RoomMember> players() const override;
  std::optional<RoomMember> getPlayer(int actorNumber) const;
  bool isPlayerExists(int actorNumber) const override;
  room::RoomClient* client() { return client_.get(); }

  // Properties (values are encoded as the property codec says; "GameMode" is plain).
  void UpdatePlayerCustomProperties(const std::string& key, const nlohmann::json& value);
  void UpdateRoomCustomProperties(const std::string& key, const nlohmann::json& value);
  std::optional<nlohmann::json> GetCustomProperties(const std::string& key, int actorNumber) const;
  std::optional<nlohmann::json> GetRoomCustomProperties(const std::string& key) const;
  bool playerFlag(const std::string& key, int actorNumber) const;
  std::optional<PlayerProfileCC> playerProfile(int actorNumber) const;
  bool isJoinNewForNewGame() const override;
  void setLeaveRoom() override { UpdateRoomCustomProperties("leaveRoom", true); }
  void setRejoining(bool rejoining) override { UpdatePlayerCustomProperties("rejoining", rejoining); }

  // Table messages (TableNetwork).
  bool canReceiveRPC() const override;
  bool amIMaster() const override;
  bool isMaster() const { return amIMaster(); }
  bool isAllOthersAreAI() const override;
  void resetForNewRound() override;
  void onInitPlayerList(const std::vector<int>& ids, const std::vector<std::string>& names,
                        const std::vector<int>& profileIds, const std::vector<int>& bets) override;
  void onSendNumOfPlayers(int numPlayers) override;
  void onShareDeck(int round, const std::vector<std::string>& deck) override;
  void onSetTurn(int playerId) override;
  void onDeckTapByPlayer(int playerId) override;
  void onDiscardSlotTap(int playerId, const std::string& slot, const std::string& card, int color) override;
  void onColorChanged(int color) override;
  void onPassByPlayer(int playerId) override;
  void onEndTurnTap(int playerId, int ruvoPenalty) override;
  void onPlayerShoutsRuvo(int playerId, int forPlayerId) override;
  void onTurnOver(int curPlayerId, int senderId, bool forceSwitch) override;
  void onPlayerRejoined(int playerId) override;
  void onLeaveAndJoinNewRoom() override;
  void leaveGameAndJoinNewRoom() override;
  void leaveRoomLeftOut() override;
  void requestPlayerProfile(int playerId) override;
  void SendMessageToRoomChat(const std::string& message) override;
  // Chat service (room_network_chat.cpp). Table chat lines go over the room's channel while it is
  // subscribed, else over the room's RPC, so a table whose chat connection is down still chats.
  void InitChat();
  void DisconnectChat();
  void SubscribeToRoomChat();
  void UnSubscribeFromRoomChat();
  bool SendPrivateMessage(const std::string& recipient, const std::string& message);
  static std::string RoomChatChannel(const std::string& roomName) { return "roomChat_" + roomName; }
  bool roomChatReady() const {
    return chat_ && !roomChatChannel_.empty() && chat_->Subscribed(roomChatChannel_);
  }
  ChatManager* chatClient() { return chat_.get(); }

  // Presence, friend requests and table invitations over the chat service (room_network_presence.cpp).
  // A request's answer is taken only from a player this client asked, and an invitation only as coming
  // from the user the service stamped as its sender.
  static std::string FriendsChannel();
  void SubscribeToFriendsChannel();
  void UpdateBackendFriends();
  // Tells the player the request went out, then sends it to `backendId`.
  void AddFriend(const std::string& backendId, const std::string& playerName);
  // Answers of the notification panels, to the sender of the request or invitation.
  void AnswerFriendRequest(const std::string& sender, bool accept);
  void AnswerGameRequest(const std::string& senderID, bool accept);
  // Sends the invitation to the table this client sits at (its room) to a friend.
  void ChallengeFriend(const std::string& backendId, const std::string& friendName);
  // From the menu: the invitation goes out once the private room this client creates next is open.
  void ChallengeFriendOnceRoomIsOpen(const std::string& backendId, const std::string& friendName);
  bool hasPendingChallenge() const { return !pendingChallenge_.backendID.empty(); }
  const std::vector<BackendFriendData>& backendFriends() const { return _backendFriends; }

  // The copy of the table differs from the host's, or a move was refused here: counted, logged in one
  // line, and the running table is asked for.
  void onTableMismatch(const std::string& why);

  // Host duties.
  void updateMasterClient() override;
  void makeMeMasterClient() override;
  void forceSwitchMaster() override;
  bool SwitchMasterClient();
  void getCurrentStateFromMaster(int fromId) override;
  void processGameDataRequests() override;
  bool hasGameRequests() const override { return !mGameDataRequests.empty(); }
  bool hasGameRequestFrom(int playerId) const override;
  int endedTurnAwaitingSuccessor() const override { return endedTurnAwaitingSuccessor_; }
  bool firstTurnNamed() const override { return firstTurnNamed_; }
  bool onSendDealCompleteAck(int playerId) override;
  void OnPaused(bool pause) override;
  bool isAllOthersArePaused() const override;
  bool areThereAnyAIs() const override;
  std::vector<std::string> getAiPlayerList() const override;
  void resetForNewTurn() override;

  const TableConsistency& consistency() const { return consistency_; }
  void clearGameDesyncs() { consistency_.desyncs = 0; }

  // State (names as the game's design has them).
  bool _isConnectedToRoomService = false;
  bool manualDisconnection = false;
  bool isMasterClient = false;
  bool mIsRejoined = false;
  bool mIsNetworkInterupted = false;
  std::string joinedRoomName, mRoomName;
  engine::Handle<GameScene> mGameComp;
  std::vector<GameDataRequest> mGameDataRequests;
  std::chrono::system_clock::time_point pauseTime{};
  bool didQuitApplication = false;

 private:
  // Connection.
  void ensureClient();
  void wireEvents();
  void onConnectionReady();
  void onJoinedRoom(bool rejoined);
  void onJoinFailed(wire::Op op, int32_t code);
  // The dialog of a room that cannot be played (`text`), whose button leaves for the title.
  void showRoomRefusal(ZelkUiFramework::LKeys text);
  void onDisconnected(const std::string& why);
  void onOtherPlayerJoined(const room::RoomPlayer& player, bool rejoined);
  void onOtherPlayerLeft(const room::RoomPlayer& player, bool inactive);
  void onMasterSwitched(int32_t master);
  void disconnectedFromInternetWhenConnected();
  void CheckPing();
  void ShowNoInternetDialog();
  std::string randomRoomName() const;
  std::string privateRoomCode() const;
  RoomMember memberOf(const room::RoomPlayer& player) const;
  GameScene* table() const;

  void markRoom();
  void forgetRoom();
  // With a recent room of the last run: asks to rejoin it and keeps `otherwise` for a refusal; true when
  // it did.
  bool resumeRoomOfLastRun(std::function<void()> otherwise);

  // Messages.
  void send(const std::string& method, wire::RpcTarget target, wire::Values args, bool flush = false,
            int targetActor = 0);
  struct HeldMessage {
    int32_t sender = 0;
    std::string method;
    wire::Values args;
  };
  struct PendingTurn {
    HeldMessage message;
    double deadline = 0;  // engine time
  };
  static constexpr double kTurnWaitSeconds = 3.0;
  static constexpr double kLateAnswerSeconds = 3.0;
  void onRpc(int32_t sender, const std::string& method, const wire::Values& args);
  void handleRpc(int32_t sender, const std::string& method, const wire::Values& args);
  bool tableReadyForTurn() const;
  void releaseHeldMessages();
  void applySetTurn(int32_t sender, const wire::Values& args);
  void applyStateSnapshot(const wire::Values& args);
  void onStateRequested(int fromId);
  void answerStateRequests(bool toEach);
  void onPlayerPausedMessage(int playerId, bool paused);

  void onRoomChatLine(const std::string& sender, const std::string& message);
  void onChatConnected();
  void onPresencePrivateMessage(const std::string& sender, const std::string& message);
  void onPresenceStatus(const std::string& user, int status);
  void sendPendingChallenge();

  std::unique_ptr<room::RoomClient> client_;
  std::unique_ptr<ChatManager> chat_;
  std::string roomChatChannel_;
  std::vector<BackendFriendData> _backendFriends;
  // Players this client sent a friend request / a table invitation to in this run: only their answers
  // count (an "ACCEPTED" makes its sender a backend friend).
  std::set<std::string> askedFriends_, invitedFriends_;
  BackendFriendData pendingChallenge_;
  bool wasInRoom_ = false;
  bool connecting_ = false;
  bool reconnectPending_ = false;
  std::function<void()> resumeFallback_;
  std::optional<PendingTurn> pendingTurn_;
  std::deque<HeldMessage> held_;
  bool turnSinceDeck_ = false;
  bool rejoiningLostTable_ = false;  // the rejoin sent after a table's connection dropped is unanswered
  bool firstTurnNamed_ = false;
  int endedTurnAwaitingSuccessor_ = -1;
  int lastRoundSent_ = -1;
  int lastActorInRoom_ = 0;
  TableConsistency consistency_;
};

}  // namespace ruvo
