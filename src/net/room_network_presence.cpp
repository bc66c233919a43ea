// Presence and invitations over the chat service: the friends channel, the friends' online state, friend
// requests and their answers, and invitations to a private table. A private message's sender is the user
// the service stamped; the texts inside a message (names, the record's sender id) are the sender's own
// claims and are never trusted to say who sent it.
#include "backend/backend_manager.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "net/presence_messages.h"
#include "net/room_network_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "ui/game_skins.h"

namespace ruvo {

using ZelkUiFramework::LKeys;

namespace {

std::string Text(LKeys key) {
  return Game::GetLocTxt(key);
}

std::string InvitationModeName(Game::PlayModes mode) {
  // There is no default case, so a compiler that checks enum switches can point out a mode added
  // later. The return below serves values outside the enumerators.
  switch (mode) {
    case Game::PlayModes::Offline:
      return "Offline";
    case Game::PlayModes::OnlineRandom:
      return "OnlineRandom";
    case Game::PlayModes::OnlinePrivate:
      return "OnlinePrivate";
  }
  return "OnlinePrivate";
}

}  // namespace

// Title and version are both part of the name, so clients that differ in either one use different
// channels.
std::string RoomNetworkManager::FriendsChannel() {
  const auto& skin = ZelkUiFramework::GameSkinData::gameSkin().currentGameData();
  return "friends_" + skin.gameTitle + std::to_string(skin.gameVersion);
}

void RoomNetworkManager::onChatConnected() {
  // The friends channel belongs to the menus; a table joins only its room's channel.
  const engine::Scene* active = GetEngine().Scenes().ActiveScene();
  // Having no active scene counts as being in the menus.
  if (!active || active->Name() != Game::GAMESCENENAME) SubscribeToFriendsChannel();
}

void RoomNetworkManager::SubscribeToFriendsChannel() {
  // Before the chat has started this does nothing; onChatConnected makes the call again once it is
  // up.
  if (chat_ && chat_->Started()) chat_->Subscribe(FriendsChannel());
}

void RoomNetworkManager::UpdateBackendFriends() {
  if (!chat_ || !chat_->Started()) return;
  BackendManager* backend = BackendManager::instance();
  if (!backend || !Game::isConnectedToInternet()) return;
  // The reply may come after this manager is gone, so the callback holds a handle it can test
  // instead of a bare pointer.
  auto self = HandleAs<RoomNetworkManager>();
  backend->GetFriendsList([self](bool ok, const std::vector<ZelkUiFramework::FriendEntry>& friends) {
    // A failed or empty reply leaves the current friends and their chat subscriptions as they are.
    if (!self || !ok || friends.empty() || !self->chat_) return;
    std::vector<std::string> old;
    for (const auto& f : self->_backendFriends)
      old.push_back(f.backendID);
    // The old ids are removed before the new ones are added. In the other order, a friend on both
    // lists would be added and then removed again.
    if (!old.empty()) self->chat_->RemoveFriends(old);
    std::vector<BackendFriendData> fresh;
    std::vector<std::string> ids;
    for (const auto& f : friends) {
      // Without this carry-over, a refresh would mark an online friend as offline, and the next
      // status report would announce them a second time.
      bool online = false;  // a friend already reported keeps its state until the service reports again
      for (const auto& known : self->_backendFriends)
        if (known.backendID == f.playerId) online = known.isOnline;
      fresh.push_back({f.playerId, f.displayName, online});
      ids.push_back(f.playerId);
    }
    // The list is replaced before the chat is told, so a status report for a newly added friend
    // finds an entry in onPresenceStatus.
    self->_backendFriends = std::move(fresh);
    self->chat_->AddFriends(ids);
  });
}

void RoomNetworkManager::onPresenceStatus(const std::string& user, int status) {
  for (auto& f : _backendFriends) {
    if (f.backendID != user) continue;
    // Invisible counts as offline, and all other statuses as online. A change from one online
    // status to another therefore raises no notice.
    const bool online = status != chat::Status::kOffline && status != chat::Status::kInvisible;
    if (online == f.isOnline) return;  // the same state again (a reconnection) is no news
    f.isOnline = online;
    Game::onGameNotificationEvent.Raise(f.backendName + " " +
                                        Text(online ? LKeys::ISONLINE : LKeys::WENTOFFILINE));
    return;
  }
}

void RoomNetworkManager::AddFriend(const std::string& backendId, const std::string& playerName) {
  if (backendId.empty() || backendId == PlayerProfile::backendID()) return;
  Game::onGameNotificationEvent.Raise(Text(LKeys::SENTFRIENDREQUESTTO) + " " + playerName);
  // Remembered before the request goes out, because onPresencePrivateMessage drops answers from
  // anyone not in this set. Asking twice still leaves one entry, which the first answer uses up.
  askedFriends_.insert(backendId);
  SendPrivateMessage(backendId,
                     presence::JoinPrivateMessage(PlayerProfile::playerName(), presence::kFriendRequest));
}

void RoomNetworkManager::AnswerFriendRequest(const std::string& sender, bool accept) {
  if (sender.empty()) return;
  const std::string own = PlayerProfile::playerName();
  // A refusal only sends a message. An acceptance also adds the friend on the backend.
  if (!accept) {
    SendPrivateMessage(
        sender, presence::JoinPrivateMessage(own + " " + Text(LKeys::REJECTEDREQUEST), presence::kRejected));
    return;
  }
  SendPrivateMessage(
      sender, presence::JoinPrivateMessage(own + " " + Text(LKeys::ACCEPTEDREQUEST), presence::kAccepted));
  // The acceptance has been sent by now whatever the backend replies; the friends list is fetched
  // again only if adding succeeded.
  if (BackendManager* backend = BackendManager::instance()) {
    auto self = HandleAs<RoomNetworkManager>();
    backend->AddFriend(sender, [self](bool ok, const std::optional<ZelkUiFramework::BackendError>&) {
      if (ok && self) self->UpdateBackendFriends();
    });
  }
}

// This only tells the inviter the decision. Joining the room is not done here.
void RoomNetworkManager::AnswerGameRequest(const std::string& senderID, bool accept) {
  if (senderID.empty()) return;
  const std::string own = PlayerProfile::playerName();
  if (accept)
    SendPrivateMessage(
        senderID, presence::JoinPrivateMessage(own + " " + Text(LKeys::JOININGTHEGAME), presence::kJoinGame));
  else
    SendPrivateMessage(senderID, presence::JoinPrivateMessage(own + " " + Text(LKeys::REJECTEDREQUEST),
                                                              presence::kRejectGame));
}

void RoomNetworkManager::ChallengeFriend(const std::string& backendId, const std::string& friendName) {
  // An invitation carries the room's name, so none can be sent before there is one.
  if (backendId.empty() || Game::roomName.empty()) return;
  presence::Invitation invitation{InvitationModeName(Game::playMode), Game::roomName,
                                  PlayerProfile::playerName(), PlayerProfile::backendID()};
  // Recorded so that this friend's later answer is shown; answers from players who were not
  // invited are ignored.
  invitedFriends_.insert(backendId);
  SendPrivateMessage(backendId, presence::JoinPrivateMessage(presence::InvitationRecord(invitation),
                                                             presence::kChallengeFriend));
  Game::onGameNotificationEvent.Raise(Text(LKeys::INVITESENT) + " " + friendName);
}

void RoomNetworkManager::ChallengeFriendOnceRoomIsOpen(const std::string& backendId,
                                                       const std::string& friendName) {
  // There is one slot, so a second call before the room opens replaces the first friend.
  pendingChallenge_ = {backendId, friendName, true};
}

void RoomNetworkManager::sendPendingChallenge() {
  // The next room joined takes the invitation or drops it: only the private room this client created
  // carries one.
  const BackendFriendData invited = std::exchange(pendingChallenge_, {});
  // The slot has been emptied by now, so a room that fails any of these tests uses up the
  // invitation. A room joined as a guest, for instance, drops it, and the next private room
  // created does not send it.
  if (invited.backendID.empty() || Game::playMode != Game::PlayModes::OnlinePrivate ||
      GameConsts::PVT_TABLE_MODE != GameConsts::PvtTableMode::Create || !isMasterClient || mIsRejoined)
    return;
  ChallengeFriend(invited.backendID, invited.backendName);
}

void RoomNetworkManager::onPresencePrivateMessage(const std::string& sender, const std::string& message) {
  if (sender.empty() || sender == PlayerProfile::backendID()) return;
  const auto parsed = presence::SplitPrivateMessage(message);
  if (!parsed) return;
  const std::string& command = parsed->command;
  if (command == presence::kFriendRequest) {
    // The record pairs the id stamped by the service with the name from the message body, so a
    // later answer goes to the user who really sent the request.
    Game::onFriendRequestEvent.Raise(presence::FriendRequestRecord({sender, parsed->body}));
  } else if (command == presence::kAccepted || command == presence::kRejected) {
    // Only a player asked in this run may answer; an unasked "ACCEPTED" would make a stranger a friend.
    if (!askedFriends_.erase(sender)) {
      engine::log::Warn("presence: an answer to a friend request nobody sent, from {}, dropped", sender);
      return;
    }
    // Each side adds the other on its own backend account: the accepting player in
    // AnswerFriendRequest, the asking player here. A rejection changes no list and only shows its
    // text.
    if (command == presence::kAccepted)
      if (BackendManager* backend = BackendManager::instance()) {
        auto self = HandleAs<RoomNetworkManager>();
        backend->AddFriend(sender, [self](bool ok, const std::optional<ZelkUiFramework::BackendError>&) {
          if (ok && self) self->UpdateBackendFriends();
        });
      }
    Game::onGameNotificationEvent.Raise(parsed->body);
  } else if (command == presence::kChallengeFriend) {
    auto invitation = presence::ParseInvitation(parsed->body);
    // An invitation that cannot be parsed ends here as well as one whose claimed sender differs
    // from the stamped one.
    if (!invitation || invitation->senderID != sender) {
      engine::log::Warn("presence: an invitation from {} that names another sender, dropped", sender);
      return;
    }
    Game::onGameRequestEvent.Raise(presence::InvitationRecord(*invitation));
  } else if (command == presence::kJoinGame || command == presence::kRejectGame) {
    if (!invitedFriends_.count(sender)) return;
    // A refusal uses up the invitation, so a repeated one is not shown. Joining keeps the entry,
    // and a later refusal from the same friend still gets through.
    if (command == presence::kRejectGame) invitedFriends_.erase(sender);
    Game::onGameNotificationEvent.Raise(parsed->body);
  }
}

}  // namespace ruvo
