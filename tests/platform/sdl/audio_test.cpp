// The SDL_mixer device on SDL's dummy audio driver: clips by resource path from the sound folder,
// generated stand-ins only where no file exists, each path loaded once, unknown paths refused.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "platform/sdl/mixer_audio.h"

namespace ruvo::sdl {
namespace {

TEST(MixerAudio, LoadsClipsByResourcePathAndPlaysThem) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  MixerAudio audio;
  ASSERT_TRUE(audio.Ok()) << "the dummy audio driver opens";
  audio.SetAudioRoot(std::filesystem::path(RUVO_ASSET_DIR) / "sound");
  audio::Pcm beep;
  beep.samples.assign(4410, 1000);
  ASSERT_TRUE(audio.RegisterClip("FX/ButtonTap", beep));
  ASSERT_TRUE(audio.RegisterClip("FX/Generated", beep));
  EXPECT_FALSE(audio.RegisterClip("FX/Empty", audio::Pcm{}));

  const auto tap = audio.LoadClip("FX/ButtonTap");
  EXPECT_GE(tap, 0);
  EXPECT_EQ(audio.LoadClip("FX/ButtonTap"), tap) << "loaded once";
  EXPECT_GE(audio.LoadClip("FX/Generated"), 0);
  EXPECT_EQ(audio.LoadClip("FX/NoSuchClip"), -1);
  EXPECT_EQ(audio.LoadClip("../../etc/passwd"), -1) << "paths stay inside the sound folder";

  audio.PlayOneShot(tap, 1);
  const auto music = audio.LoadClip("FX/Generated");
  audio.Play(audio::AudioDevice::Source::Music, music);
  EXPECT_TRUE(audio.IsPlaying(audio::AudioDevice::Source::Music));
  audio.Pause(audio::AudioDevice::Source::Music);
  EXPECT_FALSE(audio.IsPlaying(audio::AudioDevice::Source::Music));
  audio.Resume(audio::AudioDevice::Source::Music);
  EXPECT_TRUE(audio.IsPlaying(audio::AudioDevice::Source::Music));
  audio.Stop(audio::AudioDevice::Source::Music);
  EXPECT_FALSE(audio.IsPlaying(audio::AudioDevice::Source::Music));
  audio.PlayOneShot(-1, 1);  // no clip: nothing, no crash
}

}  // namespace
}  // namespace ruvo::sdl
