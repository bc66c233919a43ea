// The background music as a player hears it: the client's real audio device on SDL's "disk" driver,
// which writes the mixed output to a file in real time. With effects switched off, every sample that
// is not silence is music: it plays on the title, goes on at the table and follows the music switch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/app_setup.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "common/sound_manager.h"
#include "frontend/mac_title_scene.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/engine/harness.h"
#include "platform/sdl/mixer_audio.h"
#include "support/layout_sweep.h"
#include "table/game_scene_builder.h"
#include "table/view/game_scene_ui_controller.h"
#include "ui/ui_hooks.h"

namespace ruvo::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = fs::temp_directory_path() / ("ruvo_music_" + std::to_string(::getpid()) + ".raw");
    fs::remove(out_);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
    Game::tweeningUI = false;
    UIGame::activeScreen = {};
    UIGame::activeWindow = {};
    canvas::Screen::SetSize(1280, 720);
    engine = &harness.GetEngine();
    engine->MakeCurrent();
    PlayerPreference::bind(&engine->Prefs());
    events = std::make_unique<canvas::EventSystem>(*engine);
    app::AppOptions options;
    options.skin = 10;
    options.language = "en";
    app::LoadAssets(options);
    PlayerProfile::resetForTests();
    PlayerPreference::setIsMusicEnabled(true);
    PlayerPreference::setIsSFXEnabled(false);  // whatever sounds is music
    audio = std::make_shared<sdl::MixerAudio>();
    ASSERT_TRUE(audio->Ok()) << "SDL's disk audio driver opens";
    app::CreateServices(*engine, audio);
    app::RegisterScenes(*engine);
  }
  void TearDown() override {
    SoundManager::setDevice(std::make_shared<NullAudioDevice>());
    audio.reset();
    PlayerPreference::bind(nullptr);
    fs::remove(out_);
  }

  // Bytes the driver has written so far.
  std::uintmax_t Written() const {
    std::error_code ec;
    const auto n = fs::file_size(out_, ec);
    return ec ? 0 : n;
  }
  // Waits (in real time, the driver's pace) until `bytes` more than `from` are written, then says how
  // many 16-bit samples of that stretch are not silent.
  int LoudSamples(std::uintmax_t from, std::uintmax_t bytes) const {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Written() < from + bytes && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out_, std::ios::binary);
    in.seekg(std::streamoff(from));
    std::vector<int16_t> samples(bytes / 2);
    in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
    samples.resize(size_t(in.gcount() / 2));
    EXPECT_EQ(samples.size() * 2, bytes) << "the driver wrote too little in 10 s";
    int loud = 0;
    for (int16_t s : samples)
      loud += s != 0 ? 1 : 0;
    return loud;
  }
  // A stretch written from now on, past what the mixer had already queued when the state changed.
  std::uintmax_t Later() const {
    const auto now = Written();
    constexpr std::uintmax_t kQueued = 4 * 1024 * 4;  // four buffers of 1024 stereo 16-bit frames
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Written() < now + kQueued && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return now + kQueued;
  }
  tableview::GameSceneUIController* Hud() {
    for (auto* scene : engine->Scenes().LoadedScenes())
      for (const auto& root : scene->Roots())
        for (auto* c : root->GetComponentsInChildren<tableview::GameSceneUIController>())
          return c;
    return nullptr;
  }

  static constexpr std::uintmax_t kStretch = 44100;  // a quarter second of stereo 16-bit output
  static constexpr int kAudible = 1000;              // samples of it that are not silence
  engine::Harness harness;
  engine::Engine* engine = nullptr;
  std::unique_ptr<canvas::EventSystem> events;
  std::shared_ptr<sdl::MixerAudio> audio;
  fs::path out_;
};

TEST_F(Music, PlaysOnTheTitleAndAtTheTableAndFollowsItsSwitch) {
  engine->Scenes().LoadScene(Game::MACTITLESCENE);
  harness.Advance(1.0);
  EXPECT_GT(LoudSamples(Later(), kStretch), kAudible) << "music on the title";

  auto* controller = FindObject(*engine, "TitleCanvas/TitleController");
  auto* title = controller ? controller->GetComponent<MacTitleScene>() : nullptr;
  ASSERT_NE(title, nullptr);
  title->onPlayOfflineGame();
  harness.Advance(0.8);
  title->onLoadGameScene();
  harness.Advance(3.0);
  auto* hud = Hud();
  ASSERT_NE(hud, nullptr) << "the table is up";
  EXPECT_GT(LoudSamples(Later(), kStretch), kAudible) << "music at the table";

  hud->ToggleMusic();
  harness.Advance(0.2);
  EXPECT_EQ(LoudSamples(Later(), kStretch), 0) << "the switch silences it";
  hud->ToggleMusic();
  harness.Advance(0.2);
  EXPECT_GT(LoudSamples(Later(), kStretch), kAudible) << "and brings it back";
}

}  // namespace
}  // namespace ruvo::testing
