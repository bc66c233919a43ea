/*
 * Converts between Pcm and the bytes of a 16-bit WAV file, in memory and on disk. Encoding writes
 * a fixed 44-byte header followed by the samples. Decoding walks the chunks instead of assuming
 * that layout: it steps over unknown ones, needs the format before the data, and returns at the
 * first data chunk. The file functions wrap these two, and failures come back as an empty result
 * or false, with a reason if the caller passed a string.
 */
#include "platform/art/wav.h"

#include <fstream>
#include <iterator>

namespace ruvo::art {
namespace {

constexpr size_t kMaxWavBytes = 64u << 20;

// Shifts the value out low byte first, as RIFF requires, whatever the host's byte order: 44
// becomes 2C 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The array type takes exactly four characters plus the terminator, so a string literal of another
// length does not compile.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(tag[i]));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
uint32_t Get32(const uint8_t* p) {
  // The top byte is cast before its shift; as an int, a value of 128 or more would reach the sign
  // bit.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::optional<Pcm> Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::vector<uint8_t> EncodeWav(const Pcm& pcm) {
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and itself: 44 header bytes less 8 is 36, so one second
  // at the defaults (88200 data bytes) stores 88236.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint16_t>(pcm.channels));
  Put32(out, static_cast<uint32_t>(pcm.sampleRate));
  Put32(out, static_cast<uint32_t>(pcm.sampleRate * pcm.channels * 2));
  Put16(out, static_cast<uint16_t>(pcm.channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (int16_t s : pcm.samples)
    Put16(out, static_cast<uint16_t>(s));
  return out;
}

std::optional<Pcm> DecodeWav(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < 12 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + 8, 4) != "WAVE")
    return Fail(error, "not a RIFF/WAVE file");
  Pcm pcm;
  bool haveFormat = false;
  size_t at = 12;
  // Asking for a whole 8-byte chunk header also keeps body within the buffer, so the subtraction
  // in the size check below cannot wrap.
  while (at + 8 <= bytes.size()) {
    const std::string_view id(reinterpret_cast<const char*>(bytes.data()) + at, 4);
    const uint32_t size = Get32(bytes.data() + at + 4);
    const size_t body = at + 8;
    if (size > bytes.size() - body) return Fail(error, "chunk runs past the end of the file");
    if (id == "fmt ") {
      if (size < 16) return Fail(error, "format chunk too short");
      const uint8_t* f = bytes.data() + body;
      if (Get16(f) != 1) return Fail(error, "not integer PCM");
      pcm.channels = Get16(f + 2);
      pcm.sampleRate = static_cast<int>(Get32(f + 4));
      if (Get16(f + 14) != 16) return Fail(error, "not 16-bit samples");
      if (pcm.channels < 1 || pcm.channels > 8 || pcm.sampleRate < 1000 || pcm.sampleRate > 384000)
        return Fail(error, "implausible channel count or sample rate");
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return Fail(error, "data before format");
      const uint8_t* d = bytes.data() + body;
      // Halving drops an odd last byte: a size of 5 gives two samples.
      pcm.samples.resize(size / 2);
      for (size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = static_cast<int16_t>(Get16(d + 2 * i));
      return pcm;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return Fail(error, "no data chunk");
}

bool WriteWav(const std::filesystem::path& path, const Pcm& pcm, std::string* error) {
  const auto bytes = EncodeWav(pcm);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

std::optional<Pcm> ReadWav(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The size is checked before anything is loaded, and ec before the size, which means nothing
  // after a failure.
  if (ec || size > kMaxWavBytes) return Fail(error, ec ? "cannot read the file" : "file too large");
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Catches a failed open as well as a short read. An empty file passes here and is refused by
  // DecodeWav.
  if (bytes.size() != size) return Fail(error, "cannot read the file");
  return DecodeWav(bytes, error);
}

}  // namespace ruvo::art
