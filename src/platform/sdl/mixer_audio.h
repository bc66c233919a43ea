// The real audio device: SDL_mixer, channel 0 for music, channel 1 for the effects source's own clip,
// the rest for one-shot effects. When no audio device can be opened it says so once and then plays
// nothing (clips still load, so the game behaves the same).
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/audio_device.h"

namespace ruvo::sdl {

class MixerAudio : public audio::AudioDevice {
 public:
  MixerAudio();
  ~MixerAudio() override;
  bool Ok() const { return open_; }

  bool RegisterClip(const std::string& resourcePath, const audio::Pcm& pcm) override;
  ClipId LoadClip(const std::string& resourcePath) override;
  void PlayOneShot(ClipId clip, float volumeScale) override;
  void Play(Source source, ClipId clip) override;
  void SetClip(Source source, ClipId clip) override;
  void Resume(Source source) override;
  void Pause(Source source) override;
  void Stop(Source source) override;
  bool IsPlaying(Source source) const override;
  void SetVolume(Source source, float volume) override;
  void SetMute(Source source, bool mute) override;

 private:
  struct SourceState {
    ClipId clip = -1;
    float volume = 1;
    bool muted = false;
  };
  int Channel(Source s) const { return s == Source::Music ? 0 : 1; }
  SourceState& State(Source s) { return sources_[s == Source::Music ? 0 : 1]; }
  const SourceState& State(Source s) const { return sources_[s == Source::Music ? 0 : 1]; }
  void ApplyVolume(Source s);
  Mix_Chunk* Chunk(ClipId id) const;

  std::vector<Mix_Chunk*> chunks_;        // by clip id; null for a clip that did not load
  std::map<std::string, ClipId> byPath_;  // loaded resource paths
  std::map<std::string, audio::Pcm> registered_;
  SourceState sources_[2];
  bool open_ = false;
};

}  // namespace ruvo::sdl
