// Background music and the game's short effects, with the player's music and effects switches (kept where
// setSwitches says: the stored preferences "isMusicEnabled" and "isSFXEnabled" in the game). One instance
// survives scene changes; everyone reaches it through instance() and does nothing when there is none.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "common/audio_device.h"
#include "common/sound_switches.h"
#include "platform/engine/event.h"
#include "platform/engine/singleton.h"

namespace ruvo {

enum class AudioClips {
  ButtonTap = 0,
  CardDeal = 1,
  CardDraw = 2,
  CoinJingle = 3,
  coinSlide = 4,
  CoinTick = 5,
  ColorChange = 6,
  Hit = 7,
  LevelLose = 8,
  LevelWin = 9,
  MessagePing = 10,
  PickColor = 11,
  Reverse = 12,
  Slide = 13,
  Spread = 14,
  TwoPlus = 15,
  WrongTap = 16,
};
const char* audioClipName(AudioClips clip);
// The clip whose member name is `name`, for lookups by name (the result panel's sounds).
bool audioClipFromName(const std::string& name, AudioClips& out);

class SoundManager : public engine::KeepFirstSingleton<SoundManager> {
 public:
  static SoundManager* instance() { return Instance(); }
  static inline engine::Event<bool> onMusicToggleEvent, onFXToggleEvent;

  // The device every SoundManager plays through; a null device until the platform installs one.
  static void setDevice(std::shared_ptr<AudioDevice> device) { device_ = std::move(device); }
  static AudioDevice* device() { return device_.get(); }
  // Where the music and effects switches are read and written; the creator of the SoundManager installs
  // the player's (PlayerPreference::soundSwitches()).
  static void setSwitches(SoundSwitches switches) { switches_ = std::move(switches); }

  float musicVolume = 1.0f;
  float sfxVolume = 1.0f;
  std::string backgroundMusicClip = "Music/TableLoop";  // the current skin's music resource
  std::map<AudioClips, AudioDevice::ClipId> audioClipsMap;
  static constexpr double iterateOneShotClips = 0.2;

  void PlayOneShot(AudioClips clip, float volume = 1.0f);
  void PlaySound(AudioClips clip, float volume = 1.0f);
  void PlayOneShot(AudioClips clip, int repeatCount, float volume);
  void PlayDelayedOneShot(AudioClips clip, double delay, float volume = 1.0f);
  AudioDevice::ClipId LoadAudioClipWithName(AudioClips clip);

  void PlayBGMusic();
  void ToggleMusic(bool on);
  void ToggleMusic();
  void ToggleFX(bool on);
  void ToggleFX();
  void StopAllSFX();
  void PauseBGMusic();
  void ResumeBGMusic();

  void Start() override;

 private:
  static bool sfxEnabled();
  static bool musicEnabled();
  // Says once per resource path that a clip the game asked for does not exist.
  void logMissing(const std::string& resourcePath);
  std::set<std::string> loggedMissing_;
  static inline std::shared_ptr<AudioDevice> device_ = std::make_shared<NullAudioDevice>();
  static inline SoundSwitches switches_;
  static inline bool musicInMemory_ = true, effectsInMemory_ = true;  // the empty switches
};

}  // namespace ruvo
