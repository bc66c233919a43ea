// The null audio device the sound manager plays through in headless runs and tests: it plays nothing
// and records what it was asked to do. The window build gives the sound manager SDL_mixer instead.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/audio_device.h"

namespace ruvo {

// The game speaks to the platform's audio device.
using AudioDevice = audio::AudioDevice;

class NullAudioDevice : public AudioDevice {
 public:
  struct Played {
    std::string clip;
    float volume;
    bool oneShot;
  };

  bool RegisterClip(const std::string& resourcePath, const audio::Pcm&) override;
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
