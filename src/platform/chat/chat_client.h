// The client of the chat service ("/chat" on the ruvo-server port): channels, private messages and
// friend presence. The connection runs on the WebSocket client's I/O thread; every listener callback runs
// on the main thread, from the dispatch queue's Drain(), in arrival order. Callbacks stop with the client.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/dispatch_queue.h"
#include "platform/net/websocket_client.h"
#include "platform/wire/chat_protocol.h"

namespace ruvo::chat {

using Status = wire::chat::Status;

struct ChatListener {
  std::function<void()> onConnected;  // the service accepted the ticket
  // The connection ended (refused ticket, lost network, Disconnect()); reconnecting is the caller's choice.
  std::function<void(const std::string& why)> onDisconnected;
  std::function<void(const std::vector<std::string>& channels, const std::vector<bool>& results)>
      onSubscribed;
  std::function<void(const std::vector<std::string>& channels)> onUnsubscribed;
  std::function<void(const std::string& channel, const std::string& sender, const std::string& message)>
      onChannelMessage;
  // Also called for the echo of the player's own messages (sender == own user id).
  std::function<void(const std::string& sender, const std::string& to, const std::string& message)>
      onPrivateMessage;
  std::function<void(const std::string& user, int status, bool gotMessage, const std::string& message)>
      onStatusUpdate;
  std::function<void(int code, const std::string& message)> onError;
};

class ChatClient {
 public:
  ChatClient(engine::DispatchQueue& mainThread, ChatListener listener);
  ~ChatClient();

  // Connects as the holder of `ticket` (from the backend's login) within the application `appId`.
  // `tls`: wss://, the certificate checked against the system's authorities or `caFile`.
  void Connect(const std::string& host, uint16_t port, const std::string& appId, const std::string& ticket,
               bool tls = false, const std::string& caFile = "");
  void Disconnect();
  // Main thread: true between onConnected and onDisconnected.
  bool Connected() const { return connected_; }
  // Main thread: the user id the service confirmed.
  const std::string& UserId() const { return userId_; }

  // Sends are dropped while not connected.
  void Subscribe(const std::vector<std::string>& channels);
  void Unsubscribe(const std::vector<std::string>& channels);
  void Publish(const std::string& channel, const std::string& message);
  void SendPrivateMessage(const std::string& to, const std::string& message);
  void AddFriends(const std::vector<std::string>& userIds);
  void RemoveFriends(const std::vector<std::string>& userIds);
  void SetOnlineStatus(int status, const std::string& message = "");

 private:
  void Send(const nlohmann::json& frame);
  void Dispatch(const nlohmann::json& frame);  // main thread

  engine::DispatchQueue& mainThread_;
  ChatListener listener_;
  std::shared_ptr<bool> alive_;  // read and cleared on the main thread only
  bool connected_ = false;
  std::string userId_;
  net::WebSocketClient socket_;  // last: its thread stops before the members it uses go
};

}  // namespace ruvo::chat
