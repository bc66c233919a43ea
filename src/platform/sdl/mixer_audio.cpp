#include "platform/sdl/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/log.h"

namespace ruvo::sdl {
namespace {

int ToMixVolume(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

// A RIFF/WAVE image of the samples, so SDL_mixer converts rate and channels to the device's format.
std::vector<uint8_t> WavImage(const audio::Pcm& pcm) {
  const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
  std::vector<uint8_t> out(44 + dataBytes);
  auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i)); };
  auto put16 = [&](size_t at, uint16_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
  std::memcpy(out.data(), "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(out.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, uint16_t(pcm.channels));
  put32(24, uint32_t(pcm.sampleRate));
  put32(28, uint32_t(pcm.sampleRate * pcm.channels * 2));
  put16(32, uint16_t(pcm.channels * 2));
  put16(34, 16);
  std::memcpy(out.data() + 36, "data", 4);
  put32(40, dataBytes);
  for (size_t i = 0; i < pcm.samples.size(); ++i) put16(44 + 2 * i, uint16_t(pcm.samples[i]));
  return out;
}

}  // namespace

MixerAudio::MixerAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::log::Warn("Audio: no audio system ({}); playing silently", SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    engine::log::Warn("Audio: no audio device ({}); playing silently", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(16);
  Mix_ReserveChannels(1);  // channel 0 is the music's
  open_ = true;
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [n, c] : chunks_) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::Store(const std::string& name, Mix_Chunk* chunk) {
  if (auto it = chunks_.find(name); it != chunks_.end()) {
    Mix_HaltChannel(-1);  // a playing chunk must not be freed
    Mix_FreeChunk(it->second);
  }
  chunks_[name] = chunk;
}

bool MixerAudio::LoadClip(const std::string& name, const audio::Pcm& pcm) {
  if (!open_ || pcm.samples.empty() || pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0) return false;
  const auto wav = WavImage(pcm);
  Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
  if (!c) {
    engine::log::Warn("Audio: clip {} not usable ({})", name, Mix_GetError());
    return false;
  }
  Store(name, c);
  return true;
}

bool MixerAudio::LoadClipFile(const std::string& name, const std::string& path) {
  if (!open_) return false;
  Mix_Chunk* c = Mix_LoadWAV(path.c_str());
  if (!c) return false;
  Store(name, c);
  return true;
}

void MixerAudio::PlayEffect(const std::string& name, float volume) {
  if (!open_ || effectsMuted_) return;
  auto it = chunks_.find(name);
  if (it == chunks_.end()) return;
  const int ch = Mix_PlayChannel(-1, it->second, 0);
  if (ch >= 0) Mix_Volume(ch, ToMixVolume(volume));
}

void MixerAudio::StopEffects() {
  if (!open_) return;
  for (int ch = 1; ch < Mix_AllocateChannels(-1); ++ch) Mix_HaltChannel(ch);
}

void MixerAudio::PlayMusic(const std::string& name, float volume) {
  if (!open_) return;
  auto it = chunks_.find(name);
  if (it == chunks_.end()) return;
  music_ = name;
  musicVolume_ = volume;
  Mix_PlayChannel(kMusicChannel, it->second, -1);
  Mix_Volume(kMusicChannel, musicMuted_ ? 0 : ToMixVolume(volume));
}

void MixerAudio::StopMusic() {
  if (open_) Mix_HaltChannel(kMusicChannel);
  music_.clear();
}
void MixerAudio::PauseMusic() {
  if (open_) Mix_Pause(kMusicChannel);
}
void MixerAudio::ResumeMusic() {
  if (open_) Mix_Resume(kMusicChannel);
}
bool MixerAudio::MusicPlaying() const {
  return open_ && Mix_Playing(kMusicChannel) && !Mix_Paused(kMusicChannel);
}
void MixerAudio::SetMusicVolume(float volume) {
  musicVolume_ = volume;
  if (open_ && !musicMuted_) Mix_Volume(kMusicChannel, ToMixVolume(volume));
}
void MixerAudio::SetMusicMuted(bool muted) {
  musicMuted_ = muted;
  if (open_) Mix_Volume(kMusicChannel, muted ? 0 : ToMixVolume(musicVolume_));
}

}  // namespace ruvo::sdl
