// How the game stores its player and room property values: the value serialised with a self-describing
// binary format (MessagePack) and then gzip-compressed (zlib); the property holds the bytes. A bool is
// stored as a MessagePack bool; a record as an array of its fields in order.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/wire/value.h"

namespace ruvo::room {

// Largest value a decoder inflates; more is refused, so a tiny gzip bomb cannot eat memory.
constexpr size_t kMaxPropertyValueBytes = 256 << 10;

wire::Bytes EncodePropertyValue(const nlohmann::json& value);
// Nothing when the bytes are not gzip of MessagePack (or inflate beyond kMaxPropertyValueBytes).
std::optional<nlohmann::json> DecodePropertyValue(const wire::Bytes& bytes);
// The same for a property as stored: only byte values decode; nothing for any other type.
std::optional<nlohmann::json> DecodePropertyValue(const wire::Value& value);

// gzip (RFC 1952) with zlib.
wire::Bytes Gzip(const uint8_t* data, size_t size);
std::optional<wire::Bytes> Gunzip(const uint8_t* data, size_t size, size_t maxOutput);

}  // namespace ruvo::room
