// The chat service at the table: the connection (started with the room connection, on the same guest
// ticket), the room's channel "roomChat_" + room name (joined with the room, left with it), and the table's
// chat lines over it.
#include <chrono>

#include "cards/game.h"
#include "net/online_services.h"
#include "net/room_network_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "table/game_scene.h"
#include "ui/game_skins.h"

namespace ruvo {

int ChatSenderActor(const std::vector<RoomMember>& members, const std::string& sender,
                    const std::string& ownUserId) {
  if (sender.empty()) return -1;
  // One's own lines come back from the channel; a second client of the same player is not this one.
  if (sender == ownUserId)
    for (const auto& m : members)
      if (m.isLocal) return m.actorNumber;
  for (const auto& m : members)
    if (!m.isLocal && !m.isInactive && m.profile && m.profile->backendID() == sender) return m.actorNumber;
  return -1;
}

void RoomNetworkManager::InitChat() {
  if (chat_ && chat_->Started()) return;
  if (!chat_) {
    ChatManager::Callbacks callbacks;
    callbacks.onConnected = [this] { onChatConnected(); };
    callbacks.onSubscribed = [this](const std::vector<std::string>& channels) {
      bool friends = false;
      for (const auto& c : channels) {
        engine::log::Info("chat: on channel {}", c);
        friends = friends || c == FriendsChannel();
      }
      chat_->SetOnlineStatus(chat::Status::kOnline);
      if (friends) UpdateBackendFriends();
    };
    callbacks.onChannelMessage = [this](const std::string& channel, const std::string& sender,
                                        const std::string& message) {
      if (channel != roomChatChannel_) return;
      Game::onMessageRecievedEvent.Raise(sender, message);
      onRoomChatLine(sender, message);
    };
    callbacks.onPrivateMessage = [this](const std::string& sender, const std::string& message) {
      onPrivateChatMessageEvent.Raise(sender, message);
      onPresencePrivateMessage(sender, message);
    };
    callbacks.onStatusUpdate = [this](const std::string& user, int status) {
      onPresenceStatus(user, status);
    };
    auto now = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    chat_ = std::make_unique<ChatManager>(GetEngine().Dispatch(), now, std::move(callbacks));
  }
  // Every attempt asks for the ticket again: after a server restart the login may have to be redone.
  auto login = [](std::function<void(const ChatManager::Login&)> done) {
    OnlineServices* online = services;
    if (!online) return done({});
    online->EnsureLoggedIn([online, done](bool ok) {
      ChatManager::Login login;
      login.ok = ok && online->LoggedIn();
      login.host = online->Address().host;
      login.port = online->Address().port;
      login.tls = online->Address().tls;
      login.caFile = online->Address().caFile;
      login.ticket = online->Ticket();
      done(login);
    });
  };
  const auto& skin = ZelkUiFramework::GameSkinData::gameSkin().currentGameData();
  chat_->Start(login, skin.chatServiceAppID.empty() ? "ruvo" : skin.chatServiceAppID);
}

void RoomNetworkManager::DisconnectChat() {
  if (!chat_) return;
  didQuitApplication = true;
  roomChatChannel_.clear();
  chat_->Stop();
}

void RoomNetworkManager::SubscribeToRoomChat() {
  if (Game::roomName.empty()) return;
  InitChat();
  const std::string channel = RoomChatChannel(Game::roomName);
  if (channel == roomChatChannel_) return;
  UnSubscribeFromRoomChat();
  roomChatChannel_ = channel;
  chat_->Subscribe(channel);
}

void RoomNetworkManager::UnSubscribeFromRoomChat() {
  if (roomChatChannel_.empty()) return;
  if (chat_) chat_->Unsubscribe(roomChatChannel_);
  roomChatChannel_.clear();
}

bool RoomNetworkManager::SendPrivateMessage(const std::string& recipient, const std::string& message) {
  return chat_ && chat_->SendPrivateMessage(recipient, message);
}

void RoomNetworkManager::SendMessageToRoomChat(const std::string& message) {
  if (message.empty()) return;
  if (chat_ && chat_->Publish(roomChatChannel_, message)) return;
  // The chat service is not there (yet, or any more): the room carries the line instead.
  send("receiveChatMsg", wire::RpcTarget::kAll, {localPlayerID(), message});
}

void RoomNetworkManager::onRoomChatLine(const std::string& sender, const std::string& message) {
  const int actor = ChatSenderActor(players(), sender, chat_ ? chat_->UserId() : std::string());
  if (actor < 0) {
    engine::log::Warn("chat: a line on {} from {}, who is not at this table, dropped", roomChatChannel_,
                      sender);
    return;
  }
  onTableChatEvent.Raise(actor, message, true);
  if (GameScene* gameScene = table()) gameScene->onReceiveChatMsg(actor, message);
}

}  // namespace ruvo
