// The game's connection to the chat service, over `ChatClient`: connects with the session ticket of the
// guest login, keeps the channels, friends and status the game asked for and gives them back to the service
// after every reconnection, and reconnects after a lost connection with a growing pause (the service may be
// restarting), never at all once stopped. Without a connection every send does nothing and says so; the
// table goes on without chat.
//
// `RoomNetworkManager` owns one (InitChat, DisconnectChat, the room channel); the presence layer adds the
// friends channel, private messages and status through the same object. Main thread only: the client's
// callbacks arrive through the engine's dispatch queue, and Update() runs once per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/chat/chat_client.h"

namespace ruvo {

class ChatManager {
 public:
  // Where to connect and as whom; `ok` false when there is no ticket (login failed, services missing).
  struct Login {
    bool ok = false;
    std::string host;
    uint16_t port = 0;
    std::string ticket;
    bool tls = false;
    std::string caFile;
  };
  // Asked before every connection attempt (a ticket may have to be fetched first); answers through `done`,
  // on the main thread, at once or later.
  using LoginSource = std::function<void(std::function<void(const Login&)> done)>;

  struct Callbacks {
    std::function<void()> onConnected;  // each connection, after the kept channels were asked for again
    std::function<void(const std::vector<std::string>& channels)> onSubscribed;  // confirmed ones only
    std::function<void(const std::string& channel, const std::string& sender, const std::string& message)>
        onChannelMessage;
    // Messages of other users only (the service's echo of one's own is dropped here).
    std::function<void(const std::string& sender, const std::string& message)> onPrivateMessage;
    std::function<void(const std::string& user, int status)> onStatusUpdate;
  };

  // Pauses before the next connection attempt: the first retry comes quickly, later ones wait twice as long
  // up to the longest pause; a connection that was welcomed starts the series again.
  static constexpr double kFirstRetrySeconds = 0.5;
  static constexpr double kLongestRetrySeconds = 30.0;

  // `now` gives seconds of a steady clock (tests pass their own).
  ChatManager(engine::DispatchQueue& mainThread, std::function<double()> now, Callbacks callbacks);
  ~ChatManager();
  ChatManager(const ChatManager&) = delete;
  ChatManager& operator=(const ChatManager&) = delete;

  // Starts connecting (InitChat); does nothing while started. `appId` names the application's namespace.
  void Start(LoginSource login, std::string appId);
  // Disconnects for good (DisconnectChat): no reconnection until Start() again.
  void Stop();
  // Once per frame: a retry whose pause has run out connects again; a dropped client is let go here.
  void Update();

  bool Started() const { return started_; }
  bool Connected() const { return client_ && client_->Connected(); }
  // The user id the service confirmed (the backend player id); empty before the first welcome.
  const std::string& UserId() const { return userId_; }
  // Connection attempts so far and the pause before the next one (tests, diagnostics).
  int Attempts() const { return attempts_; }
  // When the next attempt is due on the clock, < 0 while none is waiting.
  double NextAttemptAt() const { return retryAt_; }

  // Channels are kept and asked for again after each reconnection. Subscribed(): confirmed on this
  // connection.
  void Subscribe(const std::string& channel);
  void Unsubscribe(const std::string& channel);
  bool Subscribed(const std::string& channel) const { return confirmed_.count(channel) > 0; }
  // False (nothing sent) unless the channel is subscribed on a live connection.
  bool Publish(const std::string& channel, const std::string& message);
  bool SendPrivateMessage(const std::string& to, const std::string& message);
  // Friends whose presence is reported, and the own status; both kept across reconnections.
  void AddFriends(const std::vector<std::string>& userIds);
  void RemoveFriends(const std::vector<std::string>& userIds);
  void SetOnlineStatus(int status, const std::string& message = "");

 private:
  void Attempt();
  void Connect(const Login& login);
  void OnWelcome();
  void OnLost(const std::string& why);
  void ScheduleRetry();
  chat::ChatListener Listener();

  engine::DispatchQueue& mainThread_;
  std::function<double()> now_;
  Callbacks callbacks_;
  LoginSource login_;
  std::string appId_;
  bool started_ = false;
  bool waitingForLogin_ = false;
  int attempts_ = 0;
  double retryDelay_ = kFirstRetrySeconds;
  double retryAt_ = -1;  // < 0: no retry due
  std::string userId_;
  std::set<std::string> channels_, confirmed_, friends_;
  int status_ = -1;  // -1: never set
  std::string statusMessage_;
  std::unique_ptr<chat::ChatClient> client_;
  // A client whose connection ended, let go on the next Update(): never inside its own callback.
  std::vector<std::unique_ptr<chat::ChatClient>> dropped_;
  // Answers of a login that arrive after Stop() or a newer attempt are ignored.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace ruvo
