// Property values as a client receives them from other members: any bytes, gzip or not. Decoding never
// crashes or inflates past its limit, and what decodes encodes again to bytes that decode to the same value.
// The first byte picks what the rest is: the stored bytes themselves (gzip, mostly broken by mutation), or
// the MessagePack inside, compressed here so that the decoder's MessagePack checks are reached too.
#include <cstdint>
#include <cstdlib>

#include "platform/room/property_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruvo;
  if (size == 0) return 0;
  const bool inner = data[0] & 1;
  ++data;
  --size;
  const wire::Bytes bytes = inner ? room::Gzip(data, size) : wire::Bytes(data, data + size);
  if (auto inflated = room::Gunzip(bytes.data(), bytes.size(), room::kMaxPropertyValueBytes)) {
    if (inflated->size() > room::kMaxPropertyValueBytes) std::abort();
    if (inner && *inflated != wire::Bytes(data, data + size)) std::abort();
  }
  const auto value = room::DecodePropertyValue(bytes);
  if (!value) return 0;
  const auto again = room::DecodePropertyValue(room::EncodePropertyValue(*value));
  // Compared as MessagePack: a NaN is not equal to itself as a value, but its bytes are the same.
  if (!again || nlohmann::json::to_msgpack(*again) != nlohmann::json::to_msgpack(*value)) std::abort();
  return 0;
}
