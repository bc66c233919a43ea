/*
 * Maps the room protocol's message structs to and from the body maps that frames carry. ToBody
 * writes short keys and often leaves out empty or unset fields, and the matching FromBody reads
 * the same keys back through a Reader, which checks type, range and size. Reads are chained with
 * &&, so the first failure ends the chain and its text goes back through the caller's error
 * string. FromBody fills the caller's struct as it goes: a failed read can leave it partly
 * changed, and an absent optional field leaves what was there. A key has meaning only within its
 * own message, so both halves of a type must change together.
 */
#include "platform/wire/messages.h"

namespace ruvo::wire {

using nlohmann::json;

namespace {

const ValueLimits kLimits{};
// Longer lists are refused as a whole, not cut short, so a sender has to stay within these counts.
constexpr size_t kMaxPlayersListed = 1024;
constexpr size_t kMaxRoomsListed = 10000;

// Reads fields of one body map; the first failure is kept in `error`. Absent optional fields keep the
// value already in `out`.
class Reader {
 public:
  // Keeps a reference to the body and the caller's error pointer, so both must outlive the Reader.
  Reader(const json& body, std::string* error) : body_(body), error_(error) {}

  // An optional read on a body that is not a map returns true, just as for an absent field.
  // RoomOptions has only optional fields, so this call is what makes it refuse such a body.
  bool IsMap() {
    if (body_.is_object()) return true;
    return Fail("", "must be a map");
  }
  bool Int(const char* key, int32_t* out, int32_t min, int32_t max, bool required = false) {
    int64_t n = 0;
    if (!Int64(key, &n, required)) return false;
    // Int64 also succeeds when an optional key is absent, with n still 0. Without this return, a
    // missing "max" would overwrite the caller's default with 0.
    if (!Has(key)) return true;
    if (n < min || n > max) return Fail(key, "out of range");
    *out = static_cast<int32_t>(n);
    return true;
  }
  bool Int64(const char* key, int64_t* out, bool required = false) {
    const json* j = Find(key, required);
    // When a required key is missing, Find has already recorded the error, so only the result is
    // left to decide.
    if (!j) return !required;
    // Values above INT64_MAX can only arrive as unsigned, and they must be caught before the
    // conversion below would turn them negative.
    if (j->is_number_unsigned()) {
      if (j->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return Fail(key, "out of range");
    } else if (!j->is_number_integer()) {
      return Fail(key, "must be an integer");
    }
    *out = j->get<int64_t>();
    return true;
  }
  bool Bool(const char* key, bool* out, bool required = false) {
    const json* j = Find(key, required);
    if (!j) return !required;
    if (!j->is_boolean()) return Fail(key, "must be a boolean");
    *out = j->get<bool>();
    return true;
  }
  // Keeps "absent" apart from "sent as false": an absent key leaves the optional as it was, while
  // a sent false gives it a value.
  bool OptBool(const char* key, std::optional<bool>* out) {
    if (!Has(key)) return true;
    bool value = false;
    if (!Bool(key, &value)) return false;
    *out = value;
    return true;
  }
  bool OptInt(const char* key, std::optional<int32_t>* out, int32_t min, int32_t max) {
    if (!Has(key)) return true;
    int32_t value = 0;
    if (!Int(key, &value, min, max)) return false;
    *out = value;
    return true;
  }
  // The limit counts bytes, not characters, so text outside ASCII reaches it sooner. `required`
  // only asks for the key to be there, and an empty string still passes unless `nonEmpty` is set
  // too.
  bool Str(const char* key, std::string* out, size_t maxBytes, bool required = false, bool nonEmpty = false) {
    const json* j = Find(key, required);
    if (!j) return !required;
    if (!j->is_string()) return Fail(key, "must be a string");
    const auto& s = j->get_ref<const std::string&>();
    if (s.size() > maxBytes) return Fail(key, "too long");
    if (nonEmpty && s.empty()) return Fail(key, "must not be empty");
    *out = s;
    return true;
  }
  bool StrList(const char* key, std::vector<std::string>* out, size_t maxItems, size_t maxBytes) {
    const json* j = Find(key, false);
    if (!j) return true;
    if (!j->is_array() || j->size() > maxItems) return Fail(key, "must be a short list of strings");
    // A list that was sent replaces what the caller had instead of adding to it. An empty list
    // therefore clears it, while an absent key leaves it alone.
    out->clear();
    for (const auto& item : *j) {
      if (!item.is_string() || item.get_ref<const std::string&>().size() > maxBytes) {
        return Fail(key, "must be a list of short strings");
      }
      out->push_back(item.get<std::string>());
    }
    return true;
  }
  bool Props(const char* key, Properties* out) {
    const json* j = Find(key, false);
    if (!j) return true;
    return Nested(key, PropertiesFromJson(*j, kLimits, out, error_));
  }
  bool Update(const char* key, PropertyUpdate* out) {
    const json* j = Find(key, false);
    if (!j) return true;
    return Nested(key, UpdateFromJson(*j, kLimits, out, error_));
  }
  // Takes the whole body rather than one field, because the argument types and their values sit
  // under two keys. Errors are reported under the values key.
  bool Vals(const char* typesKey, const char* valuesKey, Values* out) {
    return Nested(valuesKey, GetValues(body_, typesKey, valuesKey, kLimits, out, error_));
  }
  // Reads a nested message through its own FromBody, which writes straight into `out` and into the
  // shared error string. Nested then puts the outer key in front.
  template <typename T>
  bool Object(const char* key, T* out, bool required = false) {
    const json* j = Find(key, required);
    if (!j) return !required;
    return Nested(key, T::FromBody(*j, out, error_));
  }
  template <typename T>
  bool ObjectList(const char* key, std::vector<T>* out, size_t maxItems) {
    const json* j = Find(key, false);
    if (!j) return true;
    if (!j->is_array() || j->size() > maxItems) return Fail(key, "must be a list");
    out->clear();
    // The size was checked above, so a peer cannot make this reserve more than maxItems elements.
    out->reserve(j->size());
    for (const auto& item : *j) {
      T value;
      // One bad item fails the whole list. Items before it stay in `out`, and the error names the
      // list's key but not the item's position.
      if (!Nested(key, T::FromBody(item, &value, error_))) return false;
      out->push_back(std::move(value));
    }
    return true;
  }

 private:
  bool Has(const char* key) const { return body_.is_object() && body_.contains(key); }
  // Null means absent, missing though required, or a body that is not a map; the last two also set
  // the error. The pointer refers into the body and is valid only while the body is unchanged.
  const json* Find(const char* key, bool required) {
    if (!body_.is_object()) {
      Fail("", "must be a map");
      return nullptr;
    }
    auto it = body_.find(key);
    if (it == body_.end()) {
      if (required) Fail(key, "is missing");
      return nullptr;
    }
    return &*it;
  }
  // An empty key stands for the body itself and gives "body must be a map". Returning false lets
  // callers report and leave in one statement.
  bool Fail(const char* key, const char* what) {
    *error_ = (*key ? std::string("field '") + key + "' " : std::string("body ")) + what;
    return false;
  }
  // Builds the path from the inside out as the calls return: a bad "max" within "opt" reads "field
  // 'opt': field 'max' out of range". `ok` is computed before the call, so the inner text is
  // already in place.
  bool Nested(const char* key, bool ok) {
    if (!ok) *error_ = std::string("field '") + key + "': " + *error_;
    return ok;
  }

  const json& body_;
  std::string* error_;
};

}  // namespace

// --- RoomOptions
json RoomOptions::ToBody() const {
  json b = {{"max", maxPlayers},
            {"open", isOpen},
            {"vis", isVisible},
            {"pttl", playerTtlMs},
            {"ettl", emptyRoomTtlMs}};
  // Empty tables are left out to keep the body small. The reader then leaves its own table
  // untouched, so the result matches only when `out` starts out empty.
  if (!customProperties.empty()) b["props"] = PropertiesToJson(customProperties);
  if (!lobbyProperties.empty()) b["lobby"] = lobbyProperties;
  return b;
}
bool RoomOptions::FromBody(const json& body, RoomOptions* out, std::string* error) {
  Reader r(body, error);
  // The lower bounds differ: "pttl" accepts -1, while "ettl" starts at 0.
  return r.IsMap() && r.Int("max", &out->maxPlayers, 0, kMaxPlayersLimit) && r.Bool("open", &out->isOpen) &&
         r.Bool("vis", &out->isVisible) && r.Int("pttl", &out->playerTtlMs, -1, INT32_MAX) &&
         r.Int("ettl", &out->emptyRoomTtlMs, 0, INT32_MAX) && r.Props("props", &out->customProperties) &&
         r.StrList("lobby", &out->lobbyProperties, kMaxLobbyKeys, kLimits.maxKeyBytes);
}

// --- PlayerInfo
json PlayerInfo::ToBody() const {
  json b = {{"a", actor}, {"n", nickname}};
  if (!properties.empty()) b["props"] = PropertiesToJson(properties);
  // Sent only when true; a missing key leaves the reader's value as it was.
  if (inactive) b["ina"] = true;
  return b;
}
bool PlayerInfo::FromBody(const json& body, PlayerInfo* out, std::string* error) {
  Reader r(body, error);
  // The actor number must be sent and be at least 1, while the nickname may be missing.
  return r.IsMap() && r.Int("a", &out->actor, 1, INT32_MAX, true) &&
         r.Str("n", &out->nickname, kMaxNameBytes) && r.Props("props", &out->properties) &&
         r.Bool("ina", &out->inactive);
}

// --- RoomSnapshot
json RoomSnapshot::ToBody() const {
  json list = json::array();
  for (const auto& p : players)
    list.push_back(p.ToBody());
  return {{"name", name},          {"me", localActor}, {"m", master}, {"opt", options.ToBody()},
          {"pl", std::move(list)}, {"re", rejoined}};
}
bool RoomSnapshot::FromBody(const json& body, RoomSnapshot* out, std::string* error) {
  Reader r(body, error);
  // Only the name and the local actor are required. The local actor starts at 1, but the master
  // may be 0.
  return r.IsMap() && r.Str("name", &out->name, kMaxNameBytes, true) &&
         r.Int("me", &out->localActor, 1, INT32_MAX, true) && r.Int("m", &out->master, 0, INT32_MAX) &&
         r.Object("opt", &out->options) && r.ObjectList("pl", &out->players, kMaxPlayersListed) &&
         r.Bool("re", &out->rejoined);
}

// --- Handshake
json HandshakeOp::ToBody() const {
  return {{"app", appId}, {"ver", gameVersion}, {"tk", ticket}, {"n", nickname}};
}
bool HandshakeOp::FromBody(const json& body, HandshakeOp* out, std::string* error) {
  Reader r(body, error);
  // The app id must have text. The version and ticket must be sent but may be empty, so refusing
  // an empty one is up to the code that uses them.
  return r.Str("app", &out->appId, kMaxNameBytes, true, true) &&
         r.Str("ver", &out->gameVersion, kMaxVersionBytes, true) &&
         r.Str("tk", &out->ticket, kMaxTicketBytes, true) && r.Str("n", &out->nickname, kMaxNameBytes);
}
json HandshakeReply::ToBody() const {
  return {{"pid", playerId}, {"t", serverTimeMs}};
}
bool HandshakeReply::FromBody(const json& body, HandshakeReply* out, std::string* error) {
  Reader r(body, error);
  return r.Str("pid", &out->playerId, kMaxTicketBytes) && r.Int64("t", &out->serverTimeMs);
}

// --- Rooms
json CreateRoomOp::ToBody() const {
  return {{"name", name}, {"opt", options.ToBody()}};
}
bool CreateRoomOp::FromBody(const json& body, CreateRoomOp* out, std::string* error) {
  Reader r(body, error);
  // The name may be missing or empty here, unlike in JoinRoomOp, which needs one to look for.
  return r.Str("name", &out->name, kMaxNameBytes) && r.Object("opt", &out->options);
}
json JoinRoomOp::ToBody() const {
  return {{"name", name}, {"re", rejoin}};
}
bool JoinRoomOp::FromBody(const json& body, JoinRoomOp* out, std::string* error) {
  Reader r(body, error);
  return r.Str("name", &out->name, kMaxNameBytes, true, true) && r.Bool("re", &out->rejoin);
}
json JoinRandomOp::ToBody() const {
  json b = {{"max", maxPlayers}};
  if (!expected.empty()) b["exp"] = PropertiesToJson(expected);
  // The key's presence carries the choice: without "cr" no room is to be created, while a "cr"
  // holding an empty map still asks for one, with default options.
  if (createIfNone) b["cr"] = createIfNone->ToBody();
  return b;
}
bool JoinRandomOp::FromBody(const json& body, JoinRandomOp* out, std::string* error) {
  Reader r(body, error);
  if (!r.Props("exp", &out->expected) || !r.Int("max", &out->maxPlayers, 0, kMaxPlayersLimit)) return false;
  if (body.contains("cr")) {
    // Read into a local first, so createIfNone is set only after the nested operation has been
    // read without error.
    CreateRoomOp create;
    if (!r.Object("cr", &create)) return false;
    out->createIfNone = std::move(create);
  }
  return true;
}
json LeaveRoomOp::ToBody() const {
  return {{"ina", becomeInactive}};
}
bool LeaveRoomOp::FromBody(const json& body, LeaveRoomOp* out, std::string* error) {
  Reader r(body, error);
  return r.Bool("ina", &out->becomeInactive);
}

// --- Properties and flags
json SetPropertiesOp::ToBody() const {
  return {{"a", actor}, {"props", UpdateToJson(update)}};
}
bool SetPropertiesOp::FromBody(const json& body, SetPropertiesOp* out, std::string* error) {
  Reader r(body, error);
  // Actor 0 is accepted here, unlike in PlayerInfo, where numbers start at 1.
  return r.Int("a", &out->actor, 0, INT32_MAX) && r.Update("props", &out->update);
}
json SetRoomFlagsOp::ToBody() const {
  json b = json::object();
  // These test whether each optional holds a value, not the value itself. Closing a room sets
  // isOpen to false and still sends "open": false, while flags left unset are not sent.
  if (isOpen) b["open"] = *isOpen;
  if (isVisible) b["vis"] = *isVisible;
  if (emptyRoomTtlMs) b["ettl"] = *emptyRoomTtlMs;
  return b;
}
bool SetRoomFlagsOp::FromBody(const json& body, SetRoomFlagsOp* out, std::string* error) {
  Reader r(body, error);
  // An empty map is valid and leaves all three optionals as they were.
  return r.IsMap() && r.OptBool("open", &out->isOpen) && r.OptBool("vis", &out->isVisible) &&
         r.OptInt("ettl", &out->emptyRoomTtlMs, 0, INT32_MAX);
}

// --- RPC
json RpcOp::ToBody() const {
  json b = {{"m", method}, {"tg", static_cast<int32_t>(target)}};
  // The actor number travels only with the one target kind that uses it.
  if (target == RpcTarget::kActor) b["ta"] = targetActor;
  PutValues(b, "t", "v", args);
  return b;
}
bool RpcOp::FromBody(const json& body, RpcOp* out, std::string* error) {
  Reader r(body, error);
  int32_t target = 0;
  // The target is read as a plain integer and converted only after the 0 to 3 check. A new
  // RpcTarget value above 3 would be refused until this range is widened.
  if (!r.Str("m", &out->method, kMaxNameBytes, true, true) || !r.Int("tg", &target, 0, 3, true) ||
      !r.Int("ta", &out->targetActor, 0, INT32_MAX) || !r.Vals("t", "v", &out->args)) {
    return false;
  }
  out->target = static_cast<RpcTarget>(target);
  // "ta" is optional and may be 0 in the check above, since other targets do not need it. This
  // second check can only come once the target is known: an actor target with "ta" 0 or absent
  // from a fresh struct stops here.
  if (out->target == RpcTarget::kActor && out->targetActor < 1) {
    *error = "field 'ta' must name an actor for an actor target";
    return false;
  }
  return true;
}
json RpcEvent::ToBody() const {
  json b = {{"s", sender}, {"m", method}};
  if (replayed) b["rp"] = true;
  PutValues(b, "t", "v", args);
  return b;
}
bool RpcEvent::FromBody(const json& body, RpcEvent* out, std::string* error) {
  Reader r(body, error);
  // The method key must be there but may be empty, which is looser than RpcOp, where an empty
  // method is refused.
  return r.Int("s", &out->sender, 1, INT32_MAX, true) && r.Str("m", &out->method, kMaxNameBytes, true) &&
         r.Bool("rp", &out->replayed) && r.Vals("t", "v", &out->args);
}

// --- Master client
json SetMasterOp::ToBody() const {
  return {{"new", newMaster}, {"exp", expectedMaster}};
}
bool SetMasterOp::FromBody(const json& body, SetMasterOp* out, std::string* error) {
  Reader r(body, error);
  // Both numbers must be sent. An expected master of 0 is valid, but it has to be stated and is
  // not assumed when the key is missing.
  return r.Int("new", &out->newMaster, 1, INT32_MAX, true) &&
         r.Int("exp", &out->expectedMaster, 0, INT32_MAX, true);
}
json SetMasterReply::ToBody() const {
  return {{"m", master}};
}
bool SetMasterReply::FromBody(const json& body, SetMasterReply* out, std::string* error) {
  Reader r(body, error);
  return r.Int("m", &out->master, 0, INT32_MAX);
}

json RedirectReply::ToBody() const {
  return {{"h", host}, {"p", port}, {"r", room}};
}
bool RedirectReply::FromBody(const json& body, RedirectReply* out, std::string* error) {
  Reader r(body, error);
  // All three fields are required and the texts must not be empty. Port 0 is refused along with
  // anything above 65535.
  return r.IsMap() && r.Str("h", &out->host, kMaxNameBytes, true, true) &&
         r.Int("p", &out->port, 1, 65535, true) && r.Str("r", &out->room, kMaxNameBytes, true, true);
}

// --- Misc operations
json SetNicknameOp::ToBody() const {
  return {{"n", nickname}};
}
bool SetNicknameOp::FromBody(const json& body, SetNicknameOp* out, std::string* error) {
  Reader r(body, error);
  // The key is required, yet an empty nickname passes, so a name can be cleared but not left out
  // by mistake.
  return r.Str("n", &out->nickname, kMaxNameBytes, true);
}
json PingOp::ToBody() const {
  return {{"ct", clientTimeMs}};
}
bool PingOp::FromBody(const json& body, PingOp* out, std::string* error) {
  Reader r(body, error);
  // Read as 64 bits because a millisecond count outgrows 32 bits after about 25 days (2147483647
  // ms).
  return r.Int64("ct", &out->clientTimeMs, true);
}
json PongReply::ToBody() const {
  return {{"ct", clientTimeMs}, {"st", serverTimeMs}};
}
bool PongReply::FromBody(const json& body, PongReply* out, std::string* error) {
  Reader r(body, error);
  // The client's time is required in the reply as in the ping, under the same key, while the
  // server's time may be missing.
  return r.Int64("ct", &out->clientTimeMs, true) && r.Int64("st", &out->serverTimeMs);
}
json RoomListing::ToBody() const {
  // "n" is the player count here, though it is the nickname in PlayerInfo and HandshakeOp.
  json b = {{"name", name}, {"n", playerCount}, {"max", maxPlayers}};
  if (!lobbyProperties.empty()) b["props"] = PropertiesToJson(lobbyProperties);
  return b;
}
bool RoomListing::FromBody(const json& body, RoomListing* out, std::string* error) {
  Reader r(body, error);
  // The count and the maximum are checked separately, so a listing with more players than its
  // maximum still reads.
  return r.IsMap() && r.Str("name", &out->name, kMaxNameBytes, true) &&
         r.Int("n", &out->playerCount, 0, INT32_MAX) && r.Int("max", &out->maxPlayers, 0, kMaxPlayersLimit) &&
         r.Props("props", &out->lobbyProperties);
}
json RoomListReply::ToBody() const {
  json list = json::array();
  for (const auto& room : rooms)
    list.push_back(room.ToBody());
  return {{"rooms", std::move(list)}};
}
bool RoomListReply::FromBody(const json& body, RoomListReply* out, std::string* error) {
  Reader r(body, error);
  return r.ObjectList("rooms", &out->rooms, kMaxRoomsListed);
}

// --- Events
json PlayerJoinedEvent::ToBody() const {
  return {{"p", player.ToBody()}, {"re", rejoined}};
}
bool PlayerJoinedEvent::FromBody(const json& body, PlayerJoinedEvent* out, std::string* error) {
  Reader r(body, error);
  // The player is required, and the checks of PlayerInfo apply to it: a missing actor number reads
  // "field 'p': field 'a' is missing".
  return r.Object("p", &out->player, true) && r.Bool("re", &out->rejoined);
}
json PlayerLeftEvent::ToBody() const {
  return {{"a", actor}, {"ina", inactive}};
}
bool PlayerLeftEvent::FromBody(const json& body, PlayerLeftEvent* out, std::string* error) {
  Reader r(body, error);
  return r.Int("a", &out->actor, 1, INT32_MAX, true) && r.Bool("ina", &out->inactive);
}
json PropertiesChangedEvent::ToBody() const {
  return {{"a", actor}, {"s", sender}, {"props", UpdateToJson(changed)}};
}
bool PropertiesChangedEvent::FromBody(const json& body, PropertiesChangedEvent* out, std::string* error) {
  Reader r(body, error);
  // "a" and "s" may each be 0 or absent, so code using this event cannot rely on either naming a
  // player.
  return r.Int("a", &out->actor, 0, INT32_MAX) && r.Int("s", &out->sender, 0, INT32_MAX) &&
         r.Update("props", &out->changed);
}
json RoomFlagsChangedEvent::ToBody() const {
  // Sends all three flags each time, unlike SetRoomFlagsOp, which sends only those that are set.
  return {{"open", isOpen}, {"vis", isVisible}, {"ettl", emptyRoomTtlMs}, {"s", sender}};
}
bool RoomFlagsChangedEvent::FromBody(const json& body, RoomFlagsChangedEvent* out, std::string* error) {
  Reader r(body, error);
  return r.Bool("open", &out->isOpen) && r.Bool("vis", &out->isVisible) &&
         r.Int("ettl", &out->emptyRoomTtlMs, 0, INT32_MAX) && r.Int("s", &out->sender, 0, INT32_MAX);
}
json MasterSwitchedEvent::ToBody() const {
  return {{"m", master}, {"prev", previous}};
}
bool MasterSwitchedEvent::FromBody(const json& body, MasterSwitchedEvent* out, std::string* error) {
  Reader r(body, error);
  // Either number may be 0, so neither can be taken as a player in the room without a check.
  return r.Int("m", &out->master, 0, INT32_MAX) && r.Int("prev", &out->previous, 0, INT32_MAX);
}
json NicknameChangedEvent::ToBody() const {
  return {{"a", actor}, {"n", nickname}};
}
bool NicknameChangedEvent::FromBody(const json& body, NicknameChangedEvent* out, std::string* error) {
  Reader r(body, error);
  return r.Int("a", &out->actor, 1, INT32_MAX, true) && r.Str("n", &out->nickname, kMaxNameBytes);
}
json NoticeEvent::ToBody() const {
  return {{"msg", message}};
}
bool NoticeEvent::FromBody(const json& body, NoticeEvent* out, std::string* error) {
  Reader r(body, error);
  // The limit is in bytes and ToBody does not shorten the text, so a sender has to keep notices
  // within 1024 bytes or the reader refuses them.
  return r.Str("msg", &out->message, 1024);
}

// The `code` argument goes into the frame's result, while the frame's own code is Event::kNotice.
// The request id is 0 because a notice answers no operation.
Frame NoticeFrame(int32_t code, std::string message) {
  return Frame{FrameKind::kEvent, static_cast<int32_t>(Event::kNotice), 0, code,
               NoticeEvent{std::move(message)}.ToBody()};
}

}  // namespace ruvo::wire
