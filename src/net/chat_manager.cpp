/*
 * Keeps one chat connection going across losses by numbering its attempts. Start or a due retry
 * runs Attempt, which asks for a login; the answer leads to Connect, and the client's callbacks
 * lead to OnWelcome or OnLost. channels_, friends_ and status_ hold what the game wants and
 * survive a loss, while confirmed_ holds what the current connection acknowledged. Changing
 * *generation_ silences answers of earlier attempts, and ended clients wait in dropped_ until they
 * can be freed.
 */
#include "net/chat_manager.h"

#include <algorithm>

#include "platform/engine/log.h"

namespace ruvo {

ChatManager::ChatManager(engine::DispatchQueue& mainThread, std::function<double()> now, Callbacks callbacks)
    : mainThread_(mainThread), now_(std::move(now)), callbacks_(std::move(callbacks)) {}

ChatManager::~ChatManager() {
  *generation_ = -1;  // a login answer still on its way finds nobody
  // The generation is already -1, which no attempt uses, so a callback raised while the clients
  // are destroyed returns without acting.
  client_.reset();
  dropped_.clear();
}

void ChatManager::Start(LoginSource login, std::string appId) {
  if (started_) return;
  started_ = true;
  login_ = std::move(login);
  appId_ = std::move(appId);
  retryDelay_ = kFirstRetrySeconds;
  retryAt_ = -1;
  Attempt();
}

void ChatManager::Stop() {
  started_ = false;
  // Raised before Disconnect, so the client's farewell callback is outdated and OnLost does not
  // schedule a retry.
  ++*generation_;
  waitingForLogin_ = false;
  retryAt_ = -1;
  if (client_) {
    client_->Disconnect();
    dropped_.push_back(std::move(client_));
  }
  // What the game asked for is forgotten as well; after the next Start it must subscribe and add
  // friends again.
  channels_.clear();
  confirmed_.clear();
  friends_.clear();
  status_ = -1;
}

void ChatManager::Update() {
  // Runs before the early return, so dropped clients are freed even when the manager is stopped.
  dropped_.clear();
  if (!started_ || client_ || waitingForLogin_ || retryAt_ < 0 || now_() < retryAt_) return;
  retryAt_ = -1;
  Attempt();
}

void ChatManager::Attempt() {
  ++attempts_;
  // Set before login_ is called, because the source may answer at once and clear it. The other way
  // round it would stay true and Update would not retry.
  waitingForLogin_ = true;
  const int generation = ++*generation_;
  login_([this, generation, alive = generation_](const Login& login) {
    // Reads the shared counter and not a member, so the test also works when the manager has
    // already been destroyed.
    if (*alive != generation) return;
    waitingForLogin_ = false;
    if (!login.ok) {
      engine::log::Warn("chat: no login for the chat service; trying again in {:.1f} s", retryDelay_);
      ScheduleRetry();
      return;
    }
    Connect(login);
  });
}

void ChatManager::Connect(const Login& login) {
  client_ = std::make_unique<chat::ChatClient>(mainThread_, Listener());
  client_->Connect(login.host, login.port, appId_, login.ticket, login.tls, login.caFile);
}

chat::ChatListener ChatManager::Listener() {
  // Each client's callbacks act only while it is the current one.
  const int generation = *generation_;
  // The client_ test is needed besides the number: OnLost moves the client away without changing
  // the generation, and late callbacks of that client must not act.
  auto current = [this, generation, alive = generation_] { return *alive == generation && client_; };
  chat::ChatListener l;
  l.onConnected = [this, current] {
    if (current()) OnWelcome();
  };
  l.onDisconnected = [this, current](const std::string& why) {
    if (current()) OnLost(why);
  };
  l.onSubscribed = [this, current](const std::vector<std::string>& channels,
                                   const std::vector<bool>& results) {
    if (!current()) return;
    std::vector<std::string> confirmed;
    for (size_t i = 0; i < channels.size(); ++i) {
      // A missing result counts as refused: channels a and b with a single true confirm only a. A
      // channel given up while its confirmation was on the way is skipped too.
      if (i >= results.size() || !results[i] || !channels_.count(channels[i])) continue;
      confirmed_.insert(channels[i]);
      confirmed.push_back(channels[i]);
    }
    if (!confirmed.empty() && callbacks_.onSubscribed) callbacks_.onSubscribed(confirmed);
  };
  l.onUnsubscribed = [this, current](const std::vector<std::string>& channels) {
    if (!current()) return;
    for (const auto& c : channels)
      confirmed_.erase(c);
  };
  l.onChannelMessage = [this, current](const std::string& channel, const std::string& sender,
                                       const std::string& message) {
    if (current() && confirmed_.count(channel) && callbacks_.onChannelMessage)
      callbacks_.onChannelMessage(channel, sender, message);
  };
  l.onPrivateMessage = [this, current](const std::string& sender, const std::string&,
                                       const std::string& message) {
    if (current() && sender != userId_ && callbacks_.onPrivateMessage)
      callbacks_.onPrivateMessage(sender, message);
  };
  l.onStatusUpdate = [this, current](const std::string& user, int status, bool, const std::string&) {
    if (current() && callbacks_.onStatusUpdate) callbacks_.onStatusUpdate(user, status);
  };
  l.onError = [](int code, const std::string& message) { engine::log::Warn("chat: {} ({})", message, code); };
  return l;
}

void ChatManager::OnWelcome() {
  userId_ = client_->UserId();
  // Reset on the welcome and not on a successful login, so a service that hands out tickets but
  // drops connections still meets growing pauses.
  retryDelay_ = kFirstRetrySeconds;
  confirmed_.clear();
  // The service keeps nothing of a connection that ended: ask again for what the game holds.
  if (!channels_.empty()) client_->Subscribe({channels_.begin(), channels_.end()});
  if (!friends_.empty()) client_->AddFriends({friends_.begin(), friends_.end()});
  if (status_ >= 0) client_->SetOnlineStatus(status_, statusMessage_);
  if (callbacks_.onConnected) callbacks_.onConnected();
}

void ChatManager::OnLost(const std::string& why) {
  confirmed_.clear();
  // Leaves client_ empty, which Update requires before it starts the next attempt.
  dropped_.push_back(std::move(client_));
  if (!started_) return;
  engine::log::Warn("chat: connection ended ({}); trying again in {:.1f} s", why, retryDelay_);
  ScheduleRetry();
}

// Uses the current pause, then doubles it for the next time: 0.5, 1, 2, 4, 8, 16, then 30 because
// 32 is capped.
void ChatManager::ScheduleRetry() {
  retryAt_ = now_() + retryDelay_;
  retryDelay_ = std::min(retryDelay_ * 2, kLongestRetrySeconds);
}

// Without a connection the channel is only remembered, and OnWelcome asks for it later.
void ChatManager::Subscribe(const std::string& channel) {
  if (channel.empty() || !started_) return;
  channels_.insert(channel);
  if (Connected()) client_->Subscribe({channel});
}

void ChatManager::Unsubscribe(const std::string& channel) {
  if (!channels_.erase(channel)) return;
  // Removed without waiting for the service, so messages still arriving for this channel are
  // dropped at once.
  confirmed_.erase(channel);
  if (Connected()) client_->Unsubscribe({channel});
}

// Fails between Subscribe and the service's confirmation as well. True means the message was
// handed to the client, not that it was delivered.
bool ChatManager::Publish(const std::string& channel, const std::string& message) {
  if (!Connected() || !Subscribed(channel)) return false;
  client_->Publish(channel, message);
  return true;
}

bool ChatManager::SendPrivateMessage(const std::string& to, const std::string& message) {
  if (!Connected() || to.empty()) return false;
  client_->SendPrivateMessage(to, message);
  return true;
}

void ChatManager::AddFriends(const std::vector<std::string>& userIds) {
  if (!started_) return;
  friends_.insert(userIds.begin(), userIds.end());
  // Sends only the ids just given; the whole set goes out in OnWelcome.
  if (Connected() && !userIds.empty()) client_->AddFriends(userIds);
}

void ChatManager::RemoveFriends(const std::vector<std::string>& userIds) {
  for (const auto& id : userIds)
    friends_.erase(id);
  if (Connected() && !userIds.empty()) client_->RemoveFriends(userIds);
}

// Only the latest status is kept. OnWelcome sends it again if it is 0 or more, since negative
// values stand for none.
void ChatManager::SetOnlineStatus(int status, const std::string& message) {
  if (!started_) return;
  status_ = status;
  statusMessage_ = message;
  if (Connected()) client_->SetOnlineStatus(status, message);
}

}  // namespace ruvo
