/*
 * Holds the relay's specialised RPC encoder and decoders to the behaviour of the general frame
 * codec. Encoding must give identical bytes. Decoding may decline a frame and leave it to the
 * general decoder, but a frame it accepts must also be accepted there and mean the same.
 * Hand-built cases cover the size boundaries and the refusals, and randomly damaged frames search
 * for disagreements between the two. Calls are mostly compared by encoding them again, since a NaN
 * argument would not equal itself.
 */
#include "platform/wire/relay_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "platform/wire/msgpack_guard.h"

namespace ruvo::wire {
namespace {

// The reference encoding, built by the general path that the fast writer has to match.
std::string GeneralBytes(const RpcEvent& event) {
  return EncodeFrame(EventFrame(Event::kRpc, event));
}

// Receivers of either encoder must see the same bytes: the relay's writer mirrors the general codec's
// choice of header at every size boundary of MessagePack.
TEST(RelayCodec, RpcEventFramesAreByteForByteTheGeneralCodecs) {
  const auto str = [](size_t n) { return std::string(n, 'x'); };
  const auto bytes = [](size_t n) { return Bytes(n, 0xab); };
  // A sender of 70000 is above 65535 and so needs a 32-bit integer header.
  std::vector<std::pair<std::string, RpcEvent>> cases = {
      {"no arguments", {1, "go", {}, false}},
      {"replayed", {2, "round", {Value(int32_t{3})}, true}},
      {"empty method", {1, "", {Value(true)}, false}},
      {"sender above a byte", {70000, "m", {Value(false)}, false}},
      {"every type",
       {4,
        "discardSlotTap",
        {Value(int32_t{1}), Value(true), Value(1.5f), Value(std::string("slot1")),
         Value(std::vector<int32_t>{}), Value(std::vector<std::string>{}),
         Value(std::vector<std::string>{"a", "b"}), Value(Bytes{0, 255})},
        false}},
  };
  Values ints;
  // The values sit on both sides of the points where MessagePack changes its integer format. For
  // example, 127 fits in a single byte while 128 needs a header and a byte, and the same happens
  // between -32 and -33.
  for (int64_t n : {0LL, 127LL, 128LL, 255LL, 256LL, 65535LL, 65536LL, 2147483647LL, -1LL, -32LL, -33LL,
                    -128LL, -129LL, -32768LL, -32769LL, -2147483648LL})
    ints.emplace_back(static_cast<int32_t>(n));
  cases.push_back({"integer boundaries", {1, "i", ints, false}});
  // A one-byte array header holds at most 15 items, so 16 forces the longer form. The elements 200
  // and -200 do not fit the single-byte integer form either.
  cases.push_back(
      {"integer array boundaries",
       {1, "I", {Value(std::vector<int32_t>(15, 200)), Value(std::vector<int32_t>(16, -200))}, false}});
  Values floats;
  for (float f :
       {0.0f, -0.0f, 0.1f, -3.25f, std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    floats.emplace_back(f);
  cases.push_back({"floats, not finite ones included", {1, "f", floats, false}});
  Values strings;
  // Short strings have a one-byte header up to length 31. Above that the length field takes one,
  // two or four bytes, with the switches after 255 and 65535.
  for (size_t n : {0u, 31u, 32u, 255u, 256u, 65535u, 65536u})
    strings.emplace_back(str(n));
  cases.push_back({"string lengths", {1, str(64), strings, false}});
  Values blobs;
  // Binary data has no short form, so even an empty blob carries a length byte, and only the
  // switches after 255 and 65535 need testing.
  for (size_t n : {0u, 255u, 256u, 65535u, 65536u})
    blobs.emplace_back(bytes(n));
  cases.push_back({"byte lengths", {1, "y", blobs, false}});
  cases.push_back({"string array of 16", {1, "S", {Value(std::vector<std::string>(16, str(40)))}, false}});
  // 32 arguments: a type string past a fixstr and a value array past a fixarray.
  cases.push_back({"many arguments", {1, "many", Values(32, Value(int32_t{7})), false}});

  for (const auto& [name, event] : cases) {
    const std::string fast = EncodeRpcEventFrame(event);
    EXPECT_EQ(fast, GeneralBytes(event)) << name;
    Frame frame;
    std::string why;
    // Matching bytes are not enough: the frame must also be readable by the general decoder, with
    // the same sender, method and replay flag.
    ASSERT_TRUE(DecodeFrame(fast, &frame, &why)) << name << ": " << why;
    RpcEvent back;
    ASSERT_TRUE(RpcEvent::FromBody(frame.body, &back, &why)) << name << ": " << why;
    EXPECT_EQ(back.sender, event.sender) << name;
    EXPECT_EQ(back.replayed, event.replayed) << name;
    EXPECT_EQ(back.method, event.method) << name;
    // Only the number of arguments is compared here, because the list may hold NaN. Their contents
    // are covered by the byte comparisons before and after.
    ASSERT_EQ(back.args.size(), event.args.size()) << name;
    // The receivers' own reader takes every one of them back whole (compared through its bytes, which
    // compares NaN arguments by their bits).
    RpcEvent read;
    ASSERT_TRUE(DecodeRpcEvent(fast, &read)) << name;
    EXPECT_EQ(EncodeRpcEventFrame(read), fast) << name;
  }
  // Past 65 535 items an array takes a 32-bit count (more than a frame may carry, so only the bytes).
  const RpcEvent longArray{1, "long", {Value(std::vector<int32_t>(70000, 1))}, false};
  EXPECT_EQ(EncodeRpcEventFrame(longArray), GeneralBytes(longArray));
}

}  // namespace
}  // namespace ruvo::wire

namespace ruvo::wire {
namespace {

// Packs arbitrary JSON, which lets the tests build frames that the typed encoder would not
// produce.
std::string PackJson(const nlohmann::json& j) {
  std::string bytes;
  nlohmann::json::to_msgpack(j, bytes);
  return bytes;
}

// What the general decoder makes of one frame as an RPC operation; nullopt where it refuses it or where
// the frame is something else.
struct GeneralRead {
  int32_t requestId = 0;
  RpcOp op;
};
std::optional<GeneralRead> GeneralRpc(std::string_view bytes) {
  Frame frame;
  std::string why;
  GeneralRead out;
  // The order of the conditions matters: the frame's fields mean something only once DecodeFrame
  // has succeeded, and the body is read as an RPC only after kind and code match.
  if (!DecodeFrame(bytes, &frame, &why) || frame.kind != FrameKind::kOperation ||
      frame.code != static_cast<int32_t>(Op::kRpc) || !RpcOp::FromBody(frame.body, &out.op, &why)) {
    return std::nullopt;
  }
  out.requestId = frame.requestId;
  return out;
}

// Same call: compared through the bytes the relay would send, so NaN arguments compare by their bits.
void ExpectSameCall(const RpcOp& fast, const RpcOp& general, const std::string& name) {
  // The target and its actor are compared on their own because the event encoded below carries
  // neither of them.
  EXPECT_EQ(fast.target, general.target) << name;
  EXPECT_EQ(fast.targetActor, general.targetActor) << name;
  EXPECT_EQ(EncodeRpcEventFrame(RpcEvent{1, fast.method, fast.args, false}),
            EncodeRpcEventFrame(RpcEvent{1, general.method, general.args, false}))
      << name;
}

// A shared sample call with a wide mix of argument types. The empty arrays and the NaN are there
// because they are easy to get wrong.
RpcOp EveryType() {
  return RpcOp{
      "shareDeck",
      RpcTarget::kActor,
      3,
      {Value(int32_t{-7}), Value(true), Value(1.5f), Value(std::string("r1")), Value(std::vector<int32_t>{}),
       Value(std::vector<std::string>{}), Value(std::vector<std::string>{"a", "b"}), Value(Bytes{0, 255}),
       Value(std::numeric_limits<float>::quiet_NaN())}};
}

TEST(RelayCodec, ReadsWhatClientsWriteAsTheGeneralDecoderDoes) {
  // The request ids also vary in encoding: 0 and 12 fit in one byte, -5 is negative and 70000
  // needs 32 bits.
  const std::vector<std::pair<std::string, Frame>> frames = {
      {"every type, to an actor", OperationFrame(Op::kRpc, 12, EveryType())},
      {"no arguments", OperationFrame(Op::kRpc, 0, RpcOp{"go", RpcTarget::kAll, 0, {}})},
      {"others, negative request id",
       OperationFrame(Op::kRpc, -5, RpcOp{"turnOver", RpcTarget::kOthers, 0, {Value(1), Value(false)}})},
      {"buffered, long strings",
       OperationFrame(Op::kRpc, 70000,
                      RpcOp{std::string(64, 'm'),
                            RpcTarget::kAllBuffered,
                            0,
                            {Value(std::string(300, 's')), Value(std::vector<std::string>(20, "x"))}})},
  };
  for (const auto& [name, frame] : frames) {
    const std::string bytes = EncodeFrame(frame);
    int32_t requestId = 0;
    RpcOp fast;
    // Declining is not allowed here. Frames in the form clients write must take the fast path, or
    // the specialised decoder would bring no gain.
    ASSERT_TRUE(DecodeRpcOperation(bytes, &requestId, &fast)) << name;
    const auto general = GeneralRpc(bytes);
    ASSERT_TRUE(general) << name;
    EXPECT_EQ(requestId, general->requestId) << name;
    ExpectSameCall(fast, general->op, name);
  }
}

// Anything unusual is handed to the general decoder, which accepts it or explains the refusal itself.
TEST(RelayCodec, LeavesEveryOtherFrameToTheGeneralDecoder) {
  using nlohmann::json;
  // A valid body that the cases below spoil in one place at a time, so a refusal can be traced to
  // that change.
  const json ok = {{"m", "go"}, {"tg", 0}, {"t", "i"}, {"v", {1}}};
  auto with = [&](const char* key, json value) {
    json body = ok;
    body[key] = std::move(value);
    // The five items are kind, operation code, request id, result and body. The cases that spoil
    // the envelope replace one of the first four or leave one out.
    return json::array({1, 8, 0, 0, body});
  };
  auto without = [&](const char* key) {
    json body = ok;
    body.erase(key);
    return json::array({1, 8, 0, 0, body});
  };
  // Several cases go just past a limit: a method of 65 characters where 64 is still accepted
  // above, an integer of 2^31, which is one more than int32 holds, and a string one byte longer
  // than 256 KiB. The trailing byte is a complete MessagePack nil, so that input holds two whole
  // values instead of one.
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"another operation", PackJson(json::array({1, 7, 0, 0, ok}))},
      {"an event", PackJson(json::array({3, 8, 0, 0, ok}))},
      {"four items", PackJson(json::array({1, 8, 0, ok}))},
      {"request id beyond int32", PackJson(json::array({1, 8, int64_t{1} << 33, 0, ok}))},
      {"result beyond int32", PackJson(json::array({1, 8, 0, -(int64_t{1} << 33), ok}))},
      {"body not a map", PackJson(json::array({1, 8, 0, 0, json::array()}))},
      {"no method", PackJson(without("m"))},
      {"empty method", PackJson(with("m", ""))},
      {"method too long", PackJson(with("m", std::string(65, 'm')))},
      {"no target", PackJson(without("tg"))},
      {"target 4", PackJson(with("tg", 4))},
      {"actor target without actor", PackJson(with("tg", 3))},
      {"negative actor", PackJson(with("ta", -1))},
      {"unknown field", PackJson(with("zz", 1))},
      {"types without values", PackJson(without("v"))},
      {"values without types", PackJson(without("t"))},
      {"fewer values than types", PackJson(with("t", "ii"))},
      {"removal letter", PackJson(with("t", "n"))},
      {"unknown letter", PackJson(with("t", "q"))},
      {"int beyond int32", PackJson(with("v", {int64_t{1} << 31}))},
      {"float for an int", PackJson(with("v", {1.5}))},
      {"string too long",
       PackJson(json::array(
           {1, 8, 0, 0,
            json{{"m", "go"}, {"tg", 0}, {"t", "s"}, {"v", {std::string((256 << 10) + 1, 's')}}}}))},
      {"float out of range",
       PackJson(json::array({1, 8, 0, 0, json{{"m", "go"}, {"tg", 0}, {"t", "f"}, {"v", {1e300}}}}))},
      {"int array of 4097",
       PackJson(json::array(
           {1, 8, 0, 0, json{{"m", "go"}, {"tg", 0}, {"t", "I"}, {"v", {std::vector<int>(4097, 1)}}}}))},
      {"bytes as a string",
       PackJson(json::array({1, 8, 0, 0, json{{"m", "go"}, {"tg", 0}, {"t", "y"}, {"v", {"ab"}}}}))},
      {"truncated", PackJson(with("m", "go")).substr(0, 10)},
      {"trailing byte", PackJson(json::array({1, 8, 0, 0, ok})) + '\xc0'},
  };
  for (const auto& [name, bytes] : frames) {
    int32_t requestId = 0;
    RpcOp fast;
    // Only the fast decoder's refusal is checked. What the general decoder makes of these frames
    // is left open.
    EXPECT_FALSE(DecodeRpcOperation(bytes, &requestId, &fast)) << name;
  }
  // Values the general decoder takes in forms clients do not write: the relay's decoder may pass them on
  // (then with the same result) or leave them, but never read them differently.
  const std::vector<std::pair<std::string, std::string>> odd = {
      {"integer for a float",
       PackJson(json::array({1, 8, 0, 0, json{{"m", "go"}, {"tg", 0}, {"t", "f"}, {"v", {3}}}}))},
      {"double for a float",
       PackJson(json::array({1, 8, 0, 0, json{{"m", "go"}, {"tg", 0}, {"t", "f"}, {"v", {0.1}}}}))},
      {"64-bit integer format",
       std::string("\x95\x01\x08\xd3\x00\x00\x00\x00\x00\x00\x00\x05\x00\x82\xa1m\xa2go\xa2tg\x00", 23)},
  };
  // The last frame is written with an explicit length because it contains zero bytes, at which a
  // plain C string would end.
  for (const auto& [name, bytes] : odd) {
    int32_t requestId = 0;
    RpcOp fast;
    const auto general = GeneralRpc(bytes);
    ASSERT_TRUE(general) << name;
    // Both outcomes are fine, but a frame that is accepted has to give the same request id and the
    // same call.
    if (DecodeRpcOperation(bytes, &requestId, &fast)) {
      EXPECT_EQ(requestId, general->requestId) << name;
      ExpectSameCall(fast, general->op, name);
    }
  }
}

// `clean` with one to three bytes overwritten and sometimes cut short, as the session hands it over: the
// single value the structural check delimits; nullopt where that check refuses it.
std::optional<std::string> Damaged(const std::string& clean, std::mt19937& random) {
  std::string bytes = clean;
  const int flips = 1 + static_cast<int>(random() % 3);
  // A position can be drawn twice and a new byte can equal the old one, so a few frames come out
  // less damaged than the count suggests, or not at all. In an assignment the right side is
  // evaluated first, so the new byte is drawn before its position.
  for (int i = 0; i < flips; ++i)
    bytes[random() % bytes.size()] = static_cast<char>(random());
  // About one frame in eight is cut, to a length between zero and one byte less than the whole.
  if (random() % 8 == 0) bytes.resize(random() % bytes.size());
  std::string why;
  const size_t length = MsgpackValueLength(bytes, kMaxFrameDepth, &why);
  if (length == 0) return std::nullopt;
  // Damage to a header can make the first value end early. Whatever follows that value is dropped,
  // so the decoders see exactly one value.
  bytes.resize(length);
  return bytes;
}

// Damaged frames from a fixed seed: whatever the relay's decoder accepts, the general one accepts too, and
// reads the same call from it.
TEST(RelayCodec, NeverAcceptsWhatTheGeneralDecoderRefusesOrReadsItDifferently) {
  const std::string clean = EncodeFrame(OperationFrame(Op::kRpc, 300, EveryType()));
  // The standard fixes the output of mt19937 for a given seed, so a failing round number can be
  // reproduced. The run has to start from round 0, because earlier rounds use up random numbers.
  std::mt19937 random(20261225);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    const auto damaged = Damaged(clean, random);
    if (!damaged) continue;
    const std::string& bytes = *damaged;
    int32_t requestId = 0;
    RpcOp fast;
    // Declining is always permitted, so these rounds prove nothing and are skipped.
    if (!DecodeRpcOperation(bytes, &requestId, &fast)) continue;
    ++accepted;
    const auto general = GeneralRpc(bytes);
    ASSERT_TRUE(general) << "round " << round;
    EXPECT_EQ(requestId, general->requestId) << "round " << round;
    ExpectSameCall(fast, general->op, "round " + std::to_string(round));
  }
  // Without this lower bound, a decoder that refused everything would pass the test.
  EXPECT_GT(accepted, 100) << "the damage should leave many frames readable";
}

TEST(RelayCodec, TheEventReaderNeverAcceptsWhatTheGeneralDecoderRefusesOrReadsItDifferently) {
  const RpcEvent sent{3, "shareDeck", EveryType().args, true};
  const std::string clean = EncodeRpcEventFrame(sent);
  // Other frames are left to the general decoder.
  RpcEvent read;
  // An RPC operation carries the same kind of call but is not an event, and a notice is an event
  // but not an RPC. The reader must decline both.
  EXPECT_FALSE(DecodeRpcEvent(EncodeFrame(OperationFrame(Op::kRpc, 1, EveryType())), &read));
  EXPECT_FALSE(DecodeRpcEvent(EncodeFrame(EventFrame(Event::kNotice, NoticeEvent{"x"})), &read));
  std::mt19937 random(20261226);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    const auto damaged = Damaged(clean, random);
    if (!damaged) continue;
    const std::string& bytes = *damaged;
    std::string why;
    RpcEvent fast;
    if (!DecodeRpcEvent(bytes, &fast)) continue;
    ++accepted;
    Frame frame;
    RpcEvent general;
    ASSERT_TRUE(DecodeFrame(bytes, &frame, &why)) << "round " << round << ": " << why;
    // The damage may have hit the kind or the code, so the general decoder must confirm that this
    // is still an RPC event before its body is compared.
    ASSERT_EQ(frame.kind, FrameKind::kEvent) << "round " << round;
    ASSERT_EQ(frame.code, static_cast<int32_t>(Event::kRpc)) << "round " << round;
    ASSERT_TRUE(RpcEvent::FromBody(frame.body, &general, &why)) << "round " << round << ": " << why;
    // Unlike the operation test, this comparison includes the sender and the replay flag, because
    // both are part of the encoded event.
    EXPECT_EQ(EncodeRpcEventFrame(fast), EncodeRpcEventFrame(general)) << "round " << round;
  }
  EXPECT_GT(accepted, 100) << "the damage should leave many frames readable";
}

}  // namespace
}  // namespace ruvo::wire
