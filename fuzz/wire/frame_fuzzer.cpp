// Room frames as the server and the client receive them: decode the frame, then every message type's
// body, as a peer would; nothing may crash, hang or leak whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wire/messages.h"

namespace {

template <typename Message>
void Try(const ruvo::wire::Frame& frame) {
  Message message;
  std::string why;
  if (Message::FromBody(frame.body, &message, &why)) {
    // What decodes must encode again and decode to a frame.
    ruvo::wire::Frame again;
    const std::string bytes =
        ruvo::wire::EncodeFrame(ruvo::wire::Frame{frame.kind, frame.code, 0, 0, message.ToBody()});
    if (!ruvo::wire::DecodeFrame(bytes, &again, &why)) __builtin_trap();
  }
}

}  // namespace

void TryAll(const ruvo::wire::Frame& frame);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruvo::wire;
  std::vector<Frame> frames;
  std::string why;
  if (!DecodeFrames(std::string_view(reinterpret_cast<const char*>(data), size), &frames, &why)) return 0;
  for (const auto& frame : frames) TryAll(frame);
  return 0;
}

void TryAll(const ruvo::wire::Frame& frame) {
  using namespace ruvo::wire;
  Try<HandshakeOp>(frame);
  Try<CreateRoomOp>(frame);
  Try<JoinRoomOp>(frame);
  Try<JoinRandomOp>(frame);
  Try<LeaveRoomOp>(frame);
  Try<SetPropertiesOp>(frame);
  Try<SetRoomFlagsOp>(frame);
  Try<RpcOp>(frame);
  Try<SetMasterOp>(frame);
  Try<SetNicknameOp>(frame);
  Try<PingOp>(frame);
  Try<RoomSnapshot>(frame);
  Try<PlayerJoinedEvent>(frame);
  Try<PlayerLeftEvent>(frame);
  Try<PropertiesChangedEvent>(frame);
  Try<RoomFlagsChangedEvent>(frame);
  Try<MasterSwitchedEvent>(frame);
  Try<RpcEvent>(frame);
  Try<RoomListReply>(frame);
  Try<PongReply>(frame);
}
