/*
 * Converts frames to and from MessagePack bytes. On the way in, the guard checks the bytes against
 * the depth limit, then the JSON library parses them, and last the five items are checked one by
 * one. DecodeFrames measures each frame in a message, cuts it off the front and passes that slice
 * to DecodeFrame.
 */
#include "platform/wire/frame.h"

#include "platform/wire/msgpack_guard.h"

namespace ruvo::wire {

using nlohmann::json;

namespace {

// The unsigned test comes first because is_number_integer() is also true for unsigned values. A
// value of 2147483648 is refused here instead of wrapping to a negative number. The index must
// exist, so callers check the array size beforehand.
bool Int32At(const json& array, size_t index, int32_t* out) {
  const json& j = array[index];
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
  } else if (j.is_number_integer()) {
    const int64_t n = j.get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return false;
  } else {
    return false;
  }
  *out = static_cast<int32_t>(j.get<int64_t>());
  return true;
}

}  // namespace

bool DecodeFrames(std::string_view bytes, std::vector<Frame>* frames, std::string* error) {
  frames->clear();
  while (!bytes.empty()) {
    if (frames->size() >= kMaxFramesPerMessage) {
      *error = "too many frames in one message";
      return false;
    }
    // A length of 0 means failure, so each pass that goes on removes at least one byte and the
    // loop ends.
    const size_t length = MsgpackValueLength(bytes, kMaxFrameDepth, error);
    if (length == 0) return false;
    Frame frame;
    if (!DecodeFrame(bytes.substr(0, length), &frame, error)) return false;
    frames->push_back(std::move(frame));
    bytes.remove_prefix(length);
  }
  if (frames->empty()) {
    *error = "empty message";
    return false;
  }
  return true;
}

std::string EncodeFrame(const Frame& frame) {
  // A body that is not a map goes out as an empty map, because DecodeFrame refuses any other kind.
  const json array = json::array({static_cast<int32_t>(frame.kind), frame.code, frame.requestId, frame.result,
                                  frame.body.is_object() ? frame.body : json::object()});
  std::string bytes;
  json::to_msgpack(array, bytes);
  return bytes;
}

bool DecodeFrame(std::string_view bytes, Frame* frame, std::string* error) {
  if (!CheckMsgpackShape(bytes, kMaxFrameDepth, error)) return false;
  // The last two arguments ask for strict parsing, where leftover bytes are an error, and for a
  // discarded value instead of an exception.
  json array = json::from_msgpack(bytes.begin(), bytes.end(), true, false);
  if (array.is_discarded()) {
    *error = "not MessagePack";
    return false;
  }
  if (!array.is_array() || array.size() != 5) {
    *error = "a frame is an array of 5 items";
    return false;
  }
  int32_t kind = 0;
  if (!Int32At(array, 0, &kind) || kind < 1 || kind > 3) {
    *error = "unknown frame kind";
    return false;
  }
  if (!Int32At(array, 1, &frame->code) || !Int32At(array, 2, &frame->requestId) ||
      !Int32At(array, 3, &frame->result)) {
    *error = "frame code, request id and result must be 32-bit integers";
    return false;
  }
  if (!array[4].is_object()) {
    *error = "frame body must be a map";
    return false;
  }
  frame->kind = static_cast<FrameKind>(kind);
  frame->body = std::move(array[4]);
  return true;
}

}  // namespace ruvo::wire
