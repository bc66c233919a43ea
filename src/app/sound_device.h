// The sound manager's device over the platform's audio device (SDL_mixer in the window build).
#pragma once

#include <memory>

#include "common/audio_device.h"
#include "platform/sdl/audio_device.h"

namespace ruvo::app {

class PlatformSoundDevice : public ruvo::AudioDevice {
 public:
  explicit PlatformSoundDevice(std::shared_ptr<audio::AudioDevice> device) : device_(std::move(device)) {}
  ClipId LoadClip(const std::string& resourcePath) override { return device_->LoadClip(resourcePath); }
  void PlayOneShot(ClipId clip, float volumeScale) override { device_->PlayOneShot(clip, volumeScale); }
  void Play(Source source, ClipId clip) override { device_->Play(Map(source), clip); }
  void SetClip(Source source, ClipId clip) override { device_->SetClip(Map(source), clip); }
  void Resume(Source source) override { device_->Resume(Map(source)); }
  void Pause(Source source) override { device_->Pause(Map(source)); }
  void Stop(Source source) override { device_->Stop(Map(source)); }
  bool IsPlaying(Source source) const override { return device_->IsPlaying(Map(source)); }
  void SetVolume(Source source, float volume) override { device_->SetVolume(Map(source), volume); }
  void SetMute(Source source, bool mute) override { device_->SetMute(Map(source), mute); }

 private:
  static audio::AudioDevice::Source Map(Source s) {
    return s == Source::Music ? audio::AudioDevice::Source::Music : audio::AudioDevice::Source::Effects;
  }
  std::shared_ptr<audio::AudioDevice> device_;
};

// Short effects made by code for the clips the art does not provide yet (clicks, slides, chimes), so
// the window build is never silent.
void RegisterGeneratedEffects(audio::AudioDevice& device);

}  // namespace ruvo::app
