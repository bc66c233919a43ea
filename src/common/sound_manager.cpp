/*
 * Plays effects and background music through the shared device and keeps both sound switches.
 * Effect calls check the device and the effects switch, get a clip id from LoadAudioClipWithName
 * and play it; music goes through PlayBGMusic. The toggles store the switch first, then mute or
 * unmute the source and raise their event. Device and switches are static, so they can be
 * installed before an instance exists.
 */
#include "common/sound_manager.h"

#include "platform/engine/log.h"

namespace ruvo {

namespace {
// Indexed by the AudioClips value, so the order must match the enum. The names also form the
// resource paths, and a new clip needs the bound 17 raised in both functions below.
constexpr const char* kClipNames[] = {"ButtonTap",   "CardDeal",    "CardDraw", "CoinJingle", "coinSlide",
                                      "CoinTick",    "ColorChange", "Hit",      "LevelLose",  "LevelWin",
                                      "MessagePing", "PickColor",   "Reverse",  "Slide",      "Spread",
                                      "TwoPlus",     "WrongTap"};
using Source = AudioDevice::Source;
}  // namespace

const char* audioClipName(AudioClips clip) {
  const int i = static_cast<int>(clip);
  return i >= 0 && i < 17 ? kClipNames[i] : "";
}

// The match is exact, including case, as in "coinSlide". Without a match, out keeps its old value.
bool audioClipFromName(const std::string& name, AudioClips& out) {
  for (int i = 0; i < 17; ++i)
    if (name == kClipNames[i]) {
      out = static_cast<AudioClips>(i);
      return true;
    }
  return false;
}

// An installed switch is asked on each call, so a change made elsewhere takes effect at the next
// sound.
bool SoundManager::sfxEnabled() {
  return switches_.effectsEnabled ? switches_.effectsEnabled() : effectsInMemory_;
}
bool SoundManager::musicEnabled() {
  return switches_.musicEnabled ? switches_.musicEnabled() : musicInMemory_;
}

void SoundManager::Start() {
  // A second instance must not reset the volumes or start the music again.
  if (IsDuplicate()) return;
  if (auto* d = device()) {
    d->SetVolume(Source::Music, musicVolume);
    d->SetVolume(Source::Effects, sfxVolume);
  }
  if (musicEnabled()) PlayBGMusic();
}

// Returns the cached id or loads "FX/" plus the clip's name, such as "FX/Hit". A negative id means
// there is nothing to play.
AudioDevice::ClipId SoundManager::LoadAudioClipWithName(AudioClips clip) {
  auto it = audioClipsMap.find(clip);
  if (it != audioClipsMap.end()) return it->second;
  AudioDevice* d = device();
  const std::string path = std::string("FX/") + audioClipName(clip);
  const AudioDevice::ClipId id = d ? d->LoadClip(path) : -1;
  audioClipsMap[clip] = id;  // a missing clip is looked for once
  if (d && id < 0) logMissing(path);
  return id;
}

void SoundManager::logMissing(const std::string& resourcePath) {
  if (!loggedMissing_.insert(resourcePath).second) return;
  engine::log::Warn("Sound: no clip \"{}\" (neither a file under the sound folder nor a generated one)",
                    resourcePath);
}

void SoundManager::PlayOneShot(AudioClips clip, float volume) {
  AudioDevice* d = device();
  if (!d || !sfxEnabled()) return;
  const auto id = LoadAudioClipWithName(clip);
  if (id >= 0) d->PlayOneShot(id, volume);
}

void SoundManager::PlaySound(AudioClips clip, float volume) {
  AudioDevice* d = device();
  if (!d || !sfxEnabled()) return;
  const auto id = LoadAudioClipWithName(clip);
  if (id < 0) return;
  // Sets the volume of the Effects source itself, whereas PlayOneShot passes its volume along with
  // the clip.
  d->SetVolume(Source::Effects, volume);
  d->Play(Source::Effects, id);
}

// Plays at once and then every 0.2 seconds: a count of 3 plays at 0, 0.2 and 0.4. A count of zero
// or less plays nothing. Each repeat checks the effects switch anew when it is due.
void SoundManager::PlayOneShot(AudioClips clip, int repeatCount, float volume) {
  for (int i = 0; i < repeatCount; ++i) {
    if (i == 0)
      PlayOneShot(clip, volume);
    else
      InvokeDelayed([this, clip, volume] { PlayOneShot(clip, volume); }, iterateOneShotClips * i);
  }
}

void SoundManager::PlayDelayedOneShot(AudioClips clip, double delay, float volume) {
  InvokeDelayed([this, clip, volume] { PlayOneShot(clip, volume); }, delay);
}

void SoundManager::PlayBGMusic() {
  AudioDevice* d = device();
  if (!d) return;
  const auto id = d->LoadClip(backgroundMusicClip);
  if (id < 0) logMissing(backgroundMusicClip);
  // The clip is set even while music is off; only Play depends on the switch.
  d->SetClip(Source::Music, id);
  if (musicEnabled() && id >= 0) d->Play(Source::Music, id);
}

// The switch is written first because PlayBGMusic reads it before playing. The event carries the
// opposite of on: true means the music was turned off.
void SoundManager::ToggleMusic(bool on) {
  AudioDevice* d = device();
  if (switches_.setMusicEnabled)
    switches_.setMusicEnabled(on);
  else
    musicInMemory_ = on;
  if (d) d->SetMute(Source::Music, !on);
  if (on && d && !d->IsPlaying(Source::Music)) PlayBGMusic();
  onMusicToggleEvent.Raise(!on);
}

void SoundManager::ToggleMusic() {
  ToggleMusic(!musicEnabled());
}

void SoundManager::ToggleFX(bool on) {
  if (switches_.setEffectsEnabled)
    switches_.setEffectsEnabled(on);
  else
    effectsInMemory_ = on;
  if (AudioDevice* d = device()) d->SetMute(Source::Effects, !on);
  onFXToggleEvent.Raise(!on);
}

void SoundManager::ToggleFX() {
  ToggleFX(!sfxEnabled());
}

void SoundManager::StopAllSFX() {
  if (AudioDevice* d = device()) d->Stop(Source::Effects);
}

void SoundManager::PauseBGMusic() {
  if (AudioDevice* d = device()) d->Pause(Source::Music);
}

void SoundManager::ResumeBGMusic() {
  AudioDevice* d = device();
  // Checked so that a pause and resume does not bring back music the player has switched off.
  if (d && musicEnabled()) d->Resume(Source::Music);
}

}  // namespace ruvo
