/*
 * Runs one connection's side of the room protocol. OnMessage checks size and type, has Decode
 * split the bytes into incoming_, and only then executes the frames in order: Handshake until one
 * succeeds, afterwards DispatchRpc or Dispatch, which charge the rate limit and hand the operation
 * to RoomCore. Start has to run before the first message, because it fills the token bucket and
 * arms the handshake timer. Once closing_ is set, further input is ignored. The core is held
 * weakly, so each entry point does nothing with it when it is gone.
 */
#include "services/room/client_session.h"

#include <spdlog/spdlog.h>

#include "platform/wire/messages.h"
#include "platform/wire/msgpack_guard.h"
#include "platform/wire/relay_codec.h"
#include "services/room/room_core.h"
#include "services/room/room_limits.h"

namespace ruvo::room {

using namespace ruvo::wire;
using Clock = std::chrono::steady_clock;

namespace {

// Close codes of the WebSocket protocol used here.
constexpr uint16_t kClosePolicy = 1008;
constexpr uint16_t kCloseBadData = 1007;
constexpr uint16_t kCloseAuth = 4001;

// Wall-clock time for the replies clients read; timeouts and rate limits use the steady Clock,
// which does not jump when the system time is set.
int64_t WallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

template <typename Message>
bool DecodeBody(const Frame& frame, Message* message, std::string* error) {
  return Message::FromBody(frame.body, message, error);
}

}  // namespace

ClientSession::ClientSession(std::weak_ptr<RoomCore> core,
                             std::shared_ptr<services::WebSocketConnection> connection)
    : core_(std::move(core)), connection_(std::move(connection)) {}

void ClientSession::Start() {
  auto core = core_.lock();
  if (!core) return;
  bool loopback = false;
  addressKey = AddressKey(connection_->RemoteAddress(), &loopback);
  if (loopback && !core->Options().limitLoopbackAddresses) addressKey.clear();
  // The bucket starts full, so a new client may send a whole burst at once.
  tokens_ = core->Options().operationBurst;
  lastRefill_ = Clock::now();
  handshakeTimer_ = std::make_shared<boost::asio::steady_timer>(core->Executor());
  handshakeTimer_->expires_after(core->Options().handshakeTimeout);
  // The session owns the timer, so a strong capture would keep the session alive until the timer
  // fires. Cancelling delivers an error code, but a handler already queued at that moment runs
  // without one, hence the check of handshaken_.
  handshakeTimer_->async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
    if (ec) return;
    auto self = weak.lock();
    if (self && !self->handshaken_) {
      spdlog::info("room connection {}: no handshake in time, closing", self->Id());
      self->CloseWith(error::kHandshakeRequired, "no handshake in time", kClosePolicy);
    }
  });
}

// The notice goes out before the close so the client can read the detailed message; the close
// frame itself carries just the fixed text for the code.
void ClientSession::CloseWith(int32_t code, const std::string& message, uint16_t closeCode) {
  Send(NoticeFrame(code, message));
  connection_->Close(closeCode, std::string(ErrorText(code)));
}

// A token bucket refilled on demand from the time since the last call, capped at the burst. For
// example, at 10 operations per second, 0.4 tokens left and 0.1 s passed give 1.4: the operation
// passes and 0.4 stay. A refusal keeps its fraction, and since lastRefill_ moves on every call no
// interval is counted twice.
bool ClientSession::TakeToken(const RoomCore& core) {
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - lastRefill_).count();
  lastRefill_ = now;
  tokens_ = std::min(core.Options().operationBurst, tokens_ + seconds * core.Options().operationsPerSecond);
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

void ClientSession::OnMessage(std::string_view bytes, bool binary) {
  if (closing_) return;
  auto core = core_.lock();
  if (!core) return;
  // An oversized message costs only itself: the connection stays open, unlike after a malformed
  // one. A message of exactly the limit passes.
  if (bytes.size() > core->Options().maxFrameBytes) {
    spdlog::warn("room connection {}: frame of {} bytes dropped", Id(), bytes.size());
    Send(NoticeFrame(error::kFrameTooLarge,
                     "frame above " + std::to_string(core->Options().maxFrameBytes) + " bytes dropped"));
    return;
  }
  std::string why;
  // From here on a non-empty `why` means the message is rejected.
  if (!binary) why = "text frames are not part of the protocol";
  if (binary && !Decode(bytes, &why)) why = "undecodable frame: " + why;
  // The whole message is checked before anything in it runs, so a bad third frame also keeps the
  // first two from being executed. Entries without `frame` are RPC operations already.
  for (const auto& frame : incoming_) {
    if (why.empty() && frame.frame && frame.frame->kind != FrameKind::kOperation)
      why = "clients send operations only";
  }
  if (!why.empty()) {
    spdlog::warn("room connection {}: {}; closing", Id(), why);
    closing_ = true;
    CloseWith(error::kMalformedFrame, why, kCloseBadData);
    incoming_.clear();
    return;
  }
  for (auto& frame : incoming_) {
    // A refused handshake sets closing_, and the frames behind it in the same message must not
    // run.
    if (closing_) break;
    if (!handshaken_) {
      // An RPC read by the fast decoder has no Frame. A bare one with its code and request id is
      // enough for Handshake to refuse it under the right id.
      if (!frame.frame)
        frame.frame = Frame{FrameKind::kOperation, static_cast<int32_t>(Op::kRpc), frame.requestId};
      Handshake(*core, *frame.frame);
    } else if (!frame.frame) {
      DispatchRpc(*core, frame.requestId, std::move(frame.call));
    } else {
      Dispatch(*core, *frame.frame);
    }
  }
  incoming_.clear();
}

bool ClientSession::Decode(std::string_view bytes, std::string* why) {
  // As DecodeFrames, but RPC operations, nearly all of a busy room's traffic, skip the JSON document.
  incoming_.clear();
  while (!bytes.empty()) {
    // Tested before another frame is read, so exactly kMaxFramesPerMessage frames are still
    // accepted.
    if (incoming_.size() >= kMaxFramesPerMessage) {
      *why = "too many frames in one message";
      return false;
    }
    // Measuring first bounds the nesting depth before a decoder sees the value. Zero means
    // failure, and going on with it would never advance the loop.
    const size_t length = MsgpackValueLength(bytes, kMaxFrameDepth, why);
    if (length == 0) return false;
    const std::string_view one = bytes.substr(0, length);
    Incoming& frame = incoming_.emplace_back();
    // The general decoder runs only when the RPC decoder declines. Its emplace() is what makes
    // `frame` non-empty, which OnMessage uses to tell the two kinds apart.
    if (!DecodeRpcOperation(one, &frame.requestId, &frame.call) &&
        !DecodeFrame(one, &frame.frame.emplace(), why))
      return false;
    bytes.remove_prefix(length);
  }
  if (incoming_.empty()) {
    *why = "empty message";
    return false;
  }
  return true;
}

// The session's identity is written only after all checks have passed, so a refused connection
// never carries a player id or space.
void ClientSession::Handshake(RoomCore& core, const Frame& frame) {
  const auto op = static_cast<Op>(frame.code);
  HandshakeOp hello;
  std::string why;
  // Answers the request first, then sends the notice and closes. Ticket errors close with 4001,
  // other refusals with 1008.
  auto refuse = [&](int32_t code, const std::string& message) {
    spdlog::info("room connection {}: handshake refused: {}", Id(), message);
    closing_ = true;
    Send(ErrorResponseFrame(Op::kHandshake, frame.requestId, code));
    CloseWith(code, message,
              code == error::kTicketInvalid || code == error::kTicketExpired ? kCloseAuth : kClosePolicy);
  };
  if (op != Op::kHandshake)
    return refuse(error::kHandshakeRequired, "the first operation must be the handshake");
  if (!DecodeBody(frame, &hello, &why)) return refuse(error::kInvalidOperation, "handshake: " + why);
  // Version first: an unknown app is told so before its ticket is looked at.
  if (!core.AppAllowed(hello.appId)) return refuse(error::kUnknownApp, "app id not served here");
  const auto check = core.Tickets().Verify(hello.ticket, services::Clock::now());
  if (!check.Ok()) {
    return refuse(
        check.error == services::TicketError::kExpired ? error::kTicketExpired : error::kTicketInvalid,
        std::string(services::TicketErrorText(check.error)));
  }
  // The player id comes from the verified ticket, whereas the nickname below is taken as the
  // client sent it.
  playerId = check.claims.playerId;
  // The unit separator cannot occur in either part unnoticed: app ids and versions are plain text.
  space = hello.appId + '\x1f' + hello.gameVersion;
  nickname = hello.nickname;
  // Set before the cancel, so a timer handler that is already queued finds the handshake done.
  handshaken_ = true;
  if (handshakeTimer_) handshakeTimer_->cancel();
  spdlog::info("room connection {}: player {} app {} version {}", Id(), playerId, hello.appId,
               hello.gameVersion);
  Send(ResponseFrame(Op::kHandshake, frame.requestId, error::kOk, HandshakeReply{playerId, WallMs()}));
}

void ClientSession::Dispatch(RoomCore& core, Frame& frame) {
  const auto op = static_cast<Op>(frame.code);
  // Pings are answered before a token is taken, so they work even while the client is rate
  // limited.
  if (op == Op::kPing) {
    PingOp ping;
    std::string why;
    if (!DecodeBody(frame, &ping, &why)) {
      return Send(ErrorResponseFrame(op, frame.requestId, error::kInvalidOperation));
    }
    return Send(ResponseFrame(op, frame.requestId, error::kOk, PongReply{ping.clientTimeMs, WallMs()}));
  }
  // Charged before the body is decoded, so invalid operations use up the allowance too.
  if (!TakeToken(core)) return RefuseRateLimited(frame.code, frame.requestId);
  std::string why;
  // Captures `why` by reference and so sends whatever DecodeBody wrote later. The connection stays
  // open.
  auto invalid = [&] {
    Send(Frame{FrameKind::kResponse, frame.code, frame.requestId, error::kInvalidOperation,
               NoticeEvent{why}.ToBody()});
  };
  switch (op) {
    case Op::kCreateRoom: {
      CreateRoomOp m;
      if (!DecodeBody(frame, &m, &why)) return invalid();
      return core.Create(*this, frame.requestId, std::move(m));
    }
    case Op::kJoinRoom: {
      JoinRoomOp m;
      if (!DecodeBody(frame, &m, &why)) return invalid();
      return core.Join(*this, frame.requestId, m);
    }
    case Op::kJoinRandom: {
      JoinRandomOp m;
      if (!DecodeBody(frame, &m, &why)) return invalid();
      return core.JoinRandom(*this, frame.requestId, m);
    }
    case Op::kLeaveRoom: {
      LeaveRoomOp m;
      if (!DecodeBody(frame, &m, &why)) return invalid();
      return core.Leave(*this, frame.requestId, m.becomeInactive);
    }
    case Op::kSetProperties: {
      SetPropertiesOp m;
      if (!DecodeBody(frame, &m, &why)) return invalid();
      return core.SetProperties(*this, frame.requestId, m);
    }
    case Op::kSetRoomFlags: {
      SetRoomFlagsOp m;
      if (!DecodeBody(frame, &m, &why)) return invalid();
      return core.SetRoomFlags(*this, frame.requestId, m);
    }
    // Reached by RPC frames that the fast decoder declined but the general one could read.
    case Op::kRpc: {
      RpcOp m;
      if (!DecodeBody(frame, &m, &why)) return invalid();
      return core.Rpc(*this, frame.requestId, std::move(m));
    }
    case Op::kSetMaster: {
      SetMasterOp m;
      if (!DecodeBody(frame, &m, &why)) return invalid();
      return core.SetMaster(*this, frame.requestId, m);
    }
    case Op::kSetNickname: {
      SetNicknameOp m;
      if (!DecodeBody(frame, &m, &why)) return invalid();
      return core.SetNickname(*this, frame.requestId, m);
    }
    case Op::kListRooms:
      return core.ListRooms(*this, frame.requestId);
    // A second handshake is refused without touching the identity set by the first.
    case Op::kHandshake:
      return Send(ErrorResponseFrame(op, frame.requestId, error::kNotAllowedInState));
    default:
      why = "unknown operation " + std::to_string(frame.code);
      return invalid();
  }
}

// A dropped operation still gets a response with its own code and request id, so the client can
// match it.
void ClientSession::RefuseRateLimited(int32_t code, int32_t requestId) {
  Send(Frame{FrameKind::kResponse, code, requestId, error::kRateLimited,
             NoticeEvent{"operations above the rate limit are dropped"}.ToBody()});
}

// Draws on the same bucket as Dispatch, so the faster path gives no extra allowance.
void ClientSession::DispatchRpc(RoomCore& core, int32_t requestId, RpcOp call) {
  if (!TakeToken(core)) return RefuseRateLimited(static_cast<int32_t>(Op::kRpc), requestId);
  core.Rpc(*this, requestId, std::move(call));
}

// The core is told even when the handshake never completed.
void ClientSession::OnClose() {
  closing_ = true;
  if (handshakeTimer_) handshakeTimer_->cancel();
  if (auto core = core_.lock()) core->Disconnected(*this);
}

}  // namespace ruvo::room
