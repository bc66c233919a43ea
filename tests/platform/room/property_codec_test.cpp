/*
 * Checks that property values survive encoding to gzipped MessagePack and back, that malformed
 * input yields no value, and that inflation stops at the caller's limit.
 */
#include "platform/room/property_codec.h"

#include <gtest/gtest.h>

namespace ruvo::room {
namespace {

TEST(PropertyCodec, RoundTripsBoolsAndProfileRecords) {
  const nlohmann::json profile = nlohmann::json::array({"Ana", "B-123", 4, 1500, 100});
  for (const auto& value : {nlohmann::json(true), nlohmann::json(false), profile}) {
    const auto bytes = EncodePropertyValue(value);
    // A gzip header alone takes 10 bytes, and the check must come before the indexing below.
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 0x1f) << "gzip magic";
    EXPECT_EQ(bytes[1], 0x8b);
    EXPECT_EQ(DecodePropertyValue(bytes), value);
    EXPECT_EQ(DecodePropertyValue(wire::Value(bytes)), value);
  }
}

TEST(PropertyCodec, RefusesWhatIsNotGzipOfMessagePack) {
  auto good = EncodePropertyValue(true);
  // Gzip ends with a checksum and a length of four bytes each, so this cuts off the length.
  auto truncated = wire::Bytes(good.begin(), good.end() - 4);
  auto flipped = good;
  flipped[good.size() / 2] ^= 0x55;
  // 0xc3 is a valid MessagePack true, so only the missing gzip wrapper can be the reason to refuse
  // it.
  const std::string packedNotGzip = "\xc3";
  const auto plainText = Gzip(reinterpret_cast<const uint8_t*>("\xc1"), 1);  // gzip of an invalid type byte
  EXPECT_FALSE(DecodePropertyValue(truncated));
  EXPECT_FALSE(DecodePropertyValue(flipped));
  EXPECT_FALSE(DecodePropertyValue(wire::Bytes(packedNotGzip.begin(), packedNotGzip.end())));
  EXPECT_FALSE(DecodePropertyValue(plainText));
  EXPECT_FALSE(DecodePropertyValue(wire::Bytes{}));
  EXPECT_FALSE(DecodePropertyValue(wire::Value(std::string("OnlineRandom"))))
      << "plain strings are not encoded values";
}

TEST(PropertyCodec, InflationIsBounded) {
  const wire::Bytes zeros(4 << 20, 0);
  const auto bomb = Gzip(zeros.data(), zeros.size());
  ASSERT_LT(bomb.size(), 40'000u);
  EXPECT_FALSE(Gunzip(bomb.data(), bomb.size(), kMaxPropertyValueBytes));
  // The limit is inclusive: output of exactly that many bytes is accepted.
  EXPECT_TRUE(Gunzip(bomb.data(), bomb.size(), zeros.size()));
}

}  // namespace
}  // namespace ruvo::room
