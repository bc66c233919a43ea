// The player's music and effects switches as the sound manager sees them. The sound layer sits below the
// stored preferences, so whoever creates the SoundManager hands it the switches the player set
// (PlayerPreference::soundSwitches()); a switch left empty is kept in memory and starts on.
#pragma once

#include <functional>

namespace ruvo {

struct SoundSwitches {
  std::function<bool()> musicEnabled, effectsEnabled;
  std::function<void(bool)> setMusicEnabled, setEffectsEnabled;
};

}  // namespace ruvo
