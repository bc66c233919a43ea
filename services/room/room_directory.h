// Where the rooms of a cluster are: a directory shared by every node (on Redis, redis_room_directory.h).
// A room lives on the node that created it; the directory holds what other nodes need to find it, to
// list it and to hand out its seats: its node, its flags, its lobby-visible properties and the players
// seated or on their way. Without a directory a node works alone and none of this is asked.
//
// Every call is answered from one atomic step of the directory, so two nodes never hand out the same seat.
// Calls block for a round trip; they are made for joins, creations and flag changes, never per RPC.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/wire/messages.h"

namespace ruvo::room {

// What the directory knows of one room, as its node last told it.
struct DirectoryEntry {
  std::string space;
  std::string name;
  int32_t maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  bool tooLargeToJoin = false;
  bool hasActiveMember = true;
  wire::Properties lobby;  // the lobby-visible custom properties
};

enum class DirectoryResult {
  kOk,
  kUnavailable,  // the directory could not be asked; nothing changed
  kNameTaken,    // a live room of that name exists (on any node)
  kMissing,      // no live room of that name
  kFull,         // every seat is taken or held for a player on the way
  kClosed,
};

// The outcome of matchmaking across the cluster.
struct Placement {
  enum class Kind {
    kNone,         // no match, and nothing was created
    kSeatHeld,     // a seat of `name` on `node` is held for the player for a few seconds
    kCreated,      // no match: `name` was registered on this node with the player as its creator
    kNameTaken,    // no match, and the room to create has a live namesake
    kUnavailable,  // the directory could not be asked
  };
  Kind kind = Kind::kNone;
  std::string name;
  std::string node;
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;

  // The address this node hands to clients ("HOST:PORT").
  virtual const std::string& Node() const = 0;

  // A new room on this node with `creator` seated: kOk, kNameTaken or kUnavailable.
  virtual DirectoryResult Register(const DirectoryEntry& entry, const std::string& creator) = 0;
  // The node of a live room; kMissing when there is none.
  virtual DirectoryResult Locate(const std::string& space, const std::string& name, std::string* node) = 0;
  // Seats `player` in a room of this node: the seat held for it, or a free one.
  virtual DirectoryResult Claim(const std::string& space, const std::string& name,
                                const std::string& player) = 0;
  // The player's seat is free again.
  virtual void Release(const std::string& space, const std::string& name, const std::string& player) = 0;
  // Flags, activity and lobby properties changed.
  virtual void Update(const DirectoryEntry& entry) = 0;
  virtual void Remove(const std::string& space, const std::string& name) = 0;
  // The oldest open, visible room with a free seat, an active member, `maxPlayers` seats (0: any) and the
  // expected lobby properties, which the player is not yet in; otherwise `create` is registered when given.
  virtual Placement Place(const std::string& space, const std::string& player, int32_t maxPlayers,
                          const wire::Properties& expected, const DirectoryEntry* create) = 0;
  // The lobby of the whole cluster; nothing when the directory could not be asked.
  virtual std::optional<std::vector<wire::RoomListing>> List(const std::string& space) = 0;

  // Puts back a room of this node with the players seated in it (after the directory forgot it).
  virtual void Reinstate(const DirectoryEntry& entry, const std::vector<std::string>& players) = 0;
  // Called (on the directory's own thread) when this node finds that its lease had run out: the other
  // nodes forgot its rooms, which it should reinstate. Set before serving.
  virtual void SetLeaseLostHandler(std::function<void()> handler) = 0;
};

}  // namespace ruvo::room
