// The room relay's hot path: RPC frames written straight to MessagePack and read straight from it, without
// the JSON document the general codec builds. Every other frame goes through frame.h; these produce and
// accept exactly what it does for RPCs (the same bytes out, the same operations in).
#pragma once

#include <string>
#include <string_view>

#include "platform/wire/messages.h"

namespace ruvo::wire {

// The bytes of EncodeFrame(EventFrame(Event::kRpc, event)), written without building a JSON value.
std::string EncodeRpcEventFrame(const RpcEvent& event);

// One frame of `bytes` (a single MessagePack value, as MsgpackValueLength delimits it) read as an RPC
// operation, with every check RpcOp::FromBody makes. True only for an RPC operation in the shape clients
// write it; false for anything else, valid or not, which the general decoder then reads (and refuses with
// its own explanation), so this never accepts what that one would refuse nor changes what it reports.
bool DecodeRpcOperation(std::string_view bytes, int32_t* requestId, RpcOp* op);

// The same for an RPC event, for receivers of a busy room's traffic (the load generator): true only for an
// RPC event in the shape the relay writes it, read with every check RpcEvent::FromBody makes.
bool DecodeRpcEvent(std::string_view bytes, RpcEvent* event);

}  // namespace ruvo::wire
