// Ruvo's sounds, synthesised: the 17 effects the game names (AudioClips, loaded from "FX/<name>")
// and the background music loop. `ruvo-art sounds` writes them as WAV files into assets/sound; the
// game plays those files, so nothing is synthesised at run time.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/art/wav.h"

namespace ruvo::art {

// Effect names in AudioClips order (value 0 = "ButtonTap" ... 16 = "WrongTap").
const std::array<std::string_view, 17>& EffectNames();

// Resource names (relative to assets/sound, without ".wav").
inline constexpr std::string_view kEffectResourceFormat = "FX/{0}";
inline constexpr std::string_view kMusicResource = "Music/TableLoop";

// The effect of that name, mono 16-bit 44.1 kHz; nothing for a name that is not an effect.
std::optional<Pcm> SynthesizeEffect(std::string_view name);

// An 8-bar loop (about 19 s at 100 beats a minute) whose end runs seamlessly into its start: notes
// still sounding at the end are folded back onto the beginning.
Pcm SynthesizeMusicLoop();

// Writes <dir>/FX/<name>.wav for every effect and <dir>/Music/TableLoop.wav; prints what it wrote.
// Returns 0 on success, 1 when a file cannot be written.
int WriteAllSounds(const std::filesystem::path& dir);

}  // namespace ruvo::art
