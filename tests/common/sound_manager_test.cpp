/*
 * Plays clips through SoundManager inside a test engine and checks what reaches the audio device.
 * The fixture installs a NullAudioDevice that records loads, plays and mutes, so the tests compare
 * those records instead of listening. The sound switches, preferences and device are set through
 * static calls, so they must be in place before the component is added and frames run. Delayed and
 * repeated sounds come out only as the harness moves time forward.
 */
#include "common/sound_manager.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "backend/player_preference.h"
#include "platform/engine/harness.h"

namespace ruvo {
namespace {

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_.GetEngine().MakeCurrent();
    PlayerPreference::bind(&harness_.GetEngine().Prefs());
    SoundManager::setSwitches(PlayerPreference::soundSwitches());
    PlayerPreference::setIsSFXEnabled(true);
    PlayerPreference::setIsMusicEnabled(true);
    // The test shares ownership of the device, so it can read the records and change the missing
    // list after the manager has been given it.
    device_ = std::make_shared<NullAudioDevice>();
    SoundManager::setDevice(device_);
    sound_ = harness_.GetEngine().CreateObject("SoundManager")->AddComponent<SoundManager>();
    harness_.Frames(1);
  }
  void TearDown() override {
    // Both settings are static and outlast the fixture. The bound pointer leads into harness_,
    // which is destroyed after TearDown, so it is cleared here.
    SoundManager::setSwitches({});
    PlayerPreference::bind(nullptr);
  }
  int plays(const std::string& clip) {
    int n = 0;
    for (const auto& p : device_->played)
      n += p.clip == clip;
    return n;
  }
  engine::Harness harness_;
  std::shared_ptr<NullAudioDevice> device_;
  SoundManager* sound_ = nullptr;
};

TEST_F(SoundManagerTest, StartsTheMusicAndLoadsEachClipOnce) {
  EXPECT_TRUE(device_->IsPlaying(AudioDevice::Source::Music));
  sound_->PlayOneShot(AudioClips::CardDeal);
  sound_->PlayOneShot(AudioClips::CardDeal, 0.5f);
  EXPECT_EQ(plays("FX/CardDeal"), 2);
  int loads = 0;
  for (const auto& l : device_->loads)
    loads += l == "FX/CardDeal";
  EXPECT_EQ(loads, 1);
  // Marked missing only now, before Hit is first requested. Two plays must still give one entry in
  // loads, so a failed lookup is remembered too.
  device_->missing.push_back("FX/Hit");
  sound_->PlayOneShot(AudioClips::Hit);
  sound_->PlayOneShot(AudioClips::Hit);
  loads = 0;
  for (const auto& l : device_->loads)
    loads += l == "FX/Hit";
  EXPECT_EQ(loads, 1);  // a missing clip is looked for once
}

TEST_F(SoundManagerTest, AMissingClipIsLoggedOnce) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  spdlog::default_logger()->sinks().push_back(sink);
  // Reads the sink when called, so it still works after the sink has left the logger. The sink
  // keeps the last 64 lines.
  const auto said = [&](const std::string& what) {
    int n = 0;
    for (const auto& line : sink->last_formatted())
      n += line.find(what) != std::string::npos;
    return n;
  };
  device_->missing = {"FX/Hit", "Music/Gone"};
  sound_->PlayOneShot(AudioClips::Hit);
  sound_->PlayOneShot(AudioClips::Hit);
  sound_->backgroundMusicClip = "Music/Gone";
  sound_->PlayBGMusic();
  sound_->PlayBGMusic();
  // Removes the last sink, which is the one pushed above as long as nothing else adds one in
  // between. The default logger is shared by the whole process.
  spdlog::default_logger()->sinks().pop_back();
  EXPECT_EQ(said("FX/Hit"), 1);
  EXPECT_EQ(said("Music/Gone"), 1);
  EXPECT_EQ(said("FX/CardDeal"), 0) << "a clip that exists is not mentioned";
}

TEST_F(SoundManagerTest, RepeatedOneShotsAreAFifthOfASecondApart) {
  std::vector<double> at;
  sound_->PlayOneShot(AudioClips::CoinTick, 3, 1.0f);
  for (int f = 0; f < 40; ++f) {
    const size_t before = device_->played.size();
    // Pass 0 runs no frame, so 39 frames run in all. At 60 frames a second that is 0.65 s, enough
    // for the last repeat at 0.4 s.
    if (f > 0) harness_.Frames(1);
    for (size_t i = before; i < device_->played.size(); ++i)
      at.push_back(harness_.GetEngine().Time().time);
    // The first play happens inside PlayOneShot, before the loop could see it, so its time is
    // recorded here.
    if (f == 0) at.assign(device_->played.size(), harness_.GetEngine().Time().time);
  }
  ASSERT_EQ(at.size(), 3u);
  // A repeat can start only on a frame, so it may be up to one frame late; the tiny extra allows
  // for rounding.
  EXPECT_NEAR(at[1] - at[0], 0.2, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(at[2] - at[0], 0.4, 1.0 / 60 + 1e-6);
}

TEST_F(SoundManagerTest, EffectsOffSilencesEvenPendingRepeats) {
  sound_->PlayOneShot(AudioClips::CoinTick, 3, 1.0f);
  sound_->PlayDelayedOneShot(AudioClips::Slide, 0.3);
  sound_->ToggleFX(false);
  harness_.Advance(1);
  // The one play came at the call itself. The repeats due at 0.2 s and 0.4 s and the slide due at
  // 0.3 s all fall within the second that was advanced.
  EXPECT_EQ(plays("FX/CoinTick"), 1);
  EXPECT_EQ(plays("FX/Slide"), 0);
  EXPECT_TRUE(device_->muted(AudioDevice::Source::Effects));
  EXPECT_FALSE(PlayerPreference::isSFXEnabled());
}

TEST_F(SoundManagerTest, MusicToggleRaisesAndDoesNotRestartPlayingMusic) {
  std::vector<bool> muted;
  auto sub = SoundManager::onMusicToggleEvent.Subscribe([&](bool m) { muted.push_back(m); });
  const int starts = device_->playStarts(AudioDevice::Source::Music);
  sound_->ToggleMusic(true);
  EXPECT_EQ(device_->playStarts(AudioDevice::Source::Music), starts);
  sound_->ToggleMusic();
  EXPECT_TRUE(device_->muted(AudioDevice::Source::Music));
  EXPECT_FALSE(PlayerPreference::isMusicEnabled());
  // The event carries the muted state, the opposite of the enabled state: ToggleMusic(true) raises
  // false, and the call without an argument then flips the music off and raises true.
  EXPECT_EQ(muted, (std::vector<bool>{false, true}));
}

TEST_F(SoundManagerTest, ASecondManagerDestroysItself) {
  auto* second = harness_.GetEngine().CreateObject("Another")->AddComponent<SoundManager>();
  EXPECT_TRUE(second->IsDuplicate());
  EXPECT_EQ(SoundManager::instance(), sound_);
}

}  // namespace
}  // namespace ruvo
