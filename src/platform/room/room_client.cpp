/*
 * Keeps the client's side of a room session: a state machine from disconnected over connecting,
 * connected and joining to in-room, with a local copy of the room. Requests are encoded into an
 * outbox that Service() flushes, while replies and events are decoded on the I/O thread and posted
 * to an inbox that Service() drains, so the copy of the room changes on the caller's thread. The
 * generation number ties posted work to one connection, and work from an earlier one is dropped.
 * Service() has to be called regularly, or neither direction moves.
 */
#include "platform/room/room_client.h"

#include "platform/net/websocket_client.h"

namespace ruvo::room {

using namespace ruvo::wire;

namespace {

// Only differences between two readings mean anything; a steady clock keeps them right when the
// wall clock is changed.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The operations whose answer ends kJoining, by entering a room, failing or being redirected.
bool IsJoinOp(Op op) {
  return op == Op::kCreateRoom || op == Op::kJoinRoom || op == Op::kJoinRandom;
}

}  // namespace

RoomClient::RoomClient() : socket_(std::make_unique<net::WebSocketClient>()) {}

RoomClient::~RoomClient() {
  // Goes first because its destructor joins the I/O thread, whose callbacks use this object's
  // inbox and other members.
  socket_.reset();
}

bool RoomClient::Connect(const RoomClientSettings& settings) {
  if (state_ != ClientState::kDisconnected) return false;
  settings_ = settings;
  redirectJoin_.reset();
  redirects_ = 0;
  OpenSocket();
  return true;
}

// Starts a connection to the host in settings_, both for Connect() and for a redirect. Each call
// takes a new generation that the callbacks capture: if they hold 3 and the counter has moved to
// 4, what they post is ignored.
void RoomClient::OpenSocket() {
  state_ = ClientState::kConnecting;
  // -1 until the first pong of this connection is measured.
  rttMs_ = -1;
  const uint64_t generation = ++generation_;
  net::WebSocketClient::Options options;
  options.idleTimeout = settings_.disconnectTimeout;
  options.connectTimeout = settings_.connectTimeout;
  options.tls = settings_.tls;
  options.caFile = settings_.caFile;
  net::WebSocketClient::Callbacks callbacks;
  callbacks.onOpen = [this, generation] {
    HandshakeOp hello{settings_.appId, settings_.gameVersion, settings_.ticket, settings_.nickname};
    // Goes straight to the socket, since Queue() drops frames while the state is kConnecting.
    if (generation == generation_) socket_->Send(EncodeFrame(OperationFrame(Op::kHandshake, 0, hello)));
  };
  callbacks.onMessage = [this, generation](std::string bytes) { OnMessage(generation, std::move(bytes)); };
  callbacks.onClosed = [this, generation](std::string why) {
    inbox_.Post([this, generation, why = std::move(why)] {
      // Compared when the inbox is drained, not when posted, because the connection may be
      // replaced in between.
      if (generation == generation_) Lost(why);
    });
  };
  socket_->Connect(settings_.host, settings_.port, "/room", options, std::move(callbacks));
}

void RoomClient::FollowRedirect(Op op, const RedirectReply& redirect) {
  constexpr int kMaxRedirects = 3;
  // Three redirects in a row are followed. The fourth ends the join with onJoinFailed, and the
  // connection at hand is kept.
  if (++redirects_ > kMaxRedirects) {
    state_ = ClientState::kConnected;
    redirects_ = 0;
    if (events_.onJoinFailed) events_.onJoinFailed(op, error::kInternal);
    return;
  }
  // The old node's connection goes (its callbacks end with the generation); the new one joins by name.
  redirectOp_ = op;
  // The rejoin flag counts only for kJoinRoom: a create or random join leaves pendingRejoin_ as an
  // earlier call set it.
  redirectJoin_ = JoinRoomOp{redirect.room, op == Op::kJoinRoom && pendingRejoin_};
  // These frames were meant for the node being left.
  outbox_.clear();
  settings_.host = redirect.host;
  settings_.port = static_cast<uint16_t>(redirect.port);
  OpenSocket();
}

// Flushes first, because Close() still sends what the socket has queued. The state changes later,
// when the socket's onClosed has been posted and Service() runs Lost().
void RoomClient::Disconnect() {
  if (state_ == ClientState::kDisconnected) return;
  Flush();
  socket_->Close();
}

// Unlike Disconnect(), this throws away what has not been sent.
void RoomClient::DropConnection() {
  if (state_ == ClientState::kDisconnected) return;
  outbox_.clear();
  socket_->Abort();
}

// The single end for a connection that closes or fails by itself. A connection lost before its
// handshake was answered gives onConnected(false) and then onDisconnected; an established one
// gives only the second. The state is reset before either callback, so they already see a
// disconnected client.
void RoomClient::Lost(const std::string& why) {
  // On the way to another node the game was never told of a new connection: it hears of a lost one.
  const bool wasConnecting = state_ == ClientState::kConnecting && !redirectJoin_;
  redirectJoin_.reset();
  state_ = ClientState::kDisconnected;
  outbox_.clear();
  room_ = {};
  // Frames of this connection still waiting in the inbox become stale with this.
  ++generation_;
  if (wasConnecting && events_.onConnected) events_.onConnected(false, error::kInternal);
  if (events_.onDisconnected) events_.onDisconnected(why);
}

// I/O thread: pongs are measured here so the main thread's frame rate does not count; the rest is
// decoded here and applied on the main thread.
void RoomClient::OnMessage(uint64_t generation, std::string bytes) {
  auto frames = std::make_shared<std::vector<Frame>>();
  std::string why;
  // One unreadable message ends the connection and none of its frames are applied; Lost() follows
  // through onClosed.
  if (!DecodeFrames(bytes, frames.get(), &why)) {
    socket_->Close();
    return;
  }
  // Ping answers are taken out here even when their body cannot be read, so Apply() never sees
  // one. A ping stamped 1000 whose answer is decoded at 1045 gives a round trip of 45 ms.
  std::erase_if(*frames, [&](const Frame& frame) {
    if (frame.kind != FrameKind::kResponse || frame.code != static_cast<int32_t>(Op::kPing)) return false;
    PongReply pong;
    if (PongReply::FromBody(frame.body, &pong, &why))
      rttMs_ = static_cast<int>(SteadyMs() - pong.clientTimeMs);
    return true;
  });
  if (frames->empty()) return;
  inbox_.Post([this, generation, frames] {
    for (const auto& frame : *frames) {
      // Tested before every frame, because applying one can end the connection, as a refused
      // handshake or a redirect does; the rest of the batch must then not touch the new state.
      if (generation != generation_) return;
      Apply(frame);
    }
  });
}

// The order matters: draining first brings the state up to date for the ping, and flushing last
// sends what the callbacks queued in the same call. With a last ping at 5000 and an interval of
// 2000, the next goes out in the first call at 7000 or later.
void RoomClient::Service() {
  inbox_.Drain();
  if (IsConnectedAndReady() && SteadyMs() - lastPingMs_ >= settings_.pingInterval.count()) {
    lastPingMs_ = SteadyMs();
    Queue(OperationFrame(Op::kPing, 0, PingOp{lastPingMs_}));
  }
  Flush();
}

void RoomClient::Flush() {
  // Frames delimit themselves, so what is queued leaves in as few messages as fit the server's limit.
  constexpr size_t kMaxMessageBytes = 16 << 10;
  std::string message;
  for (auto& bytes : outbox_) {
    // Frames of 10, 5 and 4 KiB leave as one message of 15 KiB and one of 4. A frame is never
    // split, so one above the limit travels alone.
    if (!message.empty() && message.size() + bytes.size() > kMaxMessageBytes)
      socket_->Send(std::exchange(message, {}));
    message += bytes;
  }
  if (!message.empty()) socket_->Send(std::move(message));
  outbox_.clear();
}

// Drops the frame silently while there is no connection that has passed its handshake. Otherwise
// the frame is encoded now and leaves with the next Flush().
void RoomClient::Queue(Frame frame) {
  if (state_ == ClientState::kDisconnected || state_ == ClientState::kConnecting) return;
  outbox_.push_back(EncodeFrame(frame));
}

// Like the other joins, this is ignored unless the client is connected and outside a room. Moving
// to kJoining at once blocks a second join until the answer arrives, and ApplyResponse() accepts a
// join's answer only in that state.
void RoomClient::CreateRoom(const std::string& name, const wire::RoomOptions& options) {
  if (state_ != ClientState::kConnected) return;
  state_ = ClientState::kJoining;
  Queue(OperationFrame(Op::kCreateRoom, NextRequest(), CreateRoomOp{name, options}));
}

void RoomClient::JoinRoom(const std::string& name) {
  if (state_ != ClientState::kConnected) return;
  state_ = ClientState::kJoining;
  // Remembered so that a redirect can repeat the join with the same flag.
  pendingRejoin_ = false;
  Queue(OperationFrame(Op::kJoinRoom, NextRequest(), JoinRoomOp{name, false}));
}

void RoomClient::RejoinRoom(const std::string& name) {
  if (state_ != ClientState::kConnected) return;
  state_ = ClientState::kJoining;
  pendingRejoin_ = true;
  Queue(OperationFrame(Op::kJoinRoom, NextRequest(), JoinRoomOp{name, true}));
}

void RoomClient::JoinRandomRoom(const Properties& expected, int32_t maxPlayers) {
  if (state_ != ClientState::kConnected) return;
  state_ = ClientState::kJoining;
  Queue(OperationFrame(Op::kJoinRandom, NextRequest(), JoinRandomOp{expected, maxPlayers, std::nullopt}));
}

// The room to create travels inside the random join, so one request and one answer cover both
// outcomes.
void RoomClient::JoinRandomOrCreateRoom(const Properties& expected, int32_t maxPlayers,
                                        const std::string& name, const wire::RoomOptions& create) {
  if (state_ != ClientState::kConnected) return;
  state_ = ClientState::kJoining;
  JoinRandomOp op{expected, maxPlayers, CreateRoomOp{name, create}};
  Queue(OperationFrame(Op::kJoinRandom, NextRequest(), op));
}

// The room is given up locally at once, without waiting for the answer; onLeftRoom fires when the
// answer arrives. The operation is queued before the state changes.
void RoomClient::LeaveRoom(bool becomeInactive) {
  if (state_ != ClientState::kInRoom) return;
  Queue(OperationFrame(Op::kLeaveRoom, NextRequest(), LeaveRoomOp{becomeInactive}));
  state_ = ClientState::kConnected;
  room_ = {};
}

void RoomClient::ListRooms() {
  // A list may also be asked for while a join is still unanswered.
  if (!IsConnectedAndReady() && state_ != ClientState::kJoining) return;
  Queue(Frame{FrameKind::kOperation, static_cast<int32_t>(Op::kListRooms), NextRequest(), error::kOk,
              nlohmann::json::object()});
}

// Only sends the request: the local copy changes when a kPropertiesChanged event arrives.
void RoomClient::SetLocalPlayerProperties(const PropertyUpdate& update) {
  if (!InRoom()) return;
  Queue(OperationFrame(Op::kSetProperties, NextRequest(), SetPropertiesOp{room_.localActor, update}));
}

void RoomClient::SetRoomProperties(const PropertyUpdate& update) {
  if (!InRoom()) return;
  // Actor 0 stands for the room itself, as it does in ApplyEvent().
  Queue(OperationFrame(Op::kSetProperties, NextRequest(), SetPropertiesOp{0, update}));
}

void RoomClient::SetRoomOpen(bool open) {
  if (!InRoom()) return;
  Queue(OperationFrame(Op::kSetRoomFlags, NextRequest(), SetRoomFlagsOp{open, std::nullopt, std::nullopt}));
}

void RoomClient::SetRoomVisible(bool visible) {
  if (!InRoom()) return;
  Queue(
      OperationFrame(Op::kSetRoomFlags, NextRequest(), SetRoomFlagsOp{std::nullopt, visible, std::nullopt}));
}

void RoomClient::SetEmptyRoomTtl(int32_t ms) {
  if (!InRoom()) return;
  // A negative time is sent as 0.
  Queue(OperationFrame(Op::kSetRoomFlags, NextRequest(),
                       SetRoomFlagsOp{std::nullopt, std::nullopt, std::max(0, ms)}));
}

void RoomClient::SetNickname(const std::string& nickname) {
  // Stored in every state, so the next handshake carries the name even when it cannot be sent now.
  settings_.nickname = nickname;
  if (IsConnectedAndReady()) Queue(OperationFrame(Op::kSetNickname, NextRequest(), SetNicknameOp{nickname}));
}

void RoomClient::Rpc(const std::string& method, RpcTarget target, Values args, int32_t targetActor) {
  if (!InRoom()) return;
  const int32_t self = room_.localActor;
  if (target == RpcTarget::kAll || target == RpcTarget::kAllBuffered) {
    // The caller's own copy goes through the inbox, so onRpc does not run inside this call, and
    // the generation test drops it if the connection has ended by then. It takes a copy of args
    // because the frame below moves them away.
    inbox_.Post([this, self, method, args, generation = generation_.load()] {
      if (generation == generation_ && InRoom() && events_.onRpc) events_.onRpc(self, method, args);
    });
  }
  Queue(OperationFrame(Op::kRpc, 0, RpcOp{method, target, targetActor, std::move(args)}));
}

void RoomClient::RequestMaster(int32_t actor) {
  if (!InRoom()) return;
  // The master known here goes along with the wanted one; the answer comes back through
  // onMasterRequestAnswered.
  Queue(OperationFrame(Op::kSetMaster, NextRequest(), SetMasterOp{actor, room_.master}));
}

// Null for an unknown actor. The pointer leads into room_.players, so it must not be kept past a
// leave, a new join or that player's departure.
const RoomPlayer* RoomClient::Player(int32_t actor) const {
  auto it = room_.players.find(actor);
  return it == room_.players.end() ? nullptr : &it->second;
}

std::vector<RoomPlayer> RoomClient::Players() const {
  std::vector<RoomPlayer> players;
  for (const auto& [actor, player] : room_.players)
    players.push_back(player);
  return players;
}

void RoomClient::Apply(const Frame& frame) {
  if (frame.kind == FrameKind::kResponse) return ApplyResponse(frame);
  if (frame.kind == FrameKind::kEvent) return ApplyEvent(frame);
}

// Builds the copy of the room anew, so nothing of an earlier room remains. The state is set before
// the callback, which may then already use the room.
void RoomClient::EnterRoom(const RoomSnapshot& snapshot, bool rejoined) {
  room_ = {};
  room_.name = snapshot.name;
  room_.localActor = snapshot.localActor;
  room_.master = snapshot.master;
  room_.options = snapshot.options;
  for (const auto& p : snapshot.players) {
    room_.players[p.actor] =
        RoomPlayer{p.actor, p.nickname, p.properties, p.inactive, p.actor == snapshot.localActor};
  }
  state_ = ClientState::kInRoom;
  if (events_.onJoinedRoom) events_.onJoinedRoom(rejoined);
}

void RoomClient::ApplyResponse(const Frame& frame) {
  const auto op = static_cast<Op>(frame.code);
  std::string why;
  if (op == Op::kHandshake && redirectJoin_) {
    // The handshake with the node a redirect named: the game still waits for its join.
    if (frame.result == error::kOk) {
      // The answer to this join is accepted only in kJoining. redirectJoin_ stays set until then,
      // so that the answer can be reported under the operation the game called.
      state_ = ClientState::kJoining;
      socket_->Send(EncodeFrame(OperationFrame(Op::kJoinRoom, NextRequest(), *redirectJoin_)));
    } else {
      const Op asked = redirectOp_;
      redirectJoin_.reset();
      // The close below would otherwise lead to a second onDisconnected through Lost().
      ++generation_;
      state_ = ClientState::kDisconnected;
      socket_->Close();
      if (events_.onJoinFailed) events_.onJoinFailed(asked, frame.result);
      if (events_.onDisconnected) events_.onDisconnected("refused by the room's node");
    }
    return;
  }
  if (op == Op::kHandshake) {
    if (frame.result == error::kOk) {
      HandshakeReply reply;
      if (HandshakeReply::FromBody(frame.body, &reply, &why)) playerId_ = reply.playerId;
      state_ = ClientState::kConnected;
    } else {
      // Refused: this answer is the whole story; the close that follows reports nothing more.
      ++generation_;
      state_ = ClientState::kDisconnected;
      socket_->Close();
    }
    if (events_.onConnected) events_.onConnected(frame.result == error::kOk, frame.result);
    return;
  }
  if (IsJoinOp(op)) {
    // An answer that comes when no join is pending changes nothing.
    if (state_ != ClientState::kJoining) return;
    if (frame.result == error::kRedirect) {
      RedirectReply redirect;
      // A redirect that cannot be read falls through and is reported as a failed join with
      // kRedirect.
      if (RedirectReply::FromBody(frame.body, &redirect, &why)) return FollowRedirect(op, redirect);
    }
    // What the game asked for, also when the answer came from the node a redirect named.
    const Op asked = redirectJoin_ ? redirectOp_ : op;
    // Cleared only after asked was taken from it. This join is decided, so the next one starts
    // with a fresh count of redirects.
    redirectJoin_.reset();
    redirects_ = 0;
    if (frame.result != error::kOk) {
      state_ = ClientState::kConnected;
      if (events_.onJoinFailed) events_.onJoinFailed(asked, frame.result);
      return;
    }
    RoomSnapshot snapshot;
    if (!RoomSnapshot::FromBody(frame.body, &snapshot, &why)) {
      state_ = ClientState::kConnected;
      if (events_.onJoinFailed) events_.onJoinFailed(op, error::kInternal);
      return;
    }
    EnterRoom(snapshot, snapshot.rejoined);
    return;
  }
  if (op == Op::kSetMaster) {
    SetMasterReply reply;
    SetMasterReply::FromBody(frame.body, &reply, &why);
    if (events_.onMasterRequestAnswered)
      events_.onMasterRequestAnswered(frame.result == error::kOk, reply.master);
    return;
  }
  if (op == Op::kListRooms && frame.result == error::kOk) {
    RoomListReply reply;
    if (!RoomListReply::FromBody(frame.body, &reply, &why)) {
      if (events_.onError) events_.onError(error::kInternal, "the room list could not be read: " + why);
      return;
    }
    if (events_.onRoomList) events_.onRoomList(reply.rooms);
    return;
  }
  // A refused leave is not caught here and ends in onError below, as does a refused room list.
  if (op == Op::kLeaveRoom && frame.result == error::kOk) {
    if (events_.onLeftRoom) events_.onLeftRoom();
    return;
  }
  // For the remaining operations success is silent. On failure the server's own message is
  // preferred, and the standard text for the code fills in when it is empty or unreadable.
  if (frame.result != error::kOk && events_.onError) {
    NoticeEvent notice;
    NoticeEvent::FromBody(frame.body, &notice, &why);
    events_.onError(frame.result,
                    notice.message.empty() ? std::string(ErrorText(frame.result)) : notice.message);
  }
}

void RoomClient::ApplyEvent(const Frame& frame) {
  std::string why;
  const auto event = static_cast<Event>(frame.code);
  // Handled before the room test, since a notice can also concern a client outside any room.
  if (event == Event::kNotice) {
    NoticeEvent notice;
    NoticeEvent::FromBody(frame.body, &notice, &why);
    if (events_.onError) events_.onError(frame.result, notice.message);
    return;
  }
  if (!InRoom()) return;
  switch (event) {
    case Event::kPlayerJoined: {
      PlayerJoinedEvent e;
      if (!PlayerJoinedEvent::FromBody(frame.body, &e, &why)) return;
      RoomPlayer& player = room_.players[e.player.actor];
      // Overwrites an entry that is already there, so an inactive player who rejoins becomes
      // active again with the properties sent.
      player = RoomPlayer{e.player.actor, e.player.nickname, e.player.properties, false, false};
      if (events_.onPlayerJoined) events_.onPlayerJoined(player, e.rejoined);
      return;
    }
    case Event::kPlayerLeft: {
      PlayerLeftEvent e;
      if (!PlayerLeftEvent::FromBody(frame.body, &e, &why)) return;
      auto it = room_.players.find(e.actor);
      if (it == room_.players.end()) return;
      // A copy, because the entry may be erased before the callback receives the player.
      RoomPlayer player = it->second;
      player.inactive = e.inactive;
      if (e.inactive) {
        // An inactive player stays in the list, marked as such; only a final departure removes the
        // entry.
        it->second.inactive = true;
      } else {
        room_.players.erase(it);
      }
      if (events_.onPlayerLeft) events_.onPlayerLeft(player, e.inactive);
      return;
    }
    case Event::kPropertiesChanged: {
      PropertiesChangedEvent e;
      if (!PropertiesChangedEvent::FromBody(frame.body, &e, &why)) return;
      if (e.actor == 0) {
        // Applied before the callback, so a handler that reads the room sees the new values; the
        // callback also gets just the changes.
        ApplyUpdate(room_.options.customProperties, e.changed);
        if (events_.onRoomPropertiesChanged) events_.onRoomPropertiesChanged(e.changed);
      } else if (auto it = room_.players.find(e.actor); it != room_.players.end()) {
        ApplyUpdate(it->second.properties, e.changed);
        if (events_.onPlayerPropertiesChanged) events_.onPlayerPropertiesChanged(it->second, e.changed);
      }
      return;
    }
    case Event::kRoomFlagsChanged: {
      RoomFlagsChangedEvent e;
      if (!RoomFlagsChangedEvent::FromBody(frame.body, &e, &why)) return;
      room_.options.isOpen = e.isOpen;
      room_.options.isVisible = e.isVisible;
      room_.options.emptyRoomTtlMs = e.emptyRoomTtlMs;
      if (events_.onRoomFlagsChanged) events_.onRoomFlagsChanged();
      return;
    }
    case Event::kMasterSwitched: {
      MasterSwitchedEvent e;
      if (!MasterSwitchedEvent::FromBody(frame.body, &e, &why)) return;
      room_.master = e.master;
      if (events_.onMasterSwitched) events_.onMasterSwitched(e.master, e.previous);
      return;
    }
    case Event::kRpc: {
      RpcEvent e;
      if (!RpcEvent::FromBody(frame.body, &e, &why)) return;
      if (events_.onRpc) events_.onRpc(e.sender, e.method, e.args);
      return;
    }
    case Event::kNicknameChanged: {
      NicknameChangedEvent e;
      if (!NicknameChangedEvent::FromBody(frame.body, &e, &why)) return;
      // The new name shows up in the player list without a callback.
      if (auto it = room_.players.find(e.actor); it != room_.players.end()) it->second.nickname = e.nickname;
      return;
    }
    // Event codes not handled above are ignored and leave the connection as it is.
    default:
      return;
  }
}

}  // namespace ruvo::room
