// Internal to the room service: one connection's side — handshake, frame checks, rate limits — handing
// decoded operations to RoomCore.
#pragma once

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wire/frame.h"
#include "platform/wire/messages.h"
#include "services/server/websocket_endpoint.h"

namespace ruvo::room {

class RoomCore;
struct Room;

class ClientSession : public std::enable_shared_from_this<ClientSession> {
 public:
  ClientSession(std::weak_ptr<RoomCore> core, std::shared_ptr<services::WebSocketConnection> connection);

  void Start();
  void OnMessage(std::string_view bytes, bool binary);
  void OnClose();

  void Send(const wire::Frame& frame) { SendBytes(wire::EncodeFrame(frame)); }
  void SendBytes(std::string bytes) { connection_->Send(std::move(bytes)); }
  void SendShared(const std::shared_ptr<const std::string>& bytes) { connection_->SendShared(bytes); }
  // A notice with `code`, then the close frame.
  void CloseWith(int32_t code, const std::string& message, uint16_t closeCode);
  uint64_t Id() const { return connection_->Id(); }

  // Set once by the handshake, before any room operation of this connection.
  std::string playerId;
  std::string space;
  std::string nickname;
  // The room this connection is a member of. Changed by RoomCore with its lock held (and the room's);
  // read by room operations before they take the room's lock, which then confirm the membership.
  struct Binding {
    std::shared_ptr<Room> room;
    int32_t actor = 0;
  };
  Binding Bound() const {
    std::lock_guard lock(bindMutex_);
    return binding_;
  }
  void Bind(std::shared_ptr<Room> room, int32_t actor) {
    std::lock_guard lock(bindMutex_);
    binding_ = {std::move(room), actor};
  }
  Binding Unbind() {
    std::lock_guard lock(bindMutex_);
    return std::exchange(binding_, {});
  }
  // The key this connection's address is counted under; empty when per-address limits do not apply to it.
  // Set by Start().
  std::string addressKey;

 private:
  // The core is locked once per frame by OnMessage and handed down.
  bool TakeToken(const RoomCore& core);
  void Handshake(RoomCore& core, const wire::Frame& frame);
  void Dispatch(RoomCore& core, wire::Frame& frame);
  void DispatchRpc(RoomCore& core, int32_t requestId, wire::RpcOp call);
  void RefuseRateLimited(int32_t code, int32_t requestId);
  // Splits one message into its frames (into incoming_); false, with `why`, when any of them is malformed.
  bool Decode(std::string_view bytes, std::string* why);

  // A frame of the message being handled: an RPC operation read by the relay's own decoder (`call`), or
  // any other frame as the general decoder reads it (`frame`). The list keeps its capacity between messages.
  struct Incoming {
    int32_t requestId = 0;
    wire::RpcOp call;
    std::optional<wire::Frame> frame;  // empty for an RPC read into `call`
  };
  std::vector<Incoming> incoming_;

  mutable std::mutex bindMutex_;
  Binding binding_;
  std::weak_ptr<RoomCore> core_;
  std::shared_ptr<services::WebSocketConnection> connection_;
  std::shared_ptr<boost::asio::steady_timer> handshakeTimer_;
  std::atomic<bool> handshaken_{false};
  bool closing_ = false;
  double tokens_ = 0;
  std::chrono::steady_clock::time_point lastRefill_;
};

}  // namespace ruvo::room
