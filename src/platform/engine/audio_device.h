// The audio device of the platform: two sources (music, effects) and clips loaded by resource path
// ("FX/ButtonTap"). The window build opens SDL_mixer; headless runs and tests use the game's null
// device, which plays nothing and remembers what it was asked to do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ruvo::audio {

// Signed 16-bit samples, mono or stereo interleaved.
struct Pcm {
  std::vector<int16_t> samples;
  int sampleRate = 44100;
  int channels = 1;
};

class AudioDevice {
 public:
  using ClipId = int;  // -1: no clip
  enum class Source { Music, Effects };

  virtual ~AudioDevice() = default;
  // Makes generated samples available under a resource path.
  virtual bool RegisterClip(const std::string& resourcePath, const Pcm& pcm) = 0;
  // The sound file <audio root>/<resourcePath>.wav or .ogg, else a registered clip; -1 when there is none.
  virtual ClipId LoadClip(const std::string& resourcePath) = 0;
  // Plays over whatever the source is playing, at volumeScale × the source volume.
  virtual void PlayOneShot(ClipId clip, float volumeScale) = 0;
  // Puts the clip on the source and plays it (music loops), replacing what it played.
  virtual void Play(Source source, ClipId clip) = 0;
  virtual void SetClip(Source source, ClipId clip) = 0;
  virtual void Resume(Source source) = 0;
  virtual void Pause(Source source) = 0;
  virtual void Stop(Source source) = 0;
  virtual bool IsPlaying(Source source) const = 0;
  virtual void SetVolume(Source source, float volume) = 0;
  virtual void SetMute(Source source, bool mute) = 0;

  void SetAudioRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& AudioRoot() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace ruvo::audio
