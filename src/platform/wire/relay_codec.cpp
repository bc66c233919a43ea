/*
 * Turns RPC structs into MessagePack bytes and back without a document in between.
 * EncodeRpcEventFrame writes a five-item array whose last item is the body map, through
 * MsgpackWriter. Both decoders let ReadRpcHead match the array's head, then loop over the body's
 * keys, with TypedArgsReader pairing the type letters with the argument values. They fill a local
 * struct and move it to the caller only after the last check, so a false return leaves the
 * caller's struct as it was.
 */
#include "platform/wire/relay_codec.h"

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

namespace ruvo::wire {

namespace {

// Writes MessagePack the way nlohmann::json::to_msgpack does (smallest header for every length and number,
// floats as 32 bits when they fit, maps with their keys in sorted order by the caller), so a frame written
// here is byte for byte the frame the general codec writes.
class MsgpackWriter {
 public:
  // Appends to the caller's string and keeps only a reference, so the string must outlive the
  // writer.
  explicit MsgpackWriter(std::string& out) : out_(out) {}

  // Picks the shortest format that holds n: 300 becomes cd 01 2c and -200 becomes d1 ff 38. The
  // casts matter, because BigEndian takes its byte count from the argument's type.
  void Int(int64_t n) {
    if (n >= 0) {
      const auto u = static_cast<uint64_t>(n);
      if (u < 128) {
        Byte(static_cast<uint8_t>(u));
      } else if (u <= 0xff) {
        Byte(0xcc);
        BigEndian(static_cast<uint8_t>(u));
      } else if (u <= 0xffff) {
        Byte(0xcd);
        BigEndian(static_cast<uint16_t>(u));
      } else if (u <= 0xffffffffu) {
        Byte(0xce);
        BigEndian(static_cast<uint32_t>(u));
      } else {
        Byte(0xcf);
        BigEndian(u);
      }
    } else if (n >= -32) {
      // For -32 to -1 the two's complement byte is itself the whole encoding: -1 is ff and -32 is
      // e0.
      Byte(static_cast<uint8_t>(static_cast<int8_t>(n)));
    } else if (n >= std::numeric_limits<int8_t>::min()) {
      Byte(0xd0);
      BigEndian(static_cast<uint8_t>(static_cast<int8_t>(n)));
    } else if (n >= std::numeric_limits<int16_t>::min()) {
      Byte(0xd1);
      BigEndian(static_cast<uint16_t>(static_cast<int16_t>(n)));
    } else if (n >= std::numeric_limits<int32_t>::min()) {
      Byte(0xd2);
      BigEndian(static_cast<uint32_t>(static_cast<int32_t>(n)));
    } else {
      Byte(0xd3);
      BigEndian(static_cast<uint64_t>(n));
    }
  }
  void Bool(bool b) { Byte(b ? 0xc3 : 0xc2); }
  void Float(float f) {
    // A float widened to double always fits 32 bits again, except NaN, which compares unequal to itself,
    // and the infinities, which lie outside float's finite range: those go out as 64 bits.
    if (std::isfinite(f)) {
      Byte(0xca);
      BigEndian(std::bit_cast<uint32_t>(f));
    } else {
      Byte(0xcb);
      BigEndian(std::bit_cast<uint64_t>(static_cast<double>(f)));
    }
  }
  void Str(std::string_view s) {
    const size_t n = s.size();
    if (n <= 31) {
      // The length sits in the low five bits, so a 5-byte string starts with a5.
      Byte(static_cast<uint8_t>(0xa0 | n));
    } else if (n <= 0xff) {
      Byte(0xd9);
      BigEndian(static_cast<uint8_t>(n));
    } else if (n <= 0xffff) {
      Byte(0xda);
      BigEndian(static_cast<uint16_t>(n));
    } else {
      Byte(0xdb);
      BigEndian(static_cast<uint32_t>(n));
    }
    out_.append(s);
  }
  void Bin(const Bytes& bytes) {
    const size_t n = bytes.size();
    // Byte strings have no one-byte header, so even an empty one is written as c4 00.
    if (n <= 0xff) {
      Byte(0xc4);
      BigEndian(static_cast<uint8_t>(n));
    } else if (n <= 0xffff) {
      Byte(0xc5);
      BigEndian(static_cast<uint16_t>(n));
    } else {
      Byte(0xc6);
      BigEndian(static_cast<uint32_t>(n));
    }
    out_.append(reinterpret_cast<const char*>(bytes.data()), n);
  }
  void Array(size_t n) { Header(n, 0x90, 0xdc); }
  void Map(size_t n) { Header(n, 0x80, 0xde); }

  void Value(const wire::Value& value) {
    // The comparisons are on exact types, so a bool is not taken for an integer. Array items carry
    // no letters of their own, since the outer letter ('I' or 'S') already fixes their type. The
    // final branch is for Bytes.
    std::visit(
        [this](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int32_t>) {
            Int(v);
          } else if constexpr (std::is_same_v<T, bool>) {
            Bool(v);
          } else if constexpr (std::is_same_v<T, float>) {
            Float(v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            Str(v);
          } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
            Array(v.size());
            for (int32_t n : v)
              Int(n);
          } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            Array(v.size());
            for (const auto& s : v)
              Str(s);
          } else {
            Bin(v);
          }
        },
        value);
  }

 private:
  void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
  template <typename U>
  void BigEndian(U n) {
    // Starts at the highest byte: the 16-bit value 0x012c is shifted by 8 and then by 0, giving 01
    // 2c.
    for (int shift = 8 * (static_cast<int>(sizeof(U)) - 1); shift >= 0; shift -= 8)
      Byte(static_cast<uint8_t>(n >> shift));
  }
  // Containers of up to 15 items have a one-byte header; beyond that 16 or 32 bits of count.
  void Header(size_t n, uint8_t fix, uint8_t wide16) {
    // An array of 3 items starts with 93, while one of 20 items starts with dc 00 14.
    if (n <= 15) {
      Byte(static_cast<uint8_t>(fix | n));
    } else if (n <= 0xffff) {
      Byte(wide16);
      BigEndian(static_cast<uint16_t>(n));
    } else {
      // In both families the 32-bit type byte directly follows the 16-bit one: dc and dd for
      // arrays, de and df for maps.
      Byte(static_cast<uint8_t>(wide16 + 1));
      BigEndian(static_cast<uint32_t>(n));
    }
  }

  std::string& out_;
};

}  // namespace

std::string EncodeRpcEventFrame(const RpcEvent& event) {
  std::string bytes;
  // Header and fixed fields take under 32 bytes; the arguments are mostly short.
  bytes.reserve(48 + event.method.size() + 16 * event.args.size());
  MsgpackWriter w(bytes);
  // These five items must keep the order in which ReadRpcHead reads them.
  w.Array(5);
  w.Int(static_cast<int32_t>(FrameKind::kEvent));
  w.Int(static_cast<int32_t>(Event::kRpc));
  w.Int(0);  // request id
  w.Int(error::kOk);
  // RpcEvent::ToBody's map, keys in the order a JSON object keeps them: m, rp, s, t, v.
  const bool hasArgs = !event.args.empty();
  // The count goes out before the entries, so its conditions must match the ones below. A replayed
  // event with arguments has 2 + 1 + 2 = 5 entries and the header 85.
  w.Map(2 + (event.replayed ? 1 : 0) + (hasArgs ? 2 : 0));
  w.Str("m");
  w.Str(event.method);
  // The key is left out when false, and DecodeRpcEvent then keeps the field's default.
  if (event.replayed) {
    w.Str("rp");
    w.Bool(true);
  }
  w.Str("s");
  w.Int(event.sender);
  // Without arguments neither "t" nor "v" is written, which TypedArgsReader::Complete accepts as
  // an empty list.
  if (hasArgs) {
    w.Str("t");
    std::string letters;
    letters.reserve(event.args.size());
    for (const auto& arg : event.args)
      letters.push_back(TypeLetter(arg));
    w.Str(letters);
    w.Str("v");
    w.Array(event.args.size());
    for (const auto& arg : event.args)
      w.Value(arg);
  }
  return bytes;
}

}  // namespace ruvo::wire

namespace ruvo::wire {

namespace {

const ValueLimits kReadLimits{};

// Reads the MessagePack types an RPC operation is made of; every false means "not this path".
class MsgpackReader {
 public:
  // The views this reader hands out point into `bytes`, so they are valid only while that buffer
  // is. A failed read may already have moved past the type byte, so a reader is not used again
  // after a false.
  explicit MsgpackReader(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return pos_ == bytes_.size(); }

  // Any integer format; unsigned values above INT64_MAX are left to the general decoder.
  bool Int(int64_t* out) {
    uint8_t type = 0;
    if (!Peek(&type)) return false;
    // Bytes from 0xe0 up are the numbers -32 to -1 in two's complement, so the cast to int8_t
    // yields the value: 0xff is -1.
    if (type <= 0x7f || type >= 0xe0) {
      ++pos_;
      *out = static_cast<int8_t>(type);
      if (type <= 0x7f) *out = type;
      return true;
    }
    uint64_t n = 0;
    switch (type) {
      case 0xcc:
      case 0xcd:
      case 0xce:
      case 0xcf:
        ++pos_;
        if (!BigEndian(size_t{1} << (type - 0xcc), &n) || n > static_cast<uint64_t>(INT64_MAX)) return false;
        *out = static_cast<int64_t>(n);
        return true;
      case 0xd0:
      case 0xd1:
      case 0xd2:
      case 0xd3: {
        ++pos_;
        // Shifting the value to the top of 64 bits and back copies its sign bit down. For d1 ff 38
        // the width is 2, so 0xff38 moves left and right by 48 bits and becomes -200.
        const size_t width = size_t{1} << (type - 0xd0);
        if (!BigEndian(width, &n)) return false;
        // Sign-extend from the format's width.
        const unsigned unused = 64 - 8 * static_cast<unsigned>(width);
        *out = unused == 0 ? static_cast<int64_t>(n) : static_cast<int64_t>(n << unused) >> unused;
        return true;
      }
      default:
        return false;
    }
  }
  bool Int32(int32_t* out) {
    int64_t n = 0;
    // The range is judged on the value, not on the format, so a 5 written in eight bytes is
    // accepted.
    if (!Int(&n) || n < INT32_MIN || n > INT32_MAX) return false;
    *out = static_cast<int32_t>(n);
    return true;
  }
  // An integer or a float, as a double (what the general decoder's numbers are read as).
  bool Number(double* out) {
    uint8_t type = 0;
    if (!Peek(&type)) return false;
    uint64_t bits = 0;
    if (type == 0xca) {
      ++pos_;
      if (!BigEndian(4, &bits)) return false;
      *out = std::bit_cast<float>(static_cast<uint32_t>(bits));
      return true;
    }
    if (type == 0xcb) {
      ++pos_;
      if (!BigEndian(8, &bits)) return false;
      *out = std::bit_cast<double>(bits);
      return true;
    }
    // Peek has consumed nothing at this point, so Int starts at the same type byte.
    int64_t n = 0;
    if (!Int(&n)) return false;
    *out = static_cast<double>(n);
    return true;
  }
  bool Bool(bool* out) {
    uint8_t type = 0;
    if (!Peek(&type) || (type != 0xc2 && type != 0xc3)) return false;
    ++pos_;
    *out = type == 0xc3;
    return true;
  }
  bool Str(std::string_view* out) {
    uint8_t type = 0;
    if (!Peek(&type)) return false;
    uint64_t n = 0;
    if (type >= 0xa0 && type <= 0xbf) {
      ++pos_;
      n = type & 0x1f;
    } else if (type >= 0xd9 && type <= 0xdb) {
      ++pos_;
      // The three types carry 1, 2 and 4 length bytes, computed as 1 shifted by the distance from
      // 0xd9.
      if (!BigEndian(size_t{1} << (type - 0xd9), &n)) return false;
    } else {
      return false;
    }
    return Take(n, out);
  }
  bool Bin(std::string_view* out) {
    uint8_t type = 0;
    if (!Peek(&type) || type < 0xc4 || type > 0xc6) return false;
    ++pos_;
    uint64_t n = 0;
    return BigEndian(size_t{1} << (type - 0xc4), &n) && Take(n, out);
  }
  bool Array(uint64_t* count) { return Header(0x90, 0xdc, count); }
  bool Map(uint64_t* count) { return Header(0x80, 0xde, count); }

 private:
  bool Peek(uint8_t* type) const {
    // Looks without advancing, so that a caller can decline a type or hand it to another read.
    if (pos_ >= bytes_.size()) return false;
    *type = static_cast<uint8_t>(bytes_[pos_]);
    return true;
  }
  bool BigEndian(size_t width, uint64_t* out) {
    // The subtraction cannot wrap, because pos_ moves only after a check that enough bytes are
    // left.
    if (bytes_.size() - pos_ < width) return false;
    uint64_t n = 0;
    for (size_t i = 0; i < width; ++i)
      n = (n << 8) | static_cast<uint8_t>(bytes_[pos_++]);
    *out = n;
    return true;
  }
  bool Take(uint64_t n, std::string_view* out) {
    if (bytes_.size() - pos_ < n) return false;
    *out = bytes_.substr(pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool Header(uint8_t fix, uint8_t wide16, uint64_t* count) {
    uint8_t type = 0;
    if (!Peek(&type)) return false;
    // The sixteen short headers keep the count in their low four bits: 0x83 with fix 0x80 is a map
    // of 3 entries.
    if (type >= fix && type <= fix + 0x0f) {
      ++pos_;
      *count = type & 0x0f;
      return true;
    }
    if (type != wide16 && type != wide16 + 1) return false;
    ++pos_;
    return BigEndian(type == wide16 ? 2 : 4, count);
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

// One argument of the given type letter, checked as the general decoder checks it.
bool ReadValue(MsgpackReader& in, char letter, Value* out) {
  const auto& limits = kReadLimits;
  switch (letter) {
    case 'i': {
      int32_t n = 0;
      if (!in.Int32(&n)) return false;
      *out = n;
      return true;
    }
    case 'b': {
      bool b = false;
      if (!in.Bool(&b)) return false;
      *out = b;
      return true;
    }
    case 'f': {
      double d = 0;
      if (!in.Number(&d)) return false;
      // Casting a finite double beyond float's range is undefined, so 1e39 is refused here. NaN
      // and the infinities pass and stay what they are.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
      *out = static_cast<float>(d);
      return true;
    }
    case 's': {
      std::string_view s;
      if (!in.Str(&s) || s.size() > limits.maxStringBytes) return false;
      *out = std::string(s);
      return true;
    }
    case 'I': {
      uint64_t count = 0;
      // The declared count is held to the limit before it sizes the vector, so a few bytes cannot
      // demand a huge allocation.
      if (!in.Array(&count) || count > limits.maxArrayItems) return false;
      std::vector<int32_t> items(static_cast<size_t>(count));
      for (auto& item : items) {
        if (!in.Int32(&item)) return false;
      }
      *out = std::move(items);
      return true;
    }
    case 'S': {
      uint64_t count = 0;
      if (!in.Array(&count) || count > limits.maxArrayItems) return false;
      std::vector<std::string> items;
      items.reserve(static_cast<size_t>(count));
      for (uint64_t i = 0; i < count; ++i) {
        std::string_view s;
        if (!in.Str(&s) || s.size() > limits.maxStringBytes) return false;
        items.emplace_back(s);
      }
      *out = std::move(items);
      return true;
    }
    case 'y': {
      std::string_view b;
      // Byte strings share the limit of text strings.
      if (!in.Bin(&b) || b.size() > limits.maxStringBytes) return false;
      *out = Bytes(b.begin(), b.end());
      return true;
    }
    // 'n' ends here as well: an argument list has no form for an absent value.
    default:
      return false;
  }
}

// `[kind, code, requestId, result, body]` of an RPC frame of `kind` and `code`, up to the body map's size.
bool ReadRpcHead(MsgpackReader& in, FrameKind kind, int32_t code, int32_t* requestId, uint64_t* fields) {
  // The chain below reads the items in wire order and stops at the first mismatch. Kind and code
  // are compared at 64 bits, so a large number cannot wrap into a match. The result must fit 32
  // bits, but its value is not looked at.
  uint64_t items = 0;
  int64_t readKind = 0;
  int64_t readCode = 0;
  int32_t result = 0;
  return in.Array(&items) && items == 5 && in.Int(&readKind) && readKind == static_cast<int32_t>(kind) &&
         in.Int(&readCode) && readCode == code && in.Int32(requestId) && in.Int32(&result) && in.Map(fields);
}

// A body's typed argument list: the letters ("t"), then the values ("v"), each at most once. The letters
// come first in every frame the codecs write (their keys are sorted); other orders are left to them.
class TypedArgsReader {
 public:
  bool Letters(MsgpackReader& in) {
    // letters_ is a view into the frame and is not copied, so the frame's bytes must stay in place
    // until Values has run.
    if (seenLetters_ || !in.Str(&letters_) || letters_.size() > kReadLimits.maxValues) return false;
    seenLetters_ = true;
    return true;
  }
  bool Values(MsgpackReader& in, wire::Values* out) {
    uint64_t count = 0;
    // Values cannot be read before the letters are known, and there must be exactly one per
    // letter: "is" needs an array of 2.
    if (seenValues_ || !seenLetters_ || !in.Array(&count) || count != letters_.size()) return false;
    out->reserve(letters_.size());
    for (char letter : letters_) {
      Value value;
      if (!ReadValue(in, letter, &value)) return false;
      out->push_back(std::move(value));
    }
    seenValues_ = true;
    return true;
  }
  // Both keys or neither: letters without values are refused, and a body with no arguments is
  // complete.
  bool Complete() const { return seenLetters_ == seenValues_; }

 private:
  std::string_view letters_;
  bool seenLetters_ = false;
  bool seenValues_ = false;
};

}  // namespace

bool DecodeRpcOperation(std::string_view bytes, int32_t* requestId, RpcOp* op) {
  MsgpackReader in(bytes);
  uint64_t fields = 0;
  // requestId is filled while the head is read, so it may have changed even when this returns
  // false. Only op is left untouched.
  if (!ReadRpcHead(in, FrameKind::kOperation, static_cast<int32_t>(Op::kRpc), requestId, &fields))
    return false;
  bool seenMethod = false, seenTarget = false, seenActor = false;
  TypedArgsReader args;
  RpcOp out;
  // The keys may come in any order, except that "t" must precede "v". The seen flags refuse a
  // repeated key, and an unknown key ends the attempt.
  for (uint64_t i = 0; i < fields; ++i) {
    std::string_view key;
    if (!in.Str(&key)) return false;
    if (key == "m") {
      std::string_view method;
      if (seenMethod || !in.Str(&method) || method.empty() || method.size() > kMaxNameBytes) return false;
      // Copies the name out of the frame, so the result does not depend on the input buffer.
      out.method = method;
      seenMethod = true;
    } else if (key == "tg") {
      int64_t target = 0;
      // Checked as a 64-bit integer before the cast, so that only 0 to 3 ever become an RpcTarget.
      if (seenTarget || !in.Int(&target) || target < 0 || target > 3) return false;
      out.target = static_cast<RpcTarget>(target);
      seenTarget = true;
    } else if (key == "ta") {
      int64_t actor = 0;
      // 0 is allowed here because the target may not have been read yet. Whether an actor is
      // required is decided after the loop.
      if (seenActor || !in.Int(&actor) || actor < 0 || actor > INT32_MAX) return false;
      out.targetActor = static_cast<int32_t>(actor);
      seenActor = true;
    } else if (key == "t") {
      if (!args.Letters(in)) return false;
    } else if (key == "v") {
      if (!args.Values(in, &out.args)) return false;
    } else {
      return false;
    }
  }
  // The method and the target are required while the actor number may be absent. AtEnd refuses
  // bytes after the body.
  if (!in.AtEnd() || !seenMethod || !seenTarget || !args.Complete()) return false;
  if (out.target == RpcTarget::kActor && out.targetActor < 1) return false;
  *op = std::move(out);
  return true;
}

bool DecodeRpcEvent(std::string_view bytes, RpcEvent* event) {
  MsgpackReader in(bytes);
  // Needed only because ReadRpcHead stores a request id; for an event the value is dropped.
  int32_t requestId = 0;
  uint64_t fields = 0;
  if (!ReadRpcHead(in, FrameKind::kEvent, static_cast<int32_t>(Event::kRpc), &requestId, &fields))
    return false;
  bool seenMethod = false, seenSender = false, seenReplayed = false;
  TypedArgsReader args;
  RpcEvent out;
  for (uint64_t i = 0; i < fields; ++i) {
    std::string_view key;
    if (!in.Str(&key)) return false;
    if (key == "m") {
      std::string_view method;
      // Unlike in DecodeRpcOperation, an empty method name is accepted here.
      if (seenMethod || !in.Str(&method) || method.size() > kMaxNameBytes) return false;
      out.method = method;
      seenMethod = true;
    } else if (key == "s") {
      int64_t sender = 0;
      // Actor numbers start at 1 for a sender, so 0 is refused.
      if (seenSender || !in.Int(&sender) || sender < 1 || sender > INT32_MAX) return false;
      out.sender = static_cast<int32_t>(sender);
      seenSender = true;
    } else if (key == "rp") {
      if (seenReplayed || !in.Bool(&out.replayed)) return false;
      seenReplayed = true;
    } else if (key == "t") {
      if (!args.Letters(in)) return false;
    } else if (key == "v") {
      if (!args.Values(in, &out.args)) return false;
    } else {
      return false;
    }
  }
  // "rp" is not required, since the encoder leaves it out for events that are not replayed.
  if (!in.AtEnd() || !seenMethod || !seenSender || !args.Complete()) return false;
  *event = std::move(out);
  return true;
}

}  // namespace ruvo::wire
