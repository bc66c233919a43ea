// The audio device the sound manager plays through: two sources (music, effects) and clips loaded by
// resource path. The SDL layer implements it with SDL_mixer; the null device plays nothing and records
// what it was asked to do, which is what headless runs and tests use.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ruvo {

class AudioDevice {
 public:
  using ClipId = int;  // -1: no clip
  enum class Source { Music, Effects };

  virtual ~AudioDevice() = default;
  // -1 when the resource has no clip.
  virtual ClipId LoadClip(const std::string& resourcePath) = 0;
  // Plays over whatever the source is playing, at volumeScale × the source volume.
  virtual void PlayOneShot(ClipId clip, float volumeScale) = 0;
  // Puts the clip on the source and plays it, replacing what it played.
  virtual void Play(Source source, ClipId clip) = 0;
  virtual void SetClip(Source source, ClipId clip) = 0;
  virtual void Resume(Source source) = 0;
  virtual void Pause(Source source) = 0;
  virtual void Stop(Source source) = 0;
  virtual bool IsPlaying(Source source) const = 0;
  virtual void SetVolume(Source source, float volume) = 0;
  virtual void SetMute(Source source, bool mute) = 0;
};

class NullAudioDevice : public AudioDevice {
 public:
  struct Played {
    std::string clip;
    float volume;
    bool oneShot;
  };

  ClipId LoadClip(const std::string& resourcePath) override;
  void PlayOneShot(ClipId clip, float volumeScale) override;
  void Play(Source source, ClipId clip) override;
  void SetClip(Source source, ClipId clip) override { state(source).clip = clip; }
  void Resume(Source source) override { state(source).playing = state(source).clip >= 0; }
  void Pause(Source source) override { state(source).playing = false; }
  void Stop(Source source) override { state(source).playing = false; }
  bool IsPlaying(Source source) const override { return states_[index(source)].playing; }
  void SetVolume(Source source, float volume) override { state(source).volume = volume; }
  void SetMute(Source source, bool mute) override { state(source).muted = mute; }

  // False: plays nothing and records nothing (long headless runs).
  bool record = true;
  // Resource paths that have no clip (everything else loads).
  std::vector<std::string> missing;
  // Every LoadClip call, and every clip played on the effects source, in order.
  std::vector<std::string> loads;
  std::vector<Played> played;
  float volume(Source s) const { return states_[index(s)].volume; }
  bool muted(Source s) const { return states_[index(s)].muted; }
  std::string clipName(ClipId id) const;
  int playStarts(Source s) const { return states_[index(s)].starts; }

 private:
  struct SourceState {
    ClipId clip = -1;
    bool playing = false;
    bool muted = false;
    float volume = 1;
    int starts = 0;
  };
  static int index(Source s) { return s == Source::Music ? 0 : 1; }
  SourceState& state(Source s) { return states_[index(s)]; }
  SourceState states_[2];
  std::vector<std::string> names_;
};

}  // namespace ruvo
