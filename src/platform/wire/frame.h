// One WebSocket message of the room protocol: a MessagePack array
//   [kind, code, requestId, result, body]
// kind is FrameKind, code an Op or Event, requestId pairs a response with its operation (0: none wanted),
// result is 0 or an error code (responses and notices), body a map with the message's fields.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wire/codes.h"

namespace ruvo::wire {

// Deepest nesting a frame may use: frame array, body map, a property table, a value, an array's items.
constexpr size_t kMaxFrameDepth = 8;

struct Frame {
  FrameKind kind = FrameKind::kOperation;
  int32_t code = 0;
  int32_t requestId = 0;
  int32_t result = error::kOk;
  nlohmann::json body = nlohmann::json::object();
};

std::string EncodeFrame(const Frame& frame);

// Checks shape, kinds and ranges; never throws. On failure `error` says what was wrong.
bool DecodeFrame(std::string_view bytes, Frame* frame, std::string* error);

// One WebSocket message may carry several frames back to back (the server coalesces what is queued for a
// connection into one write). Decodes all of them, in order, or fails as a whole.
constexpr size_t kMaxFramesPerMessage = 4096;
bool DecodeFrames(std::string_view bytes, std::vector<Frame>* frames, std::string* error);

}  // namespace ruvo::wire
