/*
 * Turns property values into gzipped MessagePack and back. Decoding takes its input as untrusted:
 * the inflated size is capped, the shape is checked before the parser runs, and a failure at any
 * stage gives nullopt instead of an exception.
 */
#include "platform/room/property_codec.h"

#include <zlib.h>

#include "platform/wire/msgpack_guard.h"

namespace ruvo::room {

// Even empty input yields a header and trailer, so an empty result means failure.
wire::Bytes Gzip(const uint8_t* data, size_t size) {
  z_stream stream{};
  // 15 window bits + 16: a gzip header and trailer instead of zlib's.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // With room for the worst case, a single deflate call with Z_FINISH can complete the stream.
  wire::Bytes out(deflateBound(&stream, static_cast<uLong>(size)));
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return {};
  return out;
}

std::optional<wire::Bytes> Gunzip(const uint8_t* data, size_t size, size_t maxOutput) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return std::nullopt;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  wire::Bytes out;
  uint8_t chunk[16 << 10];
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) break;
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    // Checked after each 16 KiB chunk, so a limit of 256 KiB lets out grow to 272 KiB at most.
    if (out.size() > maxOutput) break;
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // truncated input
  }
  // Bytes left over after the gzip trailer make the whole input invalid.
  const bool complete = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!complete || out.size() > maxOutput) return std::nullopt;
  return out;
}

wire::Bytes EncodePropertyValue(const nlohmann::json& value) {
  std::vector<uint8_t> packed;
  nlohmann::json::to_msgpack(value, packed);
  return Gzip(packed.data(), packed.size());
}

std::optional<nlohmann::json> DecodePropertyValue(const wire::Bytes& bytes) {
  auto packed = Gunzip(bytes.data(), bytes.size(), kMaxPropertyValueBytes);
  if (!packed) return std::nullopt;
  const std::string_view view(reinterpret_cast<const char*>(packed->data()), packed->size());
  std::string ignored;
  if (!wire::CheckMsgpackShape(view, 16, &ignored)) return std::nullopt;
  // The flags refuse trailing bytes and turn a parse error into a discarded value instead of an
  // exception.
  auto value = nlohmann::json::from_msgpack(*packed, true, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<nlohmann::json> DecodePropertyValue(const wire::Value& value) {
  if (const auto* bytes = std::get_if<wire::Bytes>(&value)) return DecodePropertyValue(*bytes);
  return std::nullopt;
}

}  // namespace ruvo::room
