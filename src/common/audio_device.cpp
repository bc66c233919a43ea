/*
 * Keeps play state and logs in memory instead of making sound. Loading hands out ids that are
 * indexes into names_, and the play calls turn an id back into its path for the log.
 */
#include "common/audio_device.h"

#include <algorithm>

namespace ruvo {

AudioDevice::ClipId NullAudioDevice::LoadClip(const std::string& resourcePath) {
  if (record) loads.push_back(resourcePath);
  // The request is already logged here, so loads also shows paths that failed.
  if (std::find(missing.begin(), missing.end(), resourcePath) != missing.end()) return -1;
  names_.push_back(resourcePath);
  return static_cast<ClipId>(names_.size() - 1);
}

bool NullAudioDevice::RegisterClip(const std::string& resourcePath, const audio::Pcm&) {
  std::erase(missing, resourcePath);  // a registered clip loads from now on
  return true;
}

std::string NullAudioDevice::clipName(ClipId id) const {
  return id >= 0 && id < static_cast<ClipId>(names_.size()) ? names_[id] : std::string();
}

void NullAudioDevice::PlayOneShot(ClipId clip, float volumeScale) {
  if (record) played.push_back({clipName(clip), volumeScale, true});
}

void NullAudioDevice::Play(Source source, ClipId clip) {
  state(source).clip = clip;
  // A clip of -1 leaves the source silent but still counts as a start.
  state(source).playing = clip >= 0;
  ++state(source).starts;
  if (record && source == Source::Effects) played.push_back({clipName(clip), state(source).volume, false});
}

}  // namespace ruvo
