/*
 * Implements the device that only records calls, and the process-wide pointer that chooses which
 * device callers get.
 */
#include "platform/sdl/audio_device.h"

#include <algorithm>

namespace ruvo::audio {
namespace {
NullAudioDevice nullDevice;
AudioDevice* current = nullptr;
}  // namespace

bool NullAudioDevice::LoadClip(const std::string& name, const Pcm&) {
  // A name loaded twice stays a single entry.
  if (!HasClip(name)) clips.push_back(name);
  return true;
}
bool NullAudioDevice::LoadClipFile(const std::string& name, const std::string&) { return LoadClip(name, {}); }
bool NullAudioDevice::HasClip(const std::string& name) const {
  return std::find(clips.begin(), clips.end(), name) != clips.end();
}
void NullAudioDevice::PlayEffect(const std::string& name, float volume) {
  if (!effectsMuted) effects.push_back({name, volume});
}
void NullAudioDevice::PlayMusic(const std::string& name, float volume) {
  music = name;
  musicVolume = volume;
  musicPaused = false;
}

// Checked on each call, so SetDevice(nullptr) brings the null device back and a kept reference
// misses a later switch.
AudioDevice& Device() { return current ? *current : nullDevice; }
void SetDevice(AudioDevice* device) { current = device; }

}  // namespace ruvo::audio
