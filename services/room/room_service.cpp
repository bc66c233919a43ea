/*
 * Wraps the room core for the rest of the server: it builds the core, hands out a WebSocket
 * endpoint whose connections feed it, ties it to a cluster directory when one is attached, and
 * parses its settings from JSON. Each accepted connection gets a session, and a thin handler
 * passes messages and the close event to it. The service owns the core and the directory; the
 * endpoint factory and the lease callback hold weak references to the core, and the core holds a
 * plain pointer to the directory. A directory is therefore attached before clients are served, and
 * shutdown cuts those links before it stops the core.
 */
#include "services/room/room_service.h"

#include <set>

#include "services/room/client_session.h"
#include "services/room/room_core.h"
#include "services/room/room_directory.h"

namespace ruvo::room {

namespace {

// Adapter between the server, which owns a handler through unique_ptr, and the session, which is
// shared because a room's Member also holds a shared_ptr to it. The session can therefore outlive
// this handler.
class RoomHandler : public services::WebSocketHandler {
 public:
  explicit RoomHandler(std::shared_ptr<ClientSession> session) : session_(std::move(session)) {}
  void OnMessage(std::string_view message, bool binary) override { session_->OnMessage(message, binary); }
  void OnClose() override { session_->OnClose(); }

 private:
  std::shared_ptr<ClientSession> session_;
};

}  // namespace

// The core keeps `tickets` by reference, so the authority must outlive the core, which may last a
// little longer than this service while a callback has it locked. The core must be made by
// make_shared because it derives from enable_shared_from_this.
RoomService::RoomService(boost::asio::any_io_executor executor, const services::TicketAuthority& tickets,
                         RoomServiceOptions options)
    : core_(std::make_shared<RoomCore>(std::move(executor), tickets, std::move(options))) {}

// Repeats the shutdown steps even after an explicit Shutdown, so that the core's plain directory
// pointer is cleared before directory_ is released.
RoomService::~RoomService() {
  Shutdown();
}

services::WebSocketEndpoint RoomService::Endpoint() {
  services::WebSocketEndpoint endpoint;
  // The endpoint gets the larger close limit, not maxFrameBytes, so a message between the two
  // sizes still reaches the session.
  endpoint.maxMessageBytes = core_->Options().closeFrameBytes;
  endpoint.idleTimeout = core_->Options().idleTimeout;
  endpoint.maxQueuedBytes = core_->Options().sendQueueBytes;
  endpoint.coalesceBinary = true;
  endpoint.writeDelay = core_->Options().writeDelay;
  // A strong reference here would keep the core alive for as long as any copy of the endpoint
  // exists.
  std::weak_ptr<RoomCore> weak = core_;
  endpoint.factory = [weak](std::shared_ptr<services::WebSocketConnection> connection,
                            const services::HttpRequest&) -> std::unique_ptr<services::WebSocketHandler> {
    // A connection arriving after the core is gone gets no handler. The core may still go away
    // right after this check, which is why the session is given the weak pointer too.
    if (weak.expired()) return nullptr;
    auto session = std::make_shared<ClientSession>(weak, std::move(connection));
    // Runs after make_shared has returned, when the session already has a shared owner.
    session->Start();
    return std::make_unique<RoomHandler>(std::move(session));
  };
  return endpoint;
}

void RoomService::Shutdown() {
  // Cleared first, so that a lost lease reported from here on does not ask a stopping core to
  // reinstate its rooms.
  if (directory_) directory_->SetLeaseLostHandler(nullptr);
  core_->SetDirectory(nullptr);  // late callbacks of the core must not reach a directory that is going
  core_->Shutdown();
}

// `directory` must not be null. directory_ keeps it alive for the core, and the core's pointer is
// set before the handler, so a lease loss reported at once finds the directory in place.
void RoomService::AttachDirectory(std::shared_ptr<RoomDirectory> directory) {
  directory_ = std::move(directory);
  core_->SetDirectory(directory_.get());
  std::weak_ptr<RoomCore> weak = core_;
  directory_->SetLeaseLostHandler([weak] {
    if (auto core = weak.lock()) core->ReinstateAll();
  });
}

size_t RoomService::RoomCount() const {
  return core_->RoomCount();
}

// `out` supplies the defaults and receives the result: {"max_rooms": 50} changes that one setting
// and keeps the others as they were. On failure `out` is untouched and `whyNot` holds the reason.
bool RoomServiceOptions::FromJson(const nlohmann::json& section, RoomServiceOptions* out,
                                  std::string* whyNot) {
  if (!section.is_object()) {
    *whyNot = "must be an object";
    return false;
  }
  // A new setting needs its key both here and in the reads below; with the read alone, a section
  // that uses it is refused as unknown.
  static const std::set<std::string> kKnown = {"app_ids",
                                               "max_players_per_room",
                                               "max_player_ttl_ms",
                                               "max_empty_room_ttl_ms",
                                               "unjoined_room_ttl_ms",
                                               "max_rooms",
                                               "max_frame_bytes",
                                               "close_frame_bytes",
                                               "send_queue_bytes",
                                               "write_delay_us",
                                               "operations_per_second",
                                               "operation_burst",
                                               "room_creations_per_minute",
                                               "max_rooms_per_player",
                                               "room_creations_per_minute_per_address",
                                               "max_rooms_per_address",
                                               "failed_joins_per_minute",
                                               "failed_joins_per_minute_per_address",
                                               "limit_loopback_addresses",
                                               "max_buffered_rpcs",
                                               "max_buffered_bytes",
                                               "max_properties_per_table",
                                               "max_room_property_bytes",
                                               "max_player_property_bytes",
                                               "handshake_timeout_ms",
                                               "idle_timeout_ms"};
  for (const auto& [key, value] : section.items()) {
    if (!kKnown.count(key)) {
      *whyNot = "unknown setting \"" + key + "\"";
      return false;
    }
  }
  try {
    // Work on a copy, so that a wrong type or a failed check halfway through leaves `out` whole.
    RoomServiceOptions o = *out;
    // value() falls back to the current setting when the key is absent. A key that is present with
    // null is a type error, not a request for the default.
    o.appIds = section.value("app_ids", o.appIds);
    o.maxPlayersPerRoom = section.value("max_players_per_room", o.maxPlayersPerRoom);
    o.maxPlayerTtlMs = section.value("max_player_ttl_ms", o.maxPlayerTtlMs);
    o.maxEmptyRoomTtlMs = section.value("max_empty_room_ttl_ms", o.maxEmptyRoomTtlMs);
    o.unjoinedRoomTtlMs = section.value("unjoined_room_ttl_ms", o.unjoinedRoomTtlMs);
    o.maxRooms = section.value("max_rooms", o.maxRooms);
    o.maxFrameBytes = section.value("max_frame_bytes", o.maxFrameBytes);
    o.closeFrameBytes = section.value("close_frame_bytes", o.closeFrameBytes);
    o.sendQueueBytes = section.value("send_queue_bytes", o.sendQueueBytes);
    o.writeDelay = std::chrono::microseconds(section.value("write_delay_us", o.writeDelay.count()));
    o.operationsPerSecond = section.value("operations_per_second", o.operationsPerSecond);
    o.operationBurst = section.value("operation_burst", o.operationBurst);
    o.roomCreationsPerMinute = section.value("room_creations_per_minute", o.roomCreationsPerMinute);
    o.maxRoomsPerPlayer = section.value("max_rooms_per_player", o.maxRoomsPerPlayer);
    o.roomCreationsPerMinutePerAddress =
        section.value("room_creations_per_minute_per_address", o.roomCreationsPerMinutePerAddress);
    o.maxRoomsPerAddress = section.value("max_rooms_per_address", o.maxRoomsPerAddress);
    o.failedJoinsPerMinute = section.value("failed_joins_per_minute", o.failedJoinsPerMinute);
    o.failedJoinsPerMinutePerAddress =
        section.value("failed_joins_per_minute_per_address", o.failedJoinsPerMinutePerAddress);
    o.limitLoopbackAddresses = section.value("limit_loopback_addresses", o.limitLoopbackAddresses);
    o.maxBufferedRpcs = section.value("max_buffered_rpcs", o.maxBufferedRpcs);
    o.maxBufferedBytes = section.value("max_buffered_bytes", o.maxBufferedBytes);
    o.maxPropertiesPerTable = section.value("max_properties_per_table", o.maxPropertiesPerTable);
    o.maxRoomPropertyBytes = section.value("max_room_property_bytes", o.maxRoomPropertyBytes);
    o.maxPlayerPropertyBytes = section.value("max_player_property_bytes", o.maxPlayerPropertyBytes);
    o.handshakeTimeout =
        std::chrono::milliseconds(section.value("handshake_timeout_ms", o.handshakeTimeout.count()));
    o.idleTimeout = std::chrono::milliseconds(section.value("idle_timeout_ms", o.idleTimeout.count()));
    // The checks run on the merged settings, so a value from the section is also held against
    // defaults it does not mention.
    if (o.maxPlayersPerRoom < 1 || o.maxPlayersPerRoom > 255) {
      *whyNot = "max_players_per_room must be 1 to 255";
      return false;
    }
    // The per-minute limits may be 0, which a KeyedBudget treats as allowing nothing, while
    // operations_per_second must be above 0.
    if (o.maxPlayerTtlMs < 0 || o.maxEmptyRoomTtlMs < 0 || o.unjoinedRoomTtlMs < 0 ||
        o.operationsPerSecond <= 0 || o.roomCreationsPerMinute < 0 ||
        o.roomCreationsPerMinutePerAddress < 0 || o.failedJoinsPerMinute < 0 ||
        o.failedJoinsPerMinutePerAddress < 0 || o.operationBurst < 1 || o.idleTimeout.count() < 100 ||
        o.handshakeTimeout.count() < 100) {
      *whyNot = "TTLs must not be negative, rates must be positive and timeouts at least 100 ms";
      return false;
    }
    if (o.writeDelay.count() < 0 || o.writeDelay > kMaxWriteDelay) {
      *whyNot = "write_delay_us must be 0 to " + std::to_string(kMaxWriteDelay.count());
      return false;
    }
    if (o.maxFrameBytes > o.closeFrameBytes) {
      *whyNot = "max_frame_bytes must not exceed close_frame_bytes";
      return false;
    }
    // With max_frame_bytes at 65536, close_frame_bytes must be at least 65536 and send_queue_bytes
    // at least 131072.
    if (o.sendQueueBytes < 2 * o.maxFrameBytes) {
      *whyNot = "send_queue_bytes must be at least twice max_frame_bytes";
      return false;
    }
    *out = std::move(o);
    return true;
  } catch (const nlohmann::json::exception& e) {
    *whyNot = std::string("a setting has the wrong type: ") + e.what();
    return false;
  }
}

}  // namespace ruvo::room
