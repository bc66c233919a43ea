// The real audio device: SDL_mixer, one channel for music and the rest for effects. When no audio
// device can be opened it reports so once and then behaves as the null device.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <string>

#include "platform/sdl/audio_device.h"

namespace ruvo::sdl {

class MixerAudio : public audio::AudioDevice {
 public:
  MixerAudio();
  ~MixerAudio() override;
  bool Ok() const { return open_; }

  bool LoadClip(const std::string& name, const audio::Pcm& pcm) override;
  bool LoadClipFile(const std::string& name, const std::string& path) override;
  bool HasClip(const std::string& name) const override { return chunks_.count(name) != 0; }
  void PlayEffect(const std::string& name, float volume) override;
  void StopEffects() override;
  void SetEffectsMuted(bool muted) override { effectsMuted_ = muted; }
  void PlayMusic(const std::string& name, float volume) override;
  void StopMusic() override;
  void PauseMusic() override;
  void ResumeMusic() override;
  bool MusicPlaying() const override;
  void SetMusicVolume(float volume) override;
  void SetMusicMuted(bool muted) override;

 private:
  void Store(const std::string& name, Mix_Chunk* chunk);
  std::map<std::string, Mix_Chunk*> chunks_;
  bool open_ = false;
  bool effectsMuted_ = false, musicMuted_ = false;
  float musicVolume_ = 1;
  std::string music_;
  static constexpr int kMusicChannel = 0;
};

}  // namespace ruvo::sdl
