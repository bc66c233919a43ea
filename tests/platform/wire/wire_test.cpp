/*
 * Sends operations and events through encoding and decoding and compares the result with what went
 * in, then gives the same decoders input they have to refuse. Decoding runs in two stages: the
 * frame is opened first, and its body then goes to the message type's FromBody, so a bad envelope
 * and a bad field are caught in different places. The guard is tested on raw MessagePack bytes
 * with a depth limit of 8. Refusals show as a false result, and many tests also check the text
 * left in why.
 */
#include <gtest/gtest.h>

#include "platform/wire/messages.h"
#include "platform/wire/msgpack_guard.h"

namespace ruvo::wire {
namespace {

// Packs bare JSON without going through EncodeFrame, so a test can build frames that the typed
// messages could not express.
std::string Pack(const nlohmann::json& j) {
  std::string bytes;
  nlohmann::json::to_msgpack(j, bytes);
  return bytes;
}

TEST(WireFrame, RoundTripsEveryValueTypeIncludingEmptyArrays) {
  // The two empty arrays hold no element that could tell their type, so the type has to travel
  // beside the values. The bytes 0 and 255 are the two ends of the byte range.
  RpcOp op{
      "shareDeck",
      RpcTarget::kActor,
      3,
      {Value(int32_t{-7}), Value(true), Value(1.5f), Value(std::string("r1")), Value(std::vector<int32_t>{}),
       Value(std::vector<std::string>{}), Value(std::vector<std::string>{"a", "b"}), Value(Bytes{0, 255})}};
  const std::string bytes = EncodeFrame(OperationFrame(Op::kRpc, 12, op));
  Frame frame;
  std::string why;
  ASSERT_TRUE(DecodeFrame(bytes, &frame, &why)) << why;
  EXPECT_EQ(frame.kind, FrameKind::kOperation);
  EXPECT_EQ(frame.code, static_cast<int32_t>(Op::kRpc));
  EXPECT_EQ(frame.requestId, 12);
  RpcOp back;
  ASSERT_TRUE(RpcOp::FromBody(frame.body, &back, &why)) << why;
  EXPECT_EQ(back.method, op.method);
  EXPECT_EQ(back.target, RpcTarget::kActor);
  EXPECT_EQ(back.targetActor, 3);
  EXPECT_EQ(back.args, op.args) << "an empty string array must stay a string array";
}

TEST(WireFrame, PropertyUpdatesCarryRemovals) {
  // The nullopt entry stands for a removal. It has to come back as an entry without a value, since
  // a dropped entry would make the two updates differ.
  SetPropertiesOp op{2, {{"keep", Value(1)}, {"drop", std::nullopt}}};
  Frame frame;
  std::string why;
  ASSERT_TRUE(DecodeFrame(EncodeFrame(OperationFrame(Op::kSetProperties, 1, op)), &frame, &why));
  SetPropertiesOp back;
  ASSERT_TRUE(SetPropertiesOp::FromBody(frame.body, &back, &why)) << why;
  EXPECT_EQ(back.update, op.update);
}

TEST(WireFrame, RefusesWrongShapesTypesAndRanges) {
  // Most rows break one thing in an otherwise five-part array. 1 << 40 is 1099511627776, far above
  // the int32 limit of 2147483647, so it must be refused and not cut down.
  const std::vector<std::pair<std::string, nlohmann::json>> frames = {
      {"not an array", nlohmann::json::object()},
      {"short", nlohmann::json::array({1, 2, 3})},
      {"kind 0", nlohmann::json::array({0, 1, 0, 0, nlohmann::json::object()})},
      {"code beyond int32", nlohmann::json::array({1, int64_t{1} << 40, 0, 0, nlohmann::json::object()})},
      {"string code", nlohmann::json::array({1, "8", 0, 0, nlohmann::json::object()})},
      {"body array", nlohmann::json::array({1, 8, 0, 0, nlohmann::json::array()})},
  };
  for (const auto& [name, j] : frames) {
    Frame frame;
    std::string why;
    EXPECT_FALSE(DecodeFrame(Pack(j), &frame, &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
}

TEST(WireMessages, FieldCheckesNameTheField) {
  struct Case {
    nlohmann::json body;
    std::string mentions;
  };
  // Each body must fail for the reason named beside it. "ii" announces two values where one
  // follows, 1 << 33 is 8589934592 and needs more than 32 bits, and 1e300 is beyond the float
  // limit of about 3.4e38.
  const std::vector<Case> rpcs = {
      {{{"tg", 0}}, "'m'"},
      {{{"m", "x"}, {"tg", 9}}, "'tg'"},
      {{{"m", "x"}, {"tg", 3}}, "'ta'"},
      {{{"m", "x"}, {"tg", 0}, {"t", "ii"}, {"v", {1}}}, "differ"},
      {{{"m", "x"}, {"tg", 0}, {"t", "i"}, {"v", {int64_t{1} << 33}}}, "32-bit"},
      {{{"m", "x"}, {"tg", 0}, {"t", "f"}, {"v", {1e300}}}, "float"},
      {{{"m", "x"}, {"tg", 0}, {"t", "q"}, {"v", {1}}}, "unknown value type"},
      {{{"m", std::string(100, 'x')}, {"tg", 0}}, "too long"},
  };
  for (const auto& c : rpcs) {
    RpcOp op;
    std::string why;
    EXPECT_FALSE(RpcOp::FromBody(c.body, &op, &why)) << c.body.dump();
    EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
  }
  RoomOptions options;
  std::string why;
  EXPECT_FALSE(RoomOptions::FromBody({{"max", 1000}}, &options, &why));
  EXPECT_FALSE(RoomOptions::FromBody({{"pttl", -2}}, &options, &why));
  EXPECT_FALSE(RoomOptions::FromBody({{"props", {{"k", {""}}, {"t", "i"}, {"v", {1}}}}}, &options, &why));
}

TEST(MsgpackGuard, AcceptsWhatTheEncoderWritesAndRefusesLies) {
  std::string why;
  const auto nested =
      nlohmann::json::array({1, {{"a", nlohmann::json::array({nlohmann::json::binary({1, 2})})}}});
  EXPECT_TRUE(CheckMsgpackShape(Pack(nested), 8, &why)) << why;
  EXPECT_FALSE(CheckMsgpackShape(std::string(20, '\x91') + "\x00", 8, &why));
  // The exact text proves that the depth limit of 8 stopped the twenty nested arrays, and not some
  // other check.
  EXPECT_EQ(why, "nested too deeply");
  EXPECT_FALSE(CheckMsgpackShape(std::string("\xdd\xff\xff\xff\xff\x00", 6), 8, &why))
      << "4G items in 1 byte";
  // The length 5 is given because the text holds zero bytes: built from a plain C string it would
  // end after the first byte.
  EXPECT_FALSE(CheckMsgpackShape(std::string("\xdb\x00\x00\x10\x00", 5), 8, &why)) << "string past the end";
  EXPECT_FALSE(CheckMsgpackShape(std::string("\x01\x02", 2), 8, &why)) << "trailing bytes";
  EXPECT_FALSE(CheckMsgpackShape("", 8, &why));
}

}  // namespace
}  // namespace ruvo::wire

namespace ruvo::wire {
namespace {

TEST(WireFrame, ASequenceOfFramesInOneMessageDecodesInOrderOrNotAtAll) {
  const std::string one = EncodeFrame(EventFrame(Event::kRpc, RpcEvent{1, "a", {Value(1)}, false}));
  const std::string two = EncodeFrame(EventFrame(Event::kMasterSwitched, MasterSwitchedEvent{2, 1}));
  std::vector<Frame> frames;
  std::string why;
  ASSERT_TRUE(DecodeFrames(one + two + one, &frames, &why)) << why;
  ASSERT_EQ(frames.size(), 3u);
  // The middle frame is the only one of its kind, so its code at index 1 shows that the order was
  // kept.
  EXPECT_EQ(frames[1].code, static_cast<int32_t>(Event::kMasterSwitched));
  // MessagePack never uses the byte 0xc1, so a good first frame must not rescue the message. The
  // next line cuts the last byte off the second frame, and an empty message is refused too.
  EXPECT_FALSE(DecodeFrames(one + "\xc1", &frames, &why));
  EXPECT_FALSE(DecodeFrames(one + two.substr(0, two.size() - 1), &frames, &why));
  EXPECT_FALSE(DecodeFrames("", &frames, &why));
}

}  // namespace
}  // namespace ruvo::wire
