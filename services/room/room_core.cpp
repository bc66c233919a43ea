/*
 * Runs the rooms held by one server node: it creates, finds, fills and removes them and passes
 * properties, flags, calls and master changes between members. The core lock mutex_ guards the
 * table of rooms and the seating; each room's own mutex guards its contents, and where both are
 * held the core lock is taken first. Entering goes through CreateLocked, Seat or Rejoin, which
 * build the entry frames and end in Admit; leaving goes through Depart, which may arm a timer or
 * remove the room. Requests from a seated member use LockOwnRoom and the room lock alone. With a
 * RoomDirectory set, rooms and seats are also reported there, and players can be redirected to
 * other nodes.
 */
#include "services/room/room_core.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/wire/relay_codec.h"
#include "services/cluster/redis_client.h"
#include "services/room/client_session.h"

namespace ruvo::room {

using namespace ruvo::wire;

namespace {

// Picks out the custom properties that the room exposes to the lobby. A key that is listed but has
// no value at the moment is skipped, so the result can be smaller than the list.
Properties LobbyOf(const RoomOptions& options) {
  Properties lobby;
  for (const auto& key : options.lobbyProperties) {
    if (auto it = options.customProperties.find(key); it != options.customProperties.end())
      lobby[key] = it->second;
  }
  return lobby;
}

// Estimates the size of a table as key lengths plus approximate value sizes: a key "map" with a
// value estimated at 10 bytes counts as 13. CreationCheck and SetProperties both measure with it,
// so the limits mean the same in both places.
size_t PropertyBytes(const Properties& table) {
  size_t bytes = 0;
  for (const auto& [key, value] : table)
    bytes += key.size() + ApproximateBytes(value);
  return bytes;
}

}  // namespace

size_t Room::ActiveCount() const {
  return static_cast<size_t>(
      std::count_if(members.begin(), members.end(), [](const auto& m) { return m.second.Active(); }));
}

// Takes the first active member in iteration order, which is the lowest actor number as long as
// members iterates in ascending order. The result 0 stands for nobody, the same value that a room
// without a master carries.
int32_t Room::LowestActive() const {
  for (const auto& [actor, member] : members) {
    if (member.Active()) return actor;
  }
  return 0;
}

// Finds inactive members too, which is how a returning player gets back to a seat kept for it. The
// pointer leads into members and must not be used after that member is erased.
Member* Room::FindPlayer(const std::string& playerId) {
  for (auto& [actor, member] : members) {
    if (member.playerId == playerId) return &member;
  }
  return nullptr;
}

RoomCore::RoomCore(boost::asio::any_io_executor executor, const services::TicketAuthority& tickets,
                   RoomServiceOptions options)
    : executor_(std::move(executor)),
      tickets_(tickets),
      options_(std::move(options)),
      nameRandom_(std::random_device{}()),
      creationsByPlayer_(options_.roomCreationsPerMinute),
      creationsByAddress_(options_.roomCreationsPerMinutePerAddress),
      failedLookupsByPlayer_(options_.failedJoinsPerMinute),
      failedLookupsByAddress_(options_.failedJoinsPerMinutePerAddress) {}

// An empty list of app ids lets every app in; otherwise the id must match an entry exactly.
bool RoomCore::AppAllowed(const std::string& appId) const {
  return options_.appIds.empty() ||
         std::find(options_.appIds.begin(), options_.appIds.end(), appId) != options_.appIds.end();
}

// Call with the core lock held, since it reads spaces_. The raw pointer stays good only while that
// lock keeps the room in the table.
Room* RoomCore::FindRoom(const std::string& space, const std::string& name) {
  auto it = spaces_.find(space);
  if (it == spaces_.end()) return nullptr;
  auto room = it->second.find(name);
  return room == it->second.end() ? nullptr : room->second.get();
}

// A negative request means as long as the server permits. With a maximum of 300000, a request of
// -1 or 400000 gives 300000, 60000 stays 60000, and 0 stays 0, which makes Depart free the seat at
// once.
int32_t RoomCore::EffectivePlayerTtl(int32_t requested) const {
  if (requested < 0 || requested > options_.maxPlayerTtlMs) return options_.maxPlayerTtlMs;
  return requested;
}

// Tests the limits on rooms now open (server, player, address) and on the rate of creation, but
// spends nothing; TakeCreation does that once the creation goes through. A session without an
// address key skips the address limits, as otherwise all such sessions would share one count under
// the empty key.
int32_t RoomCore::CreationRefusal(ClientSession& session, LimitClock::time_point now) {
  const std::string& address = session.addressKey;
  const bool refused = roomCount_ >= options_.maxRooms ||
                       roomsByPlayer_.Of(session.playerId) >= options_.maxRoomsPerPlayer ||
                       (!address.empty() && roomsByAddress_.Of(address) >= options_.maxRoomsPerAddress) ||
                       !creationsByPlayer_.Allows(session.playerId, now) ||
                       (!address.empty() && !creationsByAddress_.Allows(address, now));
  return refused ? error::kTooManyRooms : error::kOk;
}

void RoomCore::TakeCreation(ClientSession& session, LimitClock::time_point now) {
  creationsByPlayer_.Take(session.playerId, now);
  if (!session.addressKey.empty()) creationsByAddress_.Take(session.addressKey, now);
}

// Runs the checks that need no directory. For a named room the answer reveals whether the name
// exists, so a taken name costs one failed lookup, and a player out of that budget is refused
// before the name is looked up. A maxPlayers of 0 passes here and is replaced by the server's
// maximum later.
int32_t RoomCore::CreationCheck(ClientSession& session, const CreateRoomOp& op, LimitClock::time_point now) {
  if (op.options.maxPlayers > options_.maxPlayersPerRoom) return error::kInvalidOperation;
  if (op.options.customProperties.size() > options_.maxPropertiesPerTable ||
      PropertyBytes(op.options.customProperties) > options_.maxRoomPropertyBytes) {
    return error::kPropertiesFull;
  }
  if (!op.name.empty()) {
    if (!NamedLookupAllowed(session, now)) return error::kTooManyFailedJoins;
    if (FindRoom(session.space, op.name)) {
      CountFailedLookup(session, now);
      return error::kRoomExists;
    }
  }
  return CreationRefusal(session, now);
}

// Builds what the directory knows of a room. It carries neither the TTLs nor the properties
// outside the lobby list, so a change to those alone needs no Publish.
DirectoryEntry RoomCore::EntryOf(const Room& room) {
  const auto& o = room.options;
  return DirectoryEntry{room.space,  room.name,           o.maxPlayers,           o.isOpen,
                        o.isVisible, room.tooLargeToJoin, room.ActiveCount() > 0, LobbyOf(o)};
}

void RoomCore::Publish(const Room& room) {
  // The pointer is read once into a local, so the test and the call work on the same value.
  if (RoomDirectory* directory = directory_) directory->Update(EntryOf(room));
}

void RoomCore::Redirect(ClientSession& session, Op op, int32_t requestId, const std::string& node,
                        const std::string& name) {
  std::string host;
  uint16_t port = 0;
  // A node name that does not parse gives the player an internal error, since there is no address
  // to send it to.
  if (!cluster::ParseHostPort(node, &host, &port)) {
    spdlog::error("room {}: the directory names node \"{}\", which is no HOST:PORT", name, node);
    return session.Send(ErrorResponseFrame(op, requestId, error::kInternal));
  }
  spdlog::info("room {}: player {} sent to node {}", name, session.playerId, node);
  session.Send(ResponseFrame(op, requestId, error::kRedirect, RedirectReply{host, port, name}));
}

bool RoomCore::NamedLookupAllowed(const ClientSession& session, LimitClock::time_point now) {
  return failedLookupsByPlayer_.Allows(session.playerId, now) &&
         (session.addressKey.empty() || failedLookupsByAddress_.Allows(session.addressKey, now));
}

void RoomCore::CountFailedLookup(const ClientSession& session, LimitClock::time_point now) {
  failedLookupsByPlayer_.Take(session.playerId, now);
  if (!session.addressKey.empty()) failedLookupsByAddress_.Take(session.addressKey, now);
}

// Draws names until one is free in this space on this node. The same name on another node is not
// seen here; it shows when the directory is asked to register or place the room. Needs the core
// lock for both spaces_ and nameRandom_.
std::string RoomCore::UniqueRoomName(const std::string& space) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (;;) {
    std::string name = "room-";
    // sizeof counts the closing zero byte too, 37 for the 36 characters, so subtracting one keeps
    // the index within 0 to 35 and the zero byte out of the name.
    for (int i = 0; i < 16; ++i)
      name.push_back(kAlphabet[nameRandom_() % (sizeof kAlphabet - 1)]);
    if (!FindRoom(space, name)) return name;
  }
}

// The frame is encoded once by the caller and every receiver's queue shares the same string.
// Inactive members have no session and are passed by; they get the state afresh in the snapshot
// when they rejoin.
void RoomCore::Broadcast(const Room& room, std::string bytes, int32_t except) {
  const auto shared = std::make_shared<const std::string>(std::move(bytes));
  for (const auto& [actor, member] : room.members) {
    if (actor != except && member.session) member.session->SendShared(shared);
  }
}

RoomSnapshot RoomCore::Snapshot(const Room& room, int32_t localActor) const {
  RoomSnapshot snapshot;
  snapshot.name = room.name;
  snapshot.localActor = localActor;
  snapshot.master = room.master;
  snapshot.options = room.options;
  for (const auto& [actor, member] : room.members) {
    snapshot.players.push_back(PlayerInfo{actor, member.nickname, member.properties, !member.Active()});
  }
  return snapshot;
}

void RoomCore::Create(ClientSession& session, int32_t requestId, CreateRoomOp op) {
  Lock lock(mutex_);
  if (session.Bound().room) {
    return session.Send(ErrorResponseFrame(Op::kCreateRoom, requestId, error::kNotAllowedInState));
  }
  CreateLocked(session, requestId, std::move(op), Op::kCreateRoom);
}

// Needs the core lock held and a session that is in no room. With registered set, the directory
// has already created the entry and JoinRandomInCluster has already run CreationCheck, so both
// steps are skipped here. replyOp lets a random join that ends in a creation be answered as a
// random join.
void RoomCore::CreateLocked(ClientSession& session, int32_t requestId, CreateRoomOp op, Op replyOp,
                            bool registered) {
  auto refuse = [&](int32_t code) { session.Send(ErrorResponseFrame(replyOp, requestId, code)); };
  const auto now = LimitClock::now();
  if (!registered) {
    if (const int32_t refusal = CreationCheck(session, op, now)) return refuse(refusal);
  }
  const bool named = !op.name.empty();

  auto room = std::make_shared<Room>();
  room->space = session.space;
  room->name = op.name.empty() ? UniqueRoomName(session.space) : op.name;
  // The growing sequence number records the order of creation; JoinRandom uses it to prefer the
  // oldest room.
  room->sequence = nextSequence_++;
  room->options = std::move(op.options);
  if (room->options.maxPlayers == 0) room->options.maxPlayers = options_.maxPlayersPerRoom;
  room->options.playerTtlMs = EffectivePlayerTtl(room->options.playerTtlMs);
  room->options.emptyRoomTtlMs = std::min(room->options.emptyRoomTtlMs, options_.maxEmptyRoomTtlMs);
  room->emptyTimer = std::make_shared<boost::asio::steady_timer>(executor_);
  room->creatorPlayer = session.playerId;
  room->creatorAddress = session.addressKey;
  // The directory is asked before the room enters spaces_ and before any limit is spent, so after
  // a refusal there is nothing to undo: the new room simply goes away with its pointer.
  if (RoomDirectory* directory = directory_; directory && !registered) {
    DirectoryEntry entry = EntryOf(*room);
    entry.hasActiveMember = true;  // the creator, admitted below
    const DirectoryResult result = directory->Register(entry, session.playerId);
    if (result == DirectoryResult::kNameTaken) {
      // Only a name chosen by the player counts as a failed lookup; a clash of a generated name
      // tells the player nothing it asked about.
      if (named) CountFailedLookup(session, now);
      return refuse(error::kRoomExists);
    }
    if (result != DirectoryResult::kOk) return refuse(error::kInternal);
  }
  // From here on the creation stands. The counts added here are taken back in RemoveRoom, which
  // uses the creator's id and address stored in the room, because the creator may be long gone by
  // then.
  TakeCreation(session, now);
  spaces_[room->space][room->name] = room;
  ++roomCount_;
  roomsByPlayer_.Add(room->creatorPlayer);
  if (!room->creatorAddress.empty()) roomsByAddress_.Add(room->creatorAddress);

  std::lock_guard roomLock(room->mutex);
  Member& member = room->members[room->nextActor];
  member.actor = room->nextActor++;
  member.playerId = session.playerId;
  member.nickname = session.nickname;
  // The master is set before Admit, so Admit sees no change of master and sends no switch event
  // for a new room.
  room->master = member.actor;
  spdlog::info("room {}: created by player {} ({} seats)", room->name, session.playerId,
               room->options.maxPlayers);
  // The creator's entry is its own options, which passed the frame limit: no size check.
  Admit(*room, member, session, EntryFrames(*room, member.actor, member.nickname, replyOp, requestId, false),
        false);
}

// Builds all that an entering player must receive: the reply with the snapshot, then the buffered
// calls in the order they were made. The seat is not yet tied to the session at this point, so the
// player's own row is corrected to active and given the new nickname. The room itself is left
// unchanged, so the caller can still refuse.
std::vector<std::string> RoomCore::EntryFrames(const Room& room, int32_t actor, const std::string& nickname,
                                               Op op, int32_t requestId, bool rejoined) const {
  RoomSnapshot snapshot = Snapshot(room, actor);
  snapshot.rejoined = rejoined;
  if (snapshot.master == 0) snapshot.master = actor;  // Admit makes the one who enters an empty room master
  for (auto& player : snapshot.players) {
    if (player.actor != actor) continue;
    player.inactive = false;
    player.nickname = nickname;
  }
  std::vector<std::string> frames;
  frames.reserve(1 + room.buffer.size());
  frames.push_back(EncodeFrame(ResponseFrame(op, requestId, error::kOk, snapshot)));
  for (const auto& call : room.buffer) {
    frames.push_back(EncodeRpcEventFrame(RpcEvent{call.sender, call.method, call.args, true}));
  }
  return frames;
}

bool RoomCore::FitsSendQueue(const std::vector<std::string>& frames) const {
  size_t bytes = 0;
  for (const auto& frame : frames)
    bytes += frame.size();
  // Half of the queue is left for the traffic that follows. With a queue of 1048576 bytes, an
  // entry of 500000 bytes fits and one of 600000 does not, as the bound is 524288.
  return bytes <= options_.sendQueueBytes / 2;
}

// Ties the session to its seat, sends the entry and tells the others. Needs the core lock and the
// room lock. The caller must have built the entry under that same hold of the room lock, so no
// event can fall between the snapshot and the first broadcast that the player receives.
void RoomCore::Admit(Room& room, Member& member, ClientSession& session, std::vector<std::string> entry,
                     bool rejoined) {
  const bool wasIdle = room.ActiveCount() == 0;
  const bool wasTooLarge = room.tooLargeToJoin;
  member.session = session.shared_from_this();
  // Stops the countdowns that would free this seat or remove the room. Cancelling does not call
  // back a handler that is already queued, which is why both handlers check the state again when
  // they run.
  if (member.ttlTimer) member.ttlTimer->cancel();
  room.emptyTimer->cancel();
  room.tooLargeToJoin = false;
  // Compared by player id and not by actor number, so a creator who leaves and takes a new seat
  // still does not count as somebody else.
  if (member.playerId != room.creatorPlayer) room.joinedByOthers = true;
  session.Bind(room.shared_from_this(), member.actor);
  const int32_t previousMaster = room.master;
  if (room.master == 0) room.master = member.actor;

  // The entry must go out before anything else from the room, because later events refer to the
  // state it carries.
  for (auto& frame : entry)
    session.SendBytes(std::move(frame));
  Broadcast(
      room,
      EncodeFrame(EventFrame(
          Event::kPlayerJoined,
          PlayerJoinedEvent{PlayerInfo{member.actor, member.nickname, member.properties, false}, rejoined})),
      member.actor);
  if (room.master != previousMaster) {
    Broadcast(
        room,
        EncodeFrame(EventFrame(Event::kMasterSwitched, MasterSwitchedEvent{room.master, previousMaster})),
        member.actor);
  }
  // Only these two changes alter the directory entry: the room has an active member again, or it
  // is joinable again. One more player in a busy room needs no update here.
  if (wasIdle || wasTooLarge) Publish(room);
}

// Gives a new player a seat, or returns false with the room's seating as it was; sending the
// refusal or trying elsewhere is left to the caller. The member is inserted first because the
// snapshot must list the joiner, and it is erased again if the entry does not fit. nextActor moves
// on only after success, so a refused join uses up no number.
bool RoomCore::Seat(Room& room, ClientSession& session, Op op, int32_t requestId) {
  const int32_t actor = room.nextActor;
  Member& member = room.members[actor];
  member.actor = actor;
  member.playerId = session.playerId;
  member.nickname = session.nickname;
  auto entry = EntryFrames(room, actor, member.nickname, op, requestId, false);
  if (!FitsSendQueue(entry)) {
    // The joiner would be closed for overflowing its send queue, and so would the next one: the room
    // leaves matchmaking until a join fits again.
    room.members.erase(actor);
    room.tooLargeToJoin = true;
    Publish(room);
    spdlog::warn("room {}: join by player {} refused, the room's state is above half a send queue", room.name,
                 session.playerId);
    return false;
  }
  ++room.nextActor;
  Admit(room, member, session, std::move(entry), false);
  return true;
}

void RoomCore::Rejoin(Room& room, Member& member, ClientSession& session, Op op, int32_t requestId) {
  // A session without a nickname keeps the one stored with the seat.
  const std::string nickname = session.nickname.empty() ? member.nickname : session.nickname;
  auto entry = EntryFrames(room, member.actor, nickname, op, requestId, true);
  if (!FitsSendQueue(entry)) {
    room.tooLargeToJoin = true;
    Publish(room);
    spdlog::warn("room {}: rejoin by player {} refused, the room's state is above half a send queue",
                 room.name, member.playerId);
    return session.Send(ErrorResponseFrame(op, requestId, error::kRoomTooLarge));
  }
  // The old session is taken out of the seat and unbound before it is closed, so when its drop
  // reaches Disconnected, that finds no room and does not depart the seat. The others see no leave
  // event, just a join marked as a rejoin, and the master stays the same.
  if (member.session && member.session.get() != &session) {
    // The server still holds the player's old connection (its drop has not been noticed yet): the new one
    // takes the seat, the old one is told why and closed without touching the room.
    auto stale = std::move(member.session);
    stale->Unbind();
    spdlog::info("room {}: player {} (actor {}) replaced its connection {} by {}", room.name, member.playerId,
                 member.actor, stale->Id(), session.Id());
    stale->CloseWith(error::kReplaced, "the same player joined from a new connection", 4002);
  }
  member.nickname = nickname;
  spdlog::info("room {}: player {} rejoined as actor {}", room.name, member.playerId, member.actor);
  Admit(room, member, session, std::move(entry), true);
}

// The order of the checks matters. A seat already held on this node is looked for first, then
// other nodes through the directory, then the budget, and only then the state of the room.
// Refusals that go through refuseLookup cost budget; those through refuse, such as an unavailable
// directory, do not.
void RoomCore::Join(ClientSession& session, int32_t requestId, const JoinRoomOp& op) {
  Lock lock(mutex_);
  auto refuse = [&](int32_t code) { session.Send(ErrorResponseFrame(Op::kJoinRoom, requestId, code)); };
  if (session.Bound().room) return refuse(error::kNotAllowedInState);
  const auto now = LimitClock::now();
  Room* room = FindRoom(session.space, op.name);
  std::unique_lock<std::mutex> roomLock;
  if (room) {
    roomLock = std::unique_lock(room->mutex);
    // A member (active on a stale connection, or inactive within its TTL) always gets its own seat back,
    // whether it asked for a rejoin or a plain join; closed and full do not apply to it, nor the limit on
    // refused joins: it learns nothing it did not know.
    if (Member* member = room->FindPlayer(session.playerId))
      return Rejoin(*room, *member, session, Op::kJoinRoom, requestId);
  } else if (RoomDirectory* directory = directory_) {
    // Another node may hold it. The budget of refused joins applies before the directory is asked: the
    // answer tells whether the name exists.
    if (!NamedLookupAllowed(session, now)) return refuse(error::kTooManyFailedJoins);
    std::string node;
    const DirectoryResult found = directory->Locate(session.space, op.name, &node);
    if (found == DirectoryResult::kOk) return Redirect(session, Op::kJoinRoom, requestId, node, op.name);
    if (found == DirectoryResult::kUnavailable) return refuse(error::kInternal);
  }
  // Beyond this budget every join by name is refused, found or not, so guessing names learns nothing.
  if (!NamedLookupAllowed(session, now)) return refuse(error::kTooManyFailedJoins);
  auto refuseLookup = [&](int32_t code) {
    CountFailedLookup(session, now);
    refuse(code);
  };
  if (!room) return refuseLookup(error::kRoomNotFound);
  // A player asking for a rejoin whose seat is gone is refused and not seated as a newcomer; a
  // fresh seat takes a plain join.
  if (op.rejoin) return refuseLookup(error::kNotMember);
  if (!room->options.isOpen) return refuseLookup(error::kRoomClosed);
  // Counts all seats, those of inactive members included: with maxPlayers 4, three active players
  // and one inactive fill the room.
  if (room->members.size() >= static_cast<size_t>(room->options.maxPlayers))
    return refuseLookup(error::kRoomFull);
  RoomDirectory* directory = directory_;
  if (directory) {
    // The directory counts the seats other nodes hold for players on their way here, too.
    switch (directory->Claim(session.space, op.name, session.playerId)) {
      case DirectoryResult::kFull:
        return refuseLookup(error::kRoomFull);
      case DirectoryResult::kClosed:
        return refuseLookup(error::kRoomClosed);
      case DirectoryResult::kUnavailable:
        return refuse(error::kInternal);
      case DirectoryResult::kMissing:
        spdlog::warn("room {}: not in the directory; seating player {} on this node's word", op.name,
                     session.playerId);
        break;
      default:
        break;
    }
  }
  // The claim made in the directory has to be given back when the player is not seated, or the
  // seat would stay taken there. The refusal does not count as a failed lookup.
  if (!Seat(*room, session, Op::kJoinRoom, requestId)) {
    if (directory) directory->Release(session.space, op.name, session.playerId);
    refuse(error::kRoomTooLarge);
  }
}

// Lets the directory choose across all nodes, and in the same call offer the entry of a room to
// create if nothing matches. Each round ends in an answer, a seat, or the removal or marking of
// one unsuitable room; after eight rounds the player is told that nothing matches. Called with the
// core lock held.
void RoomCore::JoinRandomInCluster(RoomDirectory& directory, ClientSession& session, int32_t requestId,
                                   const JoinRandomOp& op) {
  auto refuse = [&](int32_t code) { session.Send(ErrorResponseFrame(Op::kJoinRandom, requestId, code)); };
  const auto now = LimitClock::now();
  std::optional<CreateRoomOp> create = op.createIfNone;
  const bool named = create && !create->name.empty();
  int32_t createRefusal = error::kOk;
  DirectoryEntry entry;
  if (create) {
    // Checked here, spent only when the directory does create it.
    createRefusal = CreationCheck(session, *create, now);
    if (!named) create->name = UniqueRoomName(session.space);
    // A throwaway room gives EntryOf the same input that the real one will have. It has no
    // members, so the active flag is set by hand for the creator who is about to enter.
    Room shape;
    shape.space = session.space;
    shape.name = create->name;
    shape.options = create->options;
    if (shape.options.maxPlayers == 0) shape.options.maxPlayers = options_.maxPlayersPerRoom;
    entry = EntryOf(shape);
    entry.hasActiveMember = true;
  }
  // A match on this node may turn out too large to join; it is marked, and the next round passes it by.
  for (int round = 0; round < 8; ++round) {
    // A player who may not create still gets a chance to match an existing room. The refusal is
    // kept and is sent only if no room is found, so the player learns why none was created.
    const bool mayCreate = create && createRefusal == error::kOk;
    const Placement placement = directory.Place(session.space, session.playerId, op.maxPlayers, op.expected,
                                                mayCreate ? &entry : nullptr);
    switch (placement.kind) {
      case Placement::Kind::kUnavailable:
        return refuse(error::kInternal);
      case Placement::Kind::kNone:
        return refuse(create ? createRefusal : error::kNoMatchFound);
      case Placement::Kind::kNameTaken:
        if (named) CountFailedLookup(session, now);
        return refuse(error::kRoomExists);
      case Placement::Kind::kCreated:
        return CreateLocked(session, requestId, std::move(*create), Op::kJoinRandom, true);
      case Placement::Kind::kSeatHeld:
        break;
    }
    // The seat held by the directory is left in place on a redirect, as it is meant for the
    // player's arrival at the other node.
    if (placement.node != directory.Node())
      return Redirect(session, Op::kJoinRandom, requestId, placement.node, placement.name);
    Room* room = FindRoom(session.space, placement.name);
    if (!room) {
      directory.Remove(session.space, placement.name);  // an entry this node no longer backs
      continue;
    }
    std::lock_guard roomLock(room->mutex);
    directory.Claim(session.space, placement.name, session.playerId);  // takes the held seat
    if (Seat(*room, session, Op::kJoinRandom, requestId)) return;
    // Gives back the seat just claimed. Seat has already published the room as too large, so the
    // next call to Place has that flag to go by.
    directory.Release(session.space, placement.name, session.playerId);
  }
  refuse(error::kNoMatchFound);
}

// Without a directory, this node's own rooms are searched under the core lock. The loop ends
// because each failed Seat marks one more room as too large, until a room fits or no candidate is
// left.
void RoomCore::JoinRandom(ClientSession& session, int32_t requestId, const JoinRandomOp& op) {
  Lock lock(mutex_);
  if (session.Bound().room) {
    return session.Send(ErrorResponseFrame(Op::kJoinRandom, requestId, error::kNotAllowedInState));
  }
  if (RoomDirectory* directory = directory_) return JoinRandomInCluster(*directory, session, requestId, op);
  auto space = spaces_.find(session.space);
  // Each pass takes the oldest match; a match too large to join is marked, so the next pass (and every later
  // seeker) passes it by.
  for (;;) {
    // Seats only change under the core lock (held); flags and properties change under each room's lock, so
    // the best room stays locked until its seat is taken. Only this thread, holding the core lock, ever
    // holds two room locks at once.
    Room* best = nullptr;
    std::unique_lock<std::mutex> bestLock;
    if (space != spaces_.end()) {
      for (auto& [name, room] : space->second) {
        // With rooms of sequence 7, 3 and 5 in this order, 7 is taken first, 3 replaces it, and 5
        // is skipped without locking it, being newer than 3.
        if (best && room->sequence > best->sequence) continue;
        std::unique_lock<std::mutex> roomLock(room->mutex);
        const auto& o = room->options;
        if (!o.isOpen || !o.isVisible || room->members.size() >= static_cast<size_t>(o.maxPlayers)) continue;
        if (op.maxPlayers != 0 && o.maxPlayers != op.maxPlayers) continue;
        if (room->ActiveCount() == 0) continue;  // waiting for its empty-room TTL; nobody to play with
        if (room->tooLargeToJoin) continue;
        if (room->FindPlayer(session.playerId)) continue;
        // A wanted property must be in the room's lobby list as well as equal in value. A key that
        // the room keeps out of its lobby list never matches, so a seeker cannot probe hidden
        // values.
        const bool matches = std::all_of(op.expected.begin(), op.expected.end(), [&](const auto& wanted) {
          if (std::find(o.lobbyProperties.begin(), o.lobbyProperties.end(), wanted.first) ==
              o.lobbyProperties.end()) {
            return false;
          }
          auto have = o.customProperties.find(wanted.first);
          return have != o.customProperties.end() && have->second == wanted.second;
        });
        if (matches) {
          best = room.get();
          // Moving the lock in releases the room that was best until now and keeps the new one
          // locked.
          bestLock = std::move(roomLock);
        }
      }
    }
    // No room is locked at this point, since bestLock is filled only together with best.
    // CreateLocked can therefore lock its new room while holding just the core lock.
    if (!best && op.createIfNone) return CreateLocked(session, requestId, *op.createIfNone, Op::kJoinRandom);
    if (!best) return session.Send(ErrorResponseFrame(Op::kJoinRandom, requestId, error::kNoMatchFound));
    if (Seat(*best, session, Op::kJoinRandom, requestId)) return;
  }
}

// The room pointer returned by Unbind is a local declared before the room lock, so the room
// outlives the lock even if Depart removes it from the table. The reply goes out before the others
// are told, and the leaver gets no leave event about itself.
void RoomCore::Leave(ClientSession& session, int32_t requestId, bool becomeInactive) {
  Lock lock(mutex_);
  auto [room, actor] = session.Unbind();
  if (!room) return session.Send(ErrorResponseFrame(Op::kLeaveRoom, requestId, error::kNotAllowedInState));
  std::lock_guard roomLock(room->mutex);
  session.Send(ErrorResponseFrame(Op::kLeaveRoom, requestId, error::kOk));
  Depart(*room, actor, becomeInactive);
}

// A lost connection is treated as a leave that wants to keep its seat; whether it does depends on
// the room's player TTL, as decided in Depart.
void RoomCore::Disconnected(ClientSession& session) {
  Lock lock(mutex_);
  auto [room, actor] = session.Unbind();
  if (!room) return;
  std::lock_guard roomLock(room->mutex);
  auto member = room->members.find(actor);
  // A replaced connection has already handed its seat on.
  if (member == room->members.end() || member->second.session.get() != &session) return;
  Depart(*room, actor, true);
}

// Frees a seat or makes it inactive, then repairs what depended on it. Needs both locks, and the
// caller must own a pointer to the room, since the last step can remove it.
void RoomCore::Depart(Room& room, int32_t actor, bool becomeInactive) {
  auto it = room.members.find(actor);
  if (it == room.members.end()) return;
  Member& member = it->second;
  // Dropped first, so that Broadcast passes the leaver by.
  member.session.reset();
  const bool inactive = becomeInactive && room.options.playerTtlMs != 0;
  spdlog::info("room {}: actor {} {}", room.name, actor, inactive ? "became inactive" : "left");
  Broadcast(room, EncodeFrame(EventFrame(Event::kPlayerLeft, PlayerLeftEvent{actor, inactive})));
  if (inactive) {
    ArmPlayerTtl(room, member);
  } else {
    // An inactive member keeps its seat in the directory too; it is released only when the member
    // is really removed. This must come before the erase, which destroys the player id being
    // passed.
    if (RoomDirectory* directory = directory_) directory->Release(room.space, room.name, member.playerId);
    room.members.erase(it);
  }
  // Runs after the leave event, so members hear that the old master has gone before they hear of
  // the new one.
  ReassignMasterIfNeeded(room);
  if (room.ActiveCount() == 0) OnRoomEmptied(room);
}

// Starts, or starts again, the countdown after which an inactive seat is given up. The handler
// holds weak pointers and the actor number, so a pending wait keeps neither the core nor the room
// alive, and it looks the member up anew because the seat may be gone.
void RoomCore::ArmPlayerTtl(Room& room, Member& member) {
  if (!member.ttlTimer) member.ttlTimer = std::make_shared<boost::asio::steady_timer>(executor_);
  member.ttlTimer->expires_after(std::chrono::milliseconds(room.options.playerTtlMs));
  std::weak_ptr<RoomCore> weak = weak_from_this();
  std::weak_ptr<Room> weakRoom = room.weak_from_this();
  const int32_t actor = member.actor;
  member.ttlTimer->async_wait([weak, weakRoom, actor](const boost::system::error_code& ec) {
    if (ec) return;
    auto self = weak.lock();
    if (!self) return;
    Lock lock(self->mutex_);
    auto room = weakRoom.lock();
    if (!room) return;
    std::lock_guard roomLock(room->mutex);
    if (room->removed) return;
    auto it = room->members.find(actor);
    if (it == room->members.end() || it->second.Active()) return;
    // Only a timer that really expired (not one re-armed after a rejoin and a new drop) removes the seat.
    if (it->second.ttlTimer->expiry() > std::chrono::steady_clock::now()) return;
    spdlog::info("room {}: actor {} gone after its player TTL", room->name, actor);
    if (RoomDirectory* directory = self->directory_)
      directory->Release(room->space, room->name, it->second.playerId);
    // Neither the master nor the empty-room timer needs attention here. The seat was inactive, and
    // Depart already dealt with both when the player dropped.
    room->members.erase(it);
    self->Broadcast(*room, EncodeFrame(EventFrame(Event::kPlayerLeft, PlayerLeftEvent{actor, false})));
  });
}

// Keeps the current master while it is active; otherwise the lowest active actor takes over. With
// actors 1, 2 and 4 and master 1 leaving, 2 becomes master, and 1 does not get the role back by
// rejoining. With nobody active the master becomes 0, and Admit gives the role to the next one who
// enters.
void RoomCore::ReassignMasterIfNeeded(Room& room) {
  auto master = room.members.find(room.master);
  if (room.master != 0 && master != room.members.end() && master->second.Active()) return;
  const int32_t next = room.LowestActive();
  if (next != room.master) SwitchMaster(room, next);
}

void RoomCore::SwitchMaster(Room& room, int32_t master) {
  const int32_t previous = room.master;
  room.master = master;
  Broadcast(room, EncodeFrame(EventFrame(Event::kMasterSwitched, MasterSwitchedEvent{master, previous})));
}

void RoomCore::OnRoomEmptied(Room& room) {
  // A room only its creator ever entered is most likely abandoned (or one of many made to fill the server).
  const int32_t ttl = room.joinedByOthers ? room.options.emptyRoomTtlMs
                                          : std::min(room.options.emptyRoomTtlMs, options_.unjoinedRoomTtlMs);
  if (ttl == 0) return RemoveRoom(room);
  Publish(room);  // matchmaking and the lobby pass an empty room by
  room.emptyTimer->expires_after(std::chrono::milliseconds(ttl));
  std::weak_ptr<RoomCore> weak = weak_from_this();
  std::weak_ptr<Room> weakRoom = room.weak_from_this();
  room.emptyTimer->async_wait([weak, weakRoom](const boost::system::error_code& ec) {
    if (ec) return;
    auto self = weak.lock();
    if (!self) return;
    Lock lock(self->mutex_);
    auto room = weakRoom.lock();
    if (!room) return;
    std::lock_guard roomLock(room->mutex);
    if (room->removed || room->ActiveCount() != 0) return;
    // Say the timer expires at second 10 but its handler has to wait for the lock, while a player
    // enters and leaves again and the timer is set to second 20. The late handler then finds an
    // expiry in the future and stops; the newer wait does the removal.
    if (room->emptyTimer->expiry() > std::chrono::steady_clock::now()) return;
    self->RemoveRoom(*room);
  });
}

// Needs both locks, and the caller must hold its own shared pointer: the table's pointer goes with
// the erase, and the caller still has to unlock the room's mutex afterwards. The removed flag
// tells timer handlers and LockOwnRoom calls that were waiting for that mutex to give up.
void RoomCore::RemoveRoom(Room& room) {
  spdlog::info("room {}: removed", room.name);
  room.removed = true;
  room.emptyTimer->cancel();
  for (auto& [actor, member] : room.members) {
    if (member.ttlTimer) member.ttlTimer->cancel();
    if (member.session) member.session->Unbind();
  }
  room.members.clear();
  auto space = spaces_.find(room.space);
  if (space == spaces_.end()) return;
  // `room` may die with the erase below.
  const std::string name = room.name;
  const std::string creatorPlayer = room.creatorPlayer;
  const std::string creatorAddress = room.creatorAddress;
  // The counts go down only if the table really held the room, so each creation is taken back
  // once.
  if (space->second.erase(name) > 0) {
    if (RoomDirectory* directory = directory_) directory->Remove(space->first, name);
    --roomCount_;
    roomsByPlayer_.Remove(creatorPlayer);
    if (!creatorAddress.empty()) roomsByAddress_.Remove(creatorAddress);
  }
  // A space with no rooms is dropped, so that the table does not grow with every space ever used.
  if (space->second.empty()) spaces_.erase(space);
}

// Finds and locks the room this session sits in, or returns an empty result. The binding is read
// before the lock is held, so the seat is checked again afterwards: the room may have been
// removed, or a newer connection may have taken the seat. The core lock is not held here, and
// callers must not take it while holding the result, because other paths lock in the opposite
// order and both could wait forever.
RoomCore::Locked RoomCore::LockOwnRoom(ClientSession& session) {
  auto [room, actor] = session.Bound();
  if (!room) return {};
  std::unique_lock<std::mutex> lock(room->mutex);
  auto member = room->members.find(actor);
  if (room->removed || member == room->members.end() || member->second.session.get() != &session) return {};
  return {std::move(room), actor, std::move(lock)};
}

void RoomCore::SetProperties(ClientSession& session, int32_t requestId, const SetPropertiesOp& op) {
  auto reply = [&](int32_t code) { session.Send(ErrorResponseFrame(Op::kSetProperties, requestId, code)); };
  auto own = LockOwnRoom(session);
  if (!own.room) return reply(error::kNotAllowedInState);
  Room& room = *own.room;
  // Actor 0 means the room's own table, which any member may change; a player's table can be
  // changed by that player alone.
  if (op.actor != 0 && op.actor != own.actor) return reply(error::kForbidden);
  Properties& table = op.actor == 0 ? room.options.customProperties : room.members[own.actor].properties;
  const size_t maxBytes = op.actor == 0 ? options_.maxRoomPropertyBytes : options_.maxPlayerPropertyBytes;
  size_t count = table.size();
  size_t bytes = PropertyBytes(table);
  // Works out count and size as they would be after the update, before anything is touched, so a
  // refused update leaves the table whole. Replacing a 10-byte value of "map" by one of 20 bytes
  // takes the size from 13 to 0 and then to 23, with the count back at 1. An entry without a value
  // is a removal and only subtracts.
  for (const auto& [key, value] : op.update) {
    if (auto it = table.find(key); it != table.end()) {
      --count;
      bytes -= key.size() + ApproximateBytes(it->second);
    }
    if (value) {
      ++count;
      bytes += key.size() + ApproximateBytes(*value);
    }
  }
  if (count > options_.maxPropertiesPerTable || bytes > maxBytes) return reply(error::kPropertiesFull);
  const PropertyUpdate changed = ApplyUpdate(table, op.update);
  reply(error::kOk);
  // An update that changes nothing is confirmed to the sender but not announced. Otherwise the
  // event goes to all active members, the sender included, who gets it after the reply.
  if (changed.empty()) return;
  if (op.actor == 0 && std::any_of(changed.begin(), changed.end(), [&](const auto& entry) {
        const auto& lobby = room.options.lobbyProperties;
        return std::find(lobby.begin(), lobby.end(), entry.first) != lobby.end();
      })) {
    Publish(room);
  }
  Broadcast(room, EncodeFrame(EventFrame(Event::kPropertiesChanged,
                                         PropertiesChangedEvent{op.actor, own.actor, changed})));
}

void RoomCore::SetRoomFlags(ClientSession& session, int32_t requestId, const SetRoomFlagsOp& op) {
  auto own = LockOwnRoom(session);
  if (!own.room)
    return session.Send(ErrorResponseFrame(Op::kSetRoomFlags, requestId, error::kNotAllowedInState));
  Room& room = *own.room;
  auto& o = room.options;
  const bool before[] = {o.isOpen, o.isVisible};
  const int32_t ttlBefore = o.emptyRoomTtlMs;
  if (op.isOpen) o.isOpen = *op.isOpen;
  if (op.isVisible) o.isVisible = *op.isVisible;
  // The new TTL is read when the room next becomes empty, in OnRoomEmptied. It is capped by the
  // same maximum as at creation.
  if (op.emptyRoomTtlMs) o.emptyRoomTtlMs = std::min(*op.emptyRoomTtlMs, options_.maxEmptyRoomTtlMs);
  session.Send(ErrorResponseFrame(Op::kSetRoomFlags, requestId, error::kOk));
  if (before[0] == o.isOpen && before[1] == o.isVisible && ttlBefore == o.emptyRoomTtlMs) return;
  if (before[0] != o.isOpen || before[1] != o.isVisible) Publish(room);
  Broadcast(room, EncodeFrame(
                      EventFrame(Event::kRoomFlagsChanged,
                                 RoomFlagsChangedEvent{o.isOpen, o.isVisible, o.emptyRoomTtlMs, own.actor})));
}

// Relays a call to one actor or to everyone but the sender, and keeps buffered calls for later
// entrants, who get them through EntryFrames. A call over the buffer limits is refused before it
// is sent, so nobody sees a call that later entrants would miss.
void RoomCore::Rpc(ClientSession& session, int32_t requestId, RpcOp op) {
  auto own = LockOwnRoom(session);
  if (!own.room) return session.Send(ErrorResponseFrame(Op::kRpc, requestId, error::kNotAllowedInState));
  Room& room = *own.room;
  RpcEvent event{own.actor, std::move(op.method), std::move(op.args), false};
  if (op.target == RpcTarget::kAllBuffered) {
    // The cost is the method name, a fixed 16 and the arguments: "Spawn" with 40 bytes of
    // arguments counts as 5 + 16 + 40 = 61. It is stored with the call and added to bufferBytes.
    size_t bytes = event.method.size() + 16;
    for (const auto& arg : event.args)
      bytes += ApproximateBytes(arg);
    if (room.buffer.size() >= options_.maxBufferedRpcs ||
        room.bufferBytes + bytes > options_.maxBufferedBytes) {
      return session.Send(ErrorResponseFrame(Op::kRpc, requestId, error::kBufferFull));
    }
    room.buffer.push_back(BufferedRpc{event.sender, event.method, event.args, bytes});
    room.bufferBytes += bytes;
  }
  // Written once, straight from the call, and shared by every receiver.
  std::string bytes = EncodeRpcEventFrame(event);
  if (op.target == RpcTarget::kActor) {
    auto target = room.members.find(op.targetActor);
    // A target who is gone or inactive gets nothing, and the sender still receives a success
    // reply.
    if (target != room.members.end() && target->second.session) target->second.session->SendBytes(bytes);
  } else {
    // All and AllBuffered include the sender, which runs its own copy locally at send time.
    Broadcast(room, std::move(bytes), own.actor);
  }
  // A request id of 0 asks for no confirmation; refusals are sent regardless.
  if (requestId != 0) session.Send(ErrorResponseFrame(Op::kRpc, requestId, error::kOk));
}

// Changes the master only if the sender still knows the right one. If two members both expect
// master 1 and ask for 2 and 3, the first succeeds, and the second is refused and told that the
// master is now 2. The new master must be active. Naming the current master succeeds without an
// event.
void RoomCore::SetMaster(ClientSession& session, int32_t requestId, const SetMasterOp& op) {
  auto own = LockOwnRoom(session);
  if (!own.room) {
    return session.Send(
        ResponseFrame(Op::kSetMaster, requestId, error::kNotAllowedInState, SetMasterReply{0}));
  }
  Room& room = *own.room;
  auto target = room.members.find(op.newMaster);
  const bool accepted =
      op.expectedMaster == room.master && target != room.members.end() && target->second.Active();
  if (!accepted) {
    return session.Send(
        ResponseFrame(Op::kSetMaster, requestId, error::kMasterChangeRefused, SetMasterReply{room.master}));
  }
  session.Send(ResponseFrame(Op::kSetMaster, requestId, error::kOk, SetMasterReply{op.newMaster}));
  if (op.newMaster != room.master) SwitchMaster(room, op.newMaster);
}

// Works outside a room too: the name is kept in the session and used at the next entry. In a room,
// the seat has its own copy, which is updated under the room lock and announced only if it
// differs.
void RoomCore::SetNickname(ClientSession& session, int32_t requestId, const SetNicknameOp& op) {
  session.nickname = op.nickname;  // own I/O thread, like every reader of it
  session.Send(ErrorResponseFrame(Op::kSetNickname, requestId, error::kOk));
  auto own = LockOwnRoom(session);
  if (!own.room) return;
  Member& member = own.room->members[own.actor];
  if (member.nickname == op.nickname) return;
  member.nickname = op.nickname;
  Broadcast(*own.room,
            EncodeFrame(EventFrame(Event::kNicknameChanged, NicknameChangedEvent{own.actor, op.nickname})));
}

// With a directory, the list covers what the directory knows and is fetched without the core lock.
// A failed query gives an error, not an empty list. Without one, the rooms of this node are
// filtered by the same flags that random joining uses, except that full rooms are listed as well.
void RoomCore::ListRooms(ClientSession& session, int32_t requestId) {
  if (RoomDirectory* directory = directory_) {
    auto rooms = directory->List(session.space);
    if (!rooms) return session.Send(ErrorResponseFrame(Op::kListRooms, requestId, error::kInternal));
    return session.Send(
        ResponseFrame(Op::kListRooms, requestId, error::kOk, RoomListReply{std::move(*rooms)}));
  }
  Lock lock(mutex_);
  RoomListReply reply;
  auto space = spaces_.find(session.space);
  if (space != spaces_.end()) {
    for (const auto& [name, room] : space->second) {
      std::lock_guard roomLock(room->mutex);
      const auto& o = room->options;
      if (!o.isOpen || !o.isVisible || room->ActiveCount() == 0 || room->tooLargeToJoin) continue;
      RoomListing listing{name, static_cast<int32_t>(room->members.size()), o.maxPlayers, {}};
      for (const auto& key : o.lobbyProperties) {
        if (auto it = o.customProperties.find(key); it != o.customProperties.end())
          listing.lobbyProperties[key] = it->second;
      }
      reply.rooms.push_back(std::move(listing));
    }
  }
  session.Send(ResponseFrame(Op::kListRooms, requestId, error::kOk, reply));
}

// Drops every room at once, without events to the players or messages to the directory. Sessions
// are unbound but not closed here. The removed flag is set under each room's lock, so a request or
// timer that already holds a pointer to the room sees that it is gone.
void RoomCore::Shutdown() {
  Lock lock(mutex_);
  for (auto& [space, rooms] : spaces_) {
    for (auto& [name, room] : rooms) {
      std::lock_guard roomLock(room->mutex);
      room->removed = true;
      room->emptyTimer->cancel();
      for (auto& [actor, member] : room->members) {
        if (member.ttlTimer) member.ttlTimer->cancel();
        if (member.session) member.session->Unbind();
      }
      room->members.clear();
    }
  }
  spaces_.clear();
  roomCount_ = 0;
  roomsByPlayer_.Clear();
  roomsByAddress_.Clear();
}

// Reports all rooms of this node to the directory again, with the players who hold seats. Inactive
// members are included, because their seats still count against the room's size. The core lock is
// held throughout, so no seat changes while the rooms are being sent.
void RoomCore::ReinstateAll() {
  Lock lock(mutex_);
  RoomDirectory* directory = directory_;
  if (!directory) return;
  size_t count = 0;
  for (auto& [space, rooms] : spaces_) {
    for (auto& [name, room] : rooms) {
      std::lock_guard roomLock(room->mutex);
      std::vector<std::string> players;
      for (const auto& [actor, member] : room->members)
        players.push_back(member.playerId);
      directory->Reinstate(EntryOf(*room), players);
      ++count;
    }
  }
  spdlog::info("room directory: {} rooms of this node put back", count);
}

size_t RoomCore::RoomCount() const {
  Lock lock(mutex_);
  return roomCount_;
}

}  // namespace ruvo::room
