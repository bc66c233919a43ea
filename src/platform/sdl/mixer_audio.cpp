/*
 * Plays clips through SDL_mixer, with channel 0 for music, channel 1 for the effects source and
 * channels 2 to 15 for one-shots. RegisterClip stores samples by path, LoadClip turns a path into
 * an id from a file or those samples, and the playing methods map the id back to a chunk. Volume,
 * mute and clip are kept per source even when no device opened, and in that case the playing calls
 * leave the mixer alone.
 */
#include "platform/sdl/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/log.h"

namespace ruvo::sdl {
namespace {

constexpr int kFirstOneShotChannel = 2;
constexpr int kChannels = 16;

int ToMixVolume(float v) {
  return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

// A RIFF/WAVE image of the samples, so SDL_mixer converts rate and channels to the device's format.
std::vector<uint8_t> WavImage(const audio::Pcm& pcm) {
  const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
  std::vector<uint8_t> out(44 + dataBytes);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out[at + i] = uint8_t(v >> (8 * i));
  };
  auto put16 = [&](size_t at, uint16_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
  std::memcpy(out.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so the 44 header bytes count as 36.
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
  for (size_t i = 0; i < pcm.samples.size(); ++i)
    put16(44 + 2 * i, uint16_t(pcm.samples[i]));
  return out;
}

}  // namespace

MixerAudio::MixerAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::log::Warn("Audio: no audio system ({}); the game plays silently", SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    engine::log::Warn("Audio: no audio device ({}); the game plays silently", Mix_GetError());
    // Balances the successful init above, since the destructor returns early when open_ is false.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  // Mix_PlayChannel(-1) skips reserved channels, so one-shots cannot take channel 0 or 1.
  Mix_ReserveChannels(kFirstOneShotChannel);  // music and the effects source's own clip
  open_ = true;
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  // Channels stop first because a chunk must not be freed while it plays; chunks go before the
  // device closes.
  Mix_HaltChannel(-1);
  for (Mix_Chunk* c : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::RegisterClip(const std::string& path, const audio::Pcm& pcm) {
  if (pcm.samples.empty() || pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0) return false;
  registered_[path] = pcm;
  return true;
}

Mix_Chunk* MixerAudio::Chunk(ClipId id) const {
  return id >= 0 && size_t(id) < chunks_.size() ? chunks_[size_t(id)] : nullptr;
}

MixerAudio::ClipId MixerAudio::LoadClip(const std::string& path) {
  // The first answer for a path is final, -1 included, so samples must be registered before that
  // path is first loaded.
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  bool found = false;
  // A sound file of the skin wins; generated samples stand in for the clips that have none.
  if (!AudioRoot().empty() && path.find("..") == std::string::npos) {
    for (const char* ext : {".wav", ".ogg"}) {
      const auto file = AudioRoot() / (path + ext);
      std::error_code ec;
      if (!std::filesystem::exists(file, ec)) continue;
      // An existing file ends the search even if it fails to load; the id then refers to a null
      // chunk and plays nothing.
      found = true;
      if (open_) chunk = Mix_LoadWAV(file.c_str());
      break;
    }
  }
  if (!found)
    if (auto it = registered_.find(path); it != registered_.end()) {
      found = true;
      if (open_) {
        const auto wav = WavImage(it->second);
        // The chunk holds its own converted audio, so wav may go out of scope; the final 1 makes
        // SDL_mixer free the RWops.
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
      }
    }
  if (!found) return byPath_[path] = -1;
  chunks_.push_back(chunk);
  return byPath_[path] = ClipId(chunks_.size() - 1);
}

void MixerAudio::ApplyVolume(Source s) {
  if (!open_) return;
  const SourceState& st = State(s);
  // The stored volume survives a mute, so unmuting restores it.
  const int v = st.muted ? 0 : ToMixVolume(st.volume);
  if (s == Source::Music) {
    Mix_Volume(0, v);
  } else {
    Mix_Volume(1, v);
  }
}

void MixerAudio::PlayOneShot(ClipId clip, float volumeScale) {
  Mix_Chunk* c = Chunk(clip);
  if (!open_ || !c || State(Source::Effects).muted) return;
  const int ch = Mix_PlayChannel(-1, c, 0);
  // A channel keeps the volume of its last clip, so it is set on each play: 0.5 * 0.5 gives 32 of
  // 128.
  if (ch >= 0) Mix_Volume(ch, ToMixVolume(volumeScale * State(Source::Effects).volume));
}

void MixerAudio::Play(Source source, ClipId clip) {
  // Stored even if nothing can play now, since Resume starts this clip when its channel is idle.
  State(source).clip = clip;
  Mix_Chunk* c = Chunk(clip);
  if (!open_ || !c) return;
  Mix_PlayChannel(Channel(source), c, source == Source::Music ? -1 : 0);
  ApplyVolume(source);
}

void MixerAudio::SetClip(Source source, ClipId clip) {
  State(source).clip = clip;
}

void MixerAudio::Resume(Source source) {
  if (!open_) return;
  const int ch = Channel(source);
  // Mix_Playing also counts paused channels, so the pause is tested first.
  if (Mix_Paused(ch))
    Mix_Resume(ch);
  else if (!Mix_Playing(ch))
    Play(source, State(source).clip);
}

void MixerAudio::Pause(Source source) {
  if (!open_) return;
  // SDL_mixer marks a paused channel with the tick count of the pause, and a mark of 0 reads as "not
  // paused": a pause in the first millisecond after SDL's clock started would neither stop the channel
  // nor be reported. Let the clock leave 0 first (it does so once, right after the device opened).
  while (SDL_GetTicks() == 0)
    SDL_Delay(1);
  Mix_Pause(Channel(source));
}

void MixerAudio::Stop(Source source) {
  if (!open_) return;
  if (source == Source::Music) {
    Mix_HaltChannel(0);
  } else {
    for (int ch = 1; ch < kChannels; ++ch)
      Mix_HaltChannel(ch);
  }
}

bool MixerAudio::IsPlaying(Source source) const {
  const int ch = Channel(source);
  return open_ && Mix_Playing(ch) && !Mix_Paused(ch);
}

void MixerAudio::SetVolume(Source source, float volume) {
  State(source).volume = volume;
  ApplyVolume(source);
}

void MixerAudio::SetMute(Source source, bool mute) {
  State(source).muted = mute;
  ApplyVolume(source);
  // ApplyVolume reaches only channel 1 here, so one-shots already sounding are silenced
  // separately.
  if (open_ && source == Source::Effects)
    for (int ch = kFirstOneShotChannel; ch < kChannels; ++ch)
      if (mute) Mix_Volume(ch, 0);
}

}  // namespace ruvo::sdl
