/*
 * Measures and checks MessagePack bytes in one forward walk, without recursion and without
 * building any values. MsgpackValueLength reads one type byte per item, skips the payload that
 * byte announces, and keeps a stack with the number of items still due at each open container.
 * CheckMsgpackShape runs that walk and also requires the first value to fill the whole input. A
 * length of 0 can stand for failure because a complete value takes at least its type byte.
 */
#include "platform/wire/msgpack_guard.h"

#include <boost/container/small_vector.hpp>
#include <cstdint>

namespace ruvo::wire {
namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - pos_; }
  size_t Position() const { return pos_; }
  bool Byte(uint8_t* out) {
    if (Left() < 1) return false;
    *out = static_cast<uint8_t>(bytes_[pos_++]);
    return true;
  }
  bool BigEndian(size_t width, uint64_t* out) {
    if (Left() < width) return false;
    uint64_t n = 0;
    for (size_t i = 0; i < width; ++i)
      n = (n << 8) | static_cast<uint8_t>(bytes_[pos_++]);
    *out = n;
    return true;
  }
  bool Skip(uint64_t n) {
    // Compared at 64 bits before the cast below, so a length too large for size_t is refused
    // instead of being cut down.
    if (Left() < n) return false;
    pos_ += static_cast<size_t>(n);
    return true;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

}  // namespace

bool CheckMsgpackShape(std::string_view bytes, size_t maxDepth, std::string* error) {
  const size_t length = MsgpackValueLength(bytes, maxDepth, error);
  if (length == 0) return false;
  if (length != bytes.size()) {
    *error = "bytes after the end of the frame";
    return false;
  }
  return true;
}

size_t MsgpackValueLength(std::string_view bytes, size_t maxDepth, std::string* error) {
  Cursor in(bytes);
  // Items still expected at each open level; the root expects one.
  // Inline for the depths real frames have, so that checking a frame allocates nothing.
  boost::container::small_vector<uint64_t, 16> pending{1};
  auto fail = [&](const char* what) -> size_t {
    *error = what;
    return 0;
  };
  while (!pending.empty()) {
    // A finished level is popped only here, after its last child is done, so the stack size still
    // gives the true depth when that last child is itself a container.
    if (pending.back() == 0) {
      pending.pop_back();
      continue;
    }
    // The item is charged to its container before anything is pushed; after a push, back() would
    // be the new level.
    --pending.back();
    uint8_t type = 0;
    if (!in.Byte(&type)) return fail("truncated frame");
    uint64_t length = 0;
    uint64_t children = 0;
    bool container = false;
    if (type <= 0x7f || type >= 0xe0 || type == 0xc0 || type == 0xc2 || type == 0xc3) {
      continue;  // fixint, nil, bool
    } else if (type >= 0x80 && type <= 0x8f) {
      container = true;
      // A map entry is a key and a value: 0x83 announces 3 entries, so 6 items follow.
      children = 2u * (type & 0x0f);
    } else if (type >= 0x90 && type <= 0x9f) {
      container = true;
      children = type & 0x0f;
    } else if (type >= 0xa0 && type <= 0xbf) {
      if (!in.Skip(type & 0x1f)) return fail("truncated string");
      continue;
    } else {
      switch (type) {
        case 0xc4:
        case 0xc5:
        case 0xc6: {  // bin 8/16/32
          const size_t width = size_t{1} << (type - 0xc4);
          if (!in.BigEndian(width, &length) || !in.Skip(length)) return fail("truncated bytes");
          continue;
        }
        case 0xc7:
        case 0xc8:
        case 0xc9: {  // ext 8/16/32
          const size_t width = size_t{1} << (type - 0xc7);
          // The extra byte is the extension's own type, which the declared length leaves out.
          if (!in.BigEndian(width, &length) || !in.Skip(length + 1)) return fail("truncated extension");
          continue;
        }
        case 0xca:
          if (!in.Skip(4)) return fail("truncated number");
          continue;
        case 0xcb:
          if (!in.Skip(8)) return fail("truncated number");
          continue;
        case 0xcc:
        case 0xcd:
        case 0xce:
        case 0xcf:
          if (!in.Skip(size_t{1} << (type - 0xcc))) return fail("truncated number");
          continue;
        case 0xd0:
        case 0xd1:
        case 0xd2:
        case 0xd3:
          if (!in.Skip(size_t{1} << (type - 0xd0))) return fail("truncated number");
          continue;
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7:
        case 0xd8:
          // The fixed extensions hold 1, 2, 4, 8 or 16 bytes after their type byte: 0xd6 skips 1 +
          // 4 = 5.
          if (!in.Skip(1 + (size_t{1} << (type - 0xd4)))) return fail("truncated extension");
          continue;
        case 0xd9:
        case 0xda:
        case 0xdb: {
          const size_t width = size_t{1} << (type - 0xd9);
          if (!in.BigEndian(width, &length) || !in.Skip(length)) return fail("truncated string");
          continue;
        }
        case 0xdc:
        case 0xdd:
          container = true;
          if (!in.BigEndian(type == 0xdc ? 2 : 4, &children)) return fail("truncated array");
          break;
        case 0xde:
        case 0xdf:
          container = true;
          if (!in.BigEndian(type == 0xde ? 2 : 4, &children)) return fail("truncated map");
          children *= 2;
          break;
        // Only 0xc1 gets here, the one type byte MessagePack leaves unused.
        default:
          return fail("invalid type byte");
      }
    }
    if (container) {
      // Every item takes at least one byte, so a count beyond the bytes left is a lie.
      if (children > in.Left()) return fail("container longer than the frame");
      // The stack starts with the root's entry, so maxDepth containers may be open at once. With
      // maxDepth 1, an array of numbers passes (size 1 is below 2) and an array inside it fails,
      // even an empty one.
      if (pending.size() >= maxDepth + 1) return fail("nested too deeply");
      pending.push_back(children);
    }
  }
  return in.Position();
}

}  // namespace ruvo::wire
