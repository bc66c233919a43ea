// Internal to the room service: rooms, members and the operations on them, all under one mutex.
#pragma once

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/wire/messages.h"
#include "services/room/room_directory.h"
#include "services/room/room_limits.h"
#include "services/room/room_service.h"

namespace ruvo::room {

class ClientSession;

struct Member {
  int32_t actor = 0;
  std::string playerId;
  std::string nickname;
  wire::Properties properties;
  std::shared_ptr<ClientSession> session;  // null while inactive
  std::shared_ptr<boost::asio::steady_timer> ttlTimer;
  bool Active() const { return session != nullptr; }
};

struct BufferedRpc {
  int32_t sender = 0;
  std::string method;
  wire::Values args;
  size_t bytes = 0;
};

// Lock order: RoomCore's mutex (membership, the namespaces) before a room's own mutex (everything inside
// the room). Operations inside one room take only its mutex, so rooms do not wait for each other.
struct Room : std::enable_shared_from_this<Room> {
  std::mutex mutex;
  std::string space;  // namespace key: app id and game version
  std::string name;
  uint64_t sequence = 0;  // creation order, oldest first for matchmaking
  wire::RoomOptions options;
  std::map<int32_t, Member> members;  // by actor number
  int32_t nextActor = 1;
  int32_t master = 0;
  std::vector<BufferedRpc> buffer;
  size_t bufferBytes = 0;
  std::shared_ptr<boost::asio::steady_timer> emptyTimer;
  bool removed = false;
  std::string creatorPlayer;
  std::string creatorAddress;   // empty when the creator's address is not counted
  bool joinedByOthers = false;  // a player other than the creator has entered it
  bool tooLargeToJoin = false;  // the last join was refused for the size of the room's state

  size_t ActiveCount() const;
  int32_t LowestActive() const;
  Member* FindPlayer(const std::string& playerId);
};

// Lives as long as any connection or timer refers to it (shared_ptr), so late callbacks stay safe.
class RoomCore : public std::enable_shared_from_this<RoomCore> {
 public:
  RoomCore(boost::asio::any_io_executor executor, const services::TicketAuthority& tickets,
           RoomServiceOptions options);

  const RoomServiceOptions& Options() const { return options_; }
  const services::TicketAuthority& Tickets() const { return tickets_; }
  boost::asio::any_io_executor Executor() const { return executor_; }
  bool AppAllowed(const std::string& appId) const;

  // Each takes the lock; `session` is the caller. Responses and events are queued on the connections.
  void Create(ClientSession& session, int32_t requestId, wire::CreateRoomOp op);
  void Join(ClientSession& session, int32_t requestId, const wire::JoinRoomOp& op);
  void JoinRandom(ClientSession& session, int32_t requestId, const wire::JoinRandomOp& op);
  void Leave(ClientSession& session, int32_t requestId, bool becomeInactive);
  void SetProperties(ClientSession& session, int32_t requestId, const wire::SetPropertiesOp& op);
  void SetRoomFlags(ClientSession& session, int32_t requestId, const wire::SetRoomFlagsOp& op);
  void Rpc(ClientSession& session, int32_t requestId, wire::RpcOp op);
  void SetMaster(ClientSession& session, int32_t requestId, const wire::SetMasterOp& op);
  void SetNickname(ClientSession& session, int32_t requestId, const wire::SetNicknameOp& op);
  void ListRooms(ClientSession& session, int32_t requestId);
  // The connection ended: its member (if any) becomes inactive or leaves.
  void Disconnected(ClientSession& session);

  void Shutdown();
  size_t RoomCount() const;
  // Makes this node one of a cluster. Set once, before clients are served; the directory outlives the core's
  // use of it (RoomService keeps it).
  void SetDirectory(RoomDirectory* directory) { directory_ = directory; }
  // Tells the directory of every room of this node again (it forgot them while the node's lease had run out).
  void ReinstateAll();

 private:
  using RoomPtr = std::shared_ptr<Room>;
  using Lock = std::lock_guard<std::mutex>;

  // `registered`: the directory already holds the room (matchmaking created it there).
  void CreateLocked(ClientSession& session, int32_t requestId, wire::CreateRoomOp op, wire::Op replyOp,
                    bool registered = false);
  // 0, or why the creation is refused: its options, its name, the creation budgets (none is spent).
  int32_t CreationCheck(ClientSession& session, const wire::CreateRoomOp& op, LimitClock::time_point now);
  // Matchmaking over the whole cluster's directory.
  void JoinRandomInCluster(RoomDirectory& directory, ClientSession& session, int32_t requestId,
                           const wire::JoinRandomOp& op);
  // Tells the client which node holds `name`.
  void Redirect(ClientSession& session, wire::Op op, int32_t requestId, const std::string& node,
                const std::string& name);
  // What the directory should know of the room now (no directory: nothing).
  void Publish(const Room& room);
  static DirectoryEntry EntryOf(const Room& room);
  Room* FindRoom(const std::string& space, const std::string& name);
  // What a member gets when it enters, in order: its snapshot, then the buffered calls.
  std::vector<std::string> EntryFrames(const Room& room, int32_t actor, const std::string& nickname,
                                       wire::Op op, int32_t requestId, bool rejoined) const;
  // Whether those frames leave room in the joiner's send queue for the traffic that follows them.
  bool FitsSendQueue(const std::vector<std::string>& frames) const;
  // Sends the entry frames, then the join event to the others.
  void Admit(Room& room, Member& member, ClientSession& session, std::vector<std::string> entry,
             bool rejoined);
  // A new member; false (and nothing changed but the room's too-large mark) when its entry would not fit.
  bool Seat(Room& room, ClientSession& session, wire::Op op, int32_t requestId);
  void Rejoin(Room& room, Member& member, ClientSession& session, wire::Op op, int32_t requestId);
  // The member leaves the room for good or becomes inactive; master and empty-room rules follow.
  void Depart(Room& room, int32_t actor, bool becomeInactive);
  void RemoveMember(Room& room, int32_t actor);
  void ReassignMasterIfNeeded(Room& room);
  void SwitchMaster(Room& room, int32_t master);
  void OnRoomEmptied(Room& room);
  void RemoveRoom(Room& room);
  void ArmPlayerTtl(Room& room, Member& member);
  wire::RoomSnapshot Snapshot(const Room& room, int32_t localActor) const;
  // The same bytes to every active member, `except` skipped.
  // The caller's room with its lock taken, or no room when the caller is not (or no longer) a member.
  struct Locked {
    std::shared_ptr<Room> room;
    int32_t actor = 0;
    std::unique_lock<std::mutex> lock;
  };
  Locked LockOwnRoom(ClientSession& session);
  void Broadcast(const Room& room, std::string bytes, int32_t except = 0);
  // 0, or why this player or address may not create a room now; TakeCreation spends the budgets.
  int32_t CreationRefusal(ClientSession& session, LimitClock::time_point now);
  void TakeCreation(ClientSession& session, LimitClock::time_point now);
  // Joins and creations by name that found the wrong thing, counted per player and per address.
  bool NamedLookupAllowed(const ClientSession& session, LimitClock::time_point now);
  void CountFailedLookup(const ClientSession& session, LimitClock::time_point now);
  std::string UniqueRoomName(const std::string& space);
  int32_t EffectivePlayerTtl(int32_t requested) const;

  boost::asio::any_io_executor executor_;
  const services::TicketAuthority& tickets_;
  RoomServiceOptions options_;
  std::atomic<RoomDirectory*> directory_{nullptr};

  mutable std::mutex mutex_;
  // space -> name -> room
  std::map<std::string, std::map<std::string, RoomPtr>> spaces_;
  size_t roomCount_ = 0;
  uint64_t nextSequence_ = 1;
  std::mt19937_64 nameRandom_;
  KeyedBudget creationsByPlayer_;
  KeyedBudget creationsByAddress_;
  KeyedBudget failedLookupsByPlayer_;
  KeyedBudget failedLookupsByAddress_;
  KeyedCount roomsByPlayer_;
  KeyedCount roomsByAddress_;
};

}  // namespace ruvo::room
