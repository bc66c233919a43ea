/*
 * Keeps the cluster's room directory in Redis by turning each call into one Lua script with
 * positional string arguments. Run puts the shared prelude before the script and reduces failures
 * to an empty result, which callers report as unavailable or log. Start takes this node's lease
 * and launches a thread that renews it over a separate connection; when a renewal finds the lease
 * expired, that thread calls the lease-lost handler so the rooms can be put back. The argument
 * order here and the ARGV indexes in the scripts must change together.
 */
#include "services/room/redis_room_directory.h"

#include <spdlog/spdlog.h>

#include "services/room/redis_room_scripts.h"

namespace ruvo::room {

using cluster::RedisReply;
using nlohmann::json;

namespace {

// Copies by range, so zero bytes inside the MessagePack data survive.
std::string Bytes(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// max open visible big active lobby count (key value)*count
void PutEntry(const DirectoryEntry& entry, std::vector<std::string>* args) {
  // writeEntry in the prelude reads these by position, so the order is fixed: seven values, then
  // two per lobby property. An entry with one property adds 9 strings.
  args->push_back(std::to_string(entry.maxPlayers));
  args->push_back(entry.isOpen ? "1" : "0");
  args->push_back(entry.isVisible ? "1" : "0");
  args->push_back(entry.tooLargeToJoin ? "1" : "0");
  args->push_back(entry.hasActiveMember ? "1" : "0");
  // The lobby is sent twice: as one blob that List returns, and below as single pairs that Place
  // compares.
  args->push_back(Bytes(json::to_msgpack(wire::PropertiesToJson(entry.lobby))));
  args->push_back(std::to_string(entry.lobby.size()));
  for (const auto& [key, value] : entry.lobby) {
    args->push_back(key);
    args->push_back(DirectoryValue(key, value));
  }
}

}  // namespace

// The length prefix marks where the space ends: "ab" with "c" gives "2:abc", while "a" with "bc"
// gives "1:abc".
std::string DirectoryId(const std::string& space, const std::string& name) {
  return std::to_string(space.size()) + ':' + space + name;
}

// Place compares these strings byte for byte in Lua, so stored and expected values must both be
// encoded here. The key is part of the encoding.
std::string DirectoryValue(const std::string& key, const wire::Value& value) {
  return Bytes(json::to_msgpack(wire::PropertiesToJson({{key, value}})));
}

RedisRoomDirectory::RedisRoomDirectory(RedisDirectoryOptions options)
    : options_(std::move(options)),
      redis_(options_.host, options_.port),
      heartbeat_(options_.host, options_.port) {}

RedisRoomDirectory::~RedisRoomDirectory() {
  {
    // The flag changes under the mutex so the renewal thread cannot miss it between testing it and
    // going to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
    // Has to follow the join, as a renewal still running could otherwise write the lease again.
    // The thread exists only after a successful Start, so a directory that never started forgets
    // nothing here.
    Run(scripts::kForgetNode, {options_.node});
  }
}

// No reply and an error reply both become nullopt, so callers need one test. The prelude's
// functions are local to a script, which is why it is sent along each time.
std::optional<RedisReply> RedisRoomDirectory::Run(const char* script, const std::vector<std::string>& args) {
  auto reply = redis_.Eval(std::string(scripts::kPrelude) + script, args);
  if (reply && !reply->Ok()) return std::nullopt;
  return reply;
}

bool RedisRoomDirectory::Start(std::string* whyNot) {
  const std::string lease = std::to_string(options_.lease.count());
  // Forgetting deletes the lease too, so it must come before the heartbeat that takes it. That
  // heartbeat reports 0 for a missing lease, which is expected here and ignored.
  if (!Run(scripts::kForgetNode, {options_.node}) || !Run(scripts::kHeartbeat, {options_.node, lease})) {
    *whyNot = "cannot reach Redis at " + options_.host + ":" + std::to_string(options_.port);
    return false;
  }
  spdlog::info("room directory on redis {}:{}, this node is {}", options_.host, options_.port, options_.node);
  thread_ = std::thread([this] { Heartbeats(); });
  return true;
}

// Calls heartbeat_ directly instead of Run, which would use the room service's connection.
void RedisRoomDirectory::Heartbeats() {
  const std::string script = std::string(scripts::kPrelude) + scripts::kHeartbeat;
  const std::string lease = std::to_string(options_.lease.count());
  std::unique_lock lock(mutex_);
  // A timeout returns false and leads to a renewal; stopping_ returns true and ends the loop at
  // once. With the default 1 s refresh and 5 s lease, renewals at 1, 2 and 3 s can fail and a
  // prompt one at 4 s still finds the lease.
  while (!wake_.wait_for(lock, options_.refresh, [this] { return stopping_; })) {
    // Released for the Redis call, so the destructor and SetLeaseLostHandler do not wait on the
    // mutex for the network.
    lock.unlock();
    auto reply = heartbeat_.Eval(script, {options_.node, lease});
    if (!reply || !reply->Ok()) {
      spdlog::warn("room directory: the lease of node {} could not be renewed", options_.node);
    } else if (reply->integer == 0) {
      // The script has already set a new lease when it returns 0, so the handler reinstates rooms
      // for a node that counts as alive again.
      spdlog::warn("room directory: the lease of node {} had run out; putting its rooms back", options_.node);
      std::function<void()> handler;
      {
        // Copied under the mutex but called outside it, so the handler may take its time or
        // replace itself without deadlock. The next renewal waits until it returns.
        std::lock_guard guard(mutex_);
        handler = leaseLost_;
      }
      if (handler) handler();
    }
    lock.lock();
  }
}

// Five arguments precede the entry, matching the index 6 in kRegister. The creator is seated in
// the same step, so no separate Claim is needed.
DirectoryResult RedisRoomDirectory::Register(const DirectoryEntry& entry, const std::string& creator) {
  std::vector<std::string> args = {DirectoryId(entry.space, entry.name), entry.space, entry.name,
                                   options_.node, creator};
  PutEntry(entry, &args);
  auto reply = Run(scripts::kRegister, args);
  if (!reply) return DirectoryResult::kUnavailable;
  return reply->integer == 1 ? DirectoryResult::kOk : DirectoryResult::kNameTaken;
}

DirectoryResult RedisRoomDirectory::Locate(const std::string& space, const std::string& name,
                                           std::string* node) {
  // The script treats an entry owned by this node as stale and drops it, so look among the node's
  // own rooms before calling this.
  auto reply = Run(scripts::kLocate, {DirectoryId(space, name), options_.node});
  if (!reply) return DirectoryResult::kUnavailable;
  // Lua's false arrives as a non-string reply. `node` is written only for kOk.
  if (reply->kind != RedisReply::Kind::kString) return DirectoryResult::kMissing;
  *node = reply->text;
  return DirectoryResult::kOk;
}

DirectoryResult RedisRoomDirectory::Claim(const std::string& space, const std::string& name,
                                          const std::string& player) {
  // Repeating a claim is harmless: a seated player gets 1 again. A held seat is honoured before
  // the open and full checks, so its player gets in even if the room has closed meanwhile.
  auto reply = Run(scripts::kClaim, {DirectoryId(space, name), player});
  if (!reply) return DirectoryResult::kUnavailable;
  switch (reply->integer) {
    case 1:
      return DirectoryResult::kOk;
    case -1:
      return DirectoryResult::kFull;
    case -2:
      return DirectoryResult::kClosed;
    default:
      return DirectoryResult::kMissing;
  }
}

void RedisRoomDirectory::Release(const std::string& space, const std::string& name,
                                 const std::string& player) {
  if (!Run(scripts::kRelease, {DirectoryId(space, name), player}))
    spdlog::warn("room {}: the directory was not told that player {} left", name, player);
}

void RedisRoomDirectory::Update(const DirectoryEntry& entry) {
  // The script deletes all stored lobby properties before writing, so the entry must hold the
  // complete set, not just the changes.
  std::vector<std::string> args = {DirectoryId(entry.space, entry.name)};
  PutEntry(entry, &args);
  if (!Run(scripts::kUpdate, args))
    spdlog::warn("room {}: the directory was not told of its change", entry.name);
}

void RedisRoomDirectory::Remove(const std::string& space, const std::string& name) {
  // The node is passed so that the script leaves the entry alone if another node now owns the
  // name.
  if (!Run(scripts::kRemove, {DirectoryId(space, name), options_.node}))
    spdlog::warn("room {}: the directory was not told of its removal", name);
}

Placement RedisRoomDirectory::Place(const std::string& space, const std::string& player, int32_t maxPlayers,
                                    const wire::Properties& expected, const DirectoryEntry* create) {
  // The create flag sits behind the pairs, at 6 + 2 * count. With two expected properties the
  // pairs fill ARGV 6 to 9, the flag is 10, id, name and node are 11 to 13, and the entry starts
  // at 14. A maxPlayers of 0 matches any room size.
  std::vector<std::string> args = {space, player, std::to_string(maxPlayers),
                                   std::to_string(options_.seatHold.count()),
                                   std::to_string(expected.size())};
  for (const auto& [key, value] : expected) {
    args.push_back(key);
    args.push_back(DirectoryValue(key, value));
  }
  args.push_back(create ? "1" : "0");
  if (create) {
    args.push_back(DirectoryId(space, create->name));
    args.push_back(create->name);
    args.push_back(options_.node);
    PutEntry(*create, &args);
  }
  Placement placement;
  auto reply = Run(scripts::kPlace, args);
  if (!reply || reply->kind != RedisReply::Kind::kArray || reply->items.empty()) {
    placement.kind = Placement::Kind::kUnavailable;
    return placement;
  }
  const auto& items = reply->items;
  switch (items[0].integer) {
    case 1:
    case 2:
      if (items.size() < 3) {
        placement.kind = Placement::Kind::kUnavailable;
        break;
      }
      // A held seat lasts for seatHold and becomes a real one through Claim; in a created room the
      // player is already seated.
      placement.kind = items[0].integer == 1 ? Placement::Kind::kSeatHeld : Placement::Kind::kCreated;
      placement.name = items[1].text;
      placement.node = items[2].text;
      break;
    case 3:
      placement.kind = Placement::Kind::kNameTaken;
      break;
    // No room matched and `create` was null.
    default:
      placement.kind = Placement::Kind::kNone;
  }
  return placement;
}

void RedisRoomDirectory::Reinstate(const DirectoryEntry& entry, const std::vector<std::string>& players) {
  // The player count tells the script where the entry begins: with three players they fill ARGV 6
  // to 8 and the entry starts at 9. The room gets a new sequence number, so it moves to the end of
  // the creation order.
  std::vector<std::string> args = {DirectoryId(entry.space, entry.name), entry.space, entry.name,
                                   options_.node, std::to_string(players.size())};
  args.insert(args.end(), players.begin(), players.end());
  PutEntry(entry, &args);
  auto reply = Run(scripts::kReinstate, args);
  if (!reply) {
    spdlog::warn("room {}: could not be put back in the directory", entry.name);
  } else if (reply->integer == 0) {
    spdlog::warn("room {}: another node took its name while this node's lease had run out", entry.name);
  }
}

void RedisRoomDirectory::SetLeaseLostHandler(std::function<void()> handler) {
  // The renewal thread may read the handler at the same time. A copy it has already taken can
  // still run after this returns.
  std::lock_guard lock(mutex_);
  leaseLost_ = std::move(handler);
}

std::optional<std::vector<wire::RoomListing>> RedisRoomDirectory::List(const std::string& space) {
  auto reply = Run(scripts::kList, {space});
  // nullopt means the directory could not answer, whereas an empty vector means the space has no
  // listable rooms.
  if (!reply || reply->kind != RedisReply::Kind::kArray) return std::nullopt;
  std::vector<wire::RoomListing> rooms;
  for (const auto& row : reply->items) {
    if (row.items.size() < 4) continue;
    wire::RoomListing listing;
    listing.name = row.items[0].text;
    // Counts seated players; seats held for players on their way are not included.
    listing.playerCount = static_cast<int32_t>(row.items[1].integer);
    listing.maxPlayers = static_cast<int32_t>(row.items[2].integer);
    // With exceptions off, unreadable bytes give a discarded value instead of a throw, and the
    // room is still listed, just without lobby properties.
    const json lobby = json::from_msgpack(row.items[3].text, true, false);
    std::string why;
    if (!lobby.is_discarded())
      wire::PropertiesFromJson(lobby, wire::ValueLimits{}, &listing.lobbyProperties, &why);
    rooms.push_back(std::move(listing));
  }
  return rooms;
}

}  // namespace ruvo::room
