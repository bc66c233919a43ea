// The audio device the sound manager plays through. The window build opens SDL_mixer; headless runs and
// tests use the null device, which plays nothing and remembers what it was asked to play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo::audio {

// Mono or stereo signed 16-bit samples.
struct Pcm {
  std::vector<int16_t> samples;
  int sampleRate = 44100;
  int channels = 1;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Registers a clip under a name (replacing one of the same name). False when it cannot be used.
  virtual bool LoadClip(const std::string& name, const Pcm& pcm) = 0;
  virtual bool LoadClipFile(const std::string& name, const std::string& path) = 0;
  virtual bool HasClip(const std::string& name) const = 0;

  // Effects: each plays once over whatever else is playing; volume 0..1.
  virtual void PlayEffect(const std::string& name, float volume) = 0;
  virtual void StopEffects() = 0;
  virtual void SetEffectsMuted(bool muted) = 0;

  // Music: one looping clip at a time.
  virtual void PlayMusic(const std::string& name, float volume) = 0;
  virtual void StopMusic() = 0;
  virtual void PauseMusic() = 0;
  virtual void ResumeMusic() = 0;
  virtual bool MusicPlaying() const = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetMusicMuted(bool muted) = 0;
};

class NullAudioDevice : public AudioDevice {
 public:
  struct Played {
    std::string name;
    float volume;
  };
  bool LoadClip(const std::string& name, const Pcm&) override;
  bool LoadClipFile(const std::string& name, const std::string&) override;
  bool HasClip(const std::string& name) const override;
  void PlayEffect(const std::string& name, float volume) override;
  void StopEffects() override {}
  void SetEffectsMuted(bool muted) override { effectsMuted = muted; }
  void PlayMusic(const std::string& name, float volume) override;
  void StopMusic() override { music.clear(), musicPaused = false; }
  void PauseMusic() override { musicPaused = true; }
  void ResumeMusic() override { musicPaused = false; }
  bool MusicPlaying() const override { return !music.empty() && !musicPaused; }
  void SetMusicVolume(float v) override { musicVolume = v; }
  void SetMusicMuted(bool muted) override { musicMuted = muted; }

  std::vector<std::string> clips;
  std::vector<Played> effects;  // every effect asked for, in order
  std::string music;
  float musicVolume = 1;
  bool musicPaused = false, musicMuted = false, effectsMuted = false;
};

// The device of the process (the null device until a window build installs another). Not owned.
AudioDevice& Device();
void SetDevice(AudioDevice* device);

}  // namespace ruvo::audio
