// 16-bit PCM WAV files: what the generated sounds are stored as and SDL_mixer reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ruvo::art {

inline constexpr int kSampleRate = 44100;

struct Pcm {
  int sampleRate = kSampleRate;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved when channels > 1

  double Seconds() const {
    return samples.empty() ? 0.0 : static_cast<double>(samples.size()) / channels / sampleRate;
  }
};

std::vector<uint8_t> EncodeWav(const Pcm& pcm);
// Reads canonical and chunked RIFF/WAVE files with 16-bit PCM; anything else is refused with a
// reason. Never reads past the buffer.
std::optional<Pcm> DecodeWav(std::span<const uint8_t> bytes, std::string* error = nullptr);

bool WriteWav(const std::filesystem::path& path, const Pcm& pcm, std::string* error = nullptr);
std::optional<Pcm> ReadWav(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace ruvo::art
