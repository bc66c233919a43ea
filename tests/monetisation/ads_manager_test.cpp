// The advertising manager on a headless engine with our house ads from a real server on 127.0.0.1: the
// start-of-run interstitial follows the launch count and the configured frequency, leaving a table on a
// phone skin shows an interstitial, the desktop skin shows none, and a rewarded video is paid by the
// server once.
#include "monetisation/ads_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "platform/ads/house_ad_network.h"
#include "platform/backendsvc/backend_client.h"
#include "platform/canvas/button.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/image.h"
#include "platform/canvas/screen.h"
#include "platform/engine/harness.h"
#include "services/embedded/platform_services.h"
#include "support/layout_sweep.h"
#include "support/offline_table.h"
#include "table/view/game_scene_ui_controller.h"
#include "ui/dialog_box.h"
#include "ui/ui_hooks.h"

namespace ruvo {
namespace {
namespace fs = std::filesystem;
using ads::HouseAdNetwork;
using nlohmann::json;

class AdsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ruvo-ads-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    authority_ = std::make_unique<services::TicketAuthority>(
        *services::TicketAuthority::FromSecret("ads-test-secret-0123456789abcdef"));
    // One second of the server's clock per view: the test waits it out in real time.
    platform_ = std::make_unique<embedded::PlatformServices>(
        dir_, json::parse(R"({"backend": {"ads": {"rewardedVideo": {"reward": 50, "min_seconds": 1}}}})"),
        *authority_);
    server_ = std::make_unique<services::Server>(services::ServerOptions{});
    platform_->Mount(*server_);
    std::string why;
    ASSERT_TRUE(server_->Start(&why)) << why;
    canvas::Screen::SetSize(1280, 720);
    engine_ = &harness_.GetEngine();
    events_ = std::make_unique<canvas::EventSystem>(*engine_);
    client_ = std::make_unique<backendsvc::BackendClient>(BaseUrl(), engine_->Dispatch());
    Game::showedInterstitialAdOnlaunch = false;
    Game::adNetworkPriority = Game::bannerNetworkPriority = -1;
    Game::showBanner = Game::showInterstial = true;
    Game::connectivityProbe = [this] { return online_; };
  }
  void TearDown() override {
    if (auto* manager = AdsManager::instance()) engine_->Destroy(&manager->GetGameObject());
    harness_.Frames(1);
    AdsManager::backend = nullptr;
    AdsManager::makePrimaryNetwork = nullptr;
    AdsManager::makeSecondaryNetwork = nullptr;
    AdsManager::interstitialLaunchFrequncy = nullptr;
    Game::connectivityProbe = nullptr;
    client_.reset();
    server_->Stop();
    platform_.reset();
    fs::remove_all(dir_);
  }
  // The preferences and profile of a first start, without a scene.
  void FreshDevice() {
    engine_->MakeCurrent();
    PlayerPreference::bind(&engine_->Prefs());
    PlayerProfile::resetForTests();
    PlayerPreference::firstLaunchSetup();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(server_->Port()); }

  // Frames on virtual time while the real network answers (at most ten seconds of real time).
  bool Pump(const std::function<bool()>& until) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      harness_.Frames(1);
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return until();
  }
  void LogIn(const std::string& customId) {
    bool done = false, ok = false;
    client_->LoginWithCustomId(customId, true, [&](const backendsvc::BackendResult& r) {
      ok = r.ok;
      done = true;
    });
    ASSERT_TRUE(Pump([&] { return done; }));
    ASSERT_TRUE(ok);
  }
  // The manager of skin `skin` with the house ads as its network, once they have loaded.
  void StartAds(int skin) {
    Game::skinIndex = skin;
    AdsManager::backend = [this] { return client_.get(); };
    AdsManager::makePrimaryNetwork = [this](engine::Engine& e) -> std::unique_ptr<ads::AdNetwork> {
      return std::make_unique<HouseAdNetwork>(e, [this] { return client_.get(); });
    };
    engine_->Scenes().PersistentScene().CreateObject("AdsManager")->AddComponent<AdsManager>();
    harness_.Frames(1);
    if (AdsManager::AdsAllowed()) {
      ASSERT_TRUE(Pump([] { return AdsManager::instance()->interstitialAdReady(); })) << "house ads loaded";
    }
  }
  // The coins the server holds for `customId`, read by a second device.
  int64_t ServerCoins(const std::string& customId) {
    engine::DispatchQueue queue;
    backendsvc::BackendClient other(BaseUrl(), queue);
    std::optional<int64_t> coins;
    other.LoginWithCustomId(customId, false, [&](const backendsvc::BackendResult& r) {
      coins = r.ok ? r.data["payload"]["currency"].value("CN", int64_t{-1}) : -1;
    });
    for (int i = 0; i < 500 && !coins; ++i) {
      queue.Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return coins.value_or(-2);
  }

  engine::GameObject* Object(const std::string& name,
                             const std::string& canvas = HouseAdNetwork::kCanvasName) {
    return testing::FindObject(*engine_, canvas + "/" + name);
  }
  bool ShownOn(const std::string& canvas, const std::string& name) {
    auto* o = Object(name, canvas);
    return o && o->ActiveInHierarchy();
  }
  bool AdShown() {
    auto* o = Object(HouseAdNetwork::kOverlayName);
    return o && o->ActiveInHierarchy();
  }
  bool CloseShown() {
    auto* o = Object(std::string(HouseAdNetwork::kOverlayName) + "/" + HouseAdNetwork::kCloseName);
    return o && o->ActiveInHierarchy();
  }
  bool BannerShown() {
    auto* o = Object(HouseAdNetwork::kBannerName);
    return o && o->ActiveInHierarchy();
  }
  // Taps the close button as a finger would.
  void TapClose() {
    auto* o = Object(std::string(HouseAdNetwork::kOverlayName) + "/" + HouseAdNetwork::kCloseName);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->ActiveInHierarchy());
    const engine::Rect r = o->GetTransform().WorldRect();
    const engine::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
    engine_->GetInput().PushPointer({engine::PointerEvent::Type::Move, p, 0, {}});
    engine_->GetInput().PushPointer({engine::PointerEvent::Type::Down, p, 0, {}});
    harness_.Frames(2);
    engine_->GetInput().PushPointer({engine::PointerEvent::Type::Up, p, 0, {}});
    harness_.Frames(2);
  }

  fs::path dir_;
  std::unique_ptr<services::TicketAuthority> authority_;
  std::unique_ptr<embedded::PlatformServices> platform_;
  std::unique_ptr<services::Server> server_;
  engine::Harness harness_;
  engine::Engine* engine_ = nullptr;
  std::unique_ptr<canvas::EventSystem> events_;
  std::unique_ptr<backendsvc::BackendClient> client_;
  bool online_ = true;
};

// Launch after launch, the main menu's start-of-run interstitial shows only when the stored switch is
// on, the device is online and the launch count (from the second launch on) is a multiple of the
// frequency; the banner follows either way, and one run shows the launch interstitial at most once.
TEST_F(AdsManagerTest, TheLaunchInterstitialFollowsTheLaunchCountAndFrequency) {
  FreshDevice();
  StartAds(0);
  struct Case {
    int launchCount;
    int frequency;
    bool switchOn;
    bool online;
    bool shown;
  };
  for (const Case& c :
       {Case{1, 1, true, true, false}, Case{2, 1, true, true, true}, Case{3, 2, true, true, false},
        Case{4, 2, true, true, true}, Case{9, 3, true, true, true}, Case{5, 0, true, true, false},
        Case{5, -1, true, true, true}, Case{4, 2, false, true, false}, Case{4, 2, true, false, false}}) {
    SCOPED_TRACE(::testing::Message()
                 << "launch " << c.launchCount << ", frequency " << c.frequency
                 << (c.switchOn ? "" : ", switched off") << (c.online ? "" : ", offline"));
    Game::showedInterstitialAdOnlaunch = false;  // a new run
    PlayerPreference::setLaunchCount(c.launchCount);
    PlayerPreference::setShowInterstitialOnLaunch(c.switchOn);
    AdsManager::interstitialLaunchFrequncy = [f = c.frequency] { return f; };
    online_ = c.online;
    ZelkUiFramework::UIHooks::MainMenuStarted();
    harness_.Advance(2.9);
    EXPECT_FALSE(AdShown()) << "not before three seconds";
    harness_.Advance(0.2);
    EXPECT_EQ(AdShown(), c.shown);
    EXPECT_TRUE(BannerShown());
    EXPECT_TRUE(Game::showedInterstitialAdOnlaunch);
    if (!AdShown()) continue;
    EXPECT_FALSE(CloseShown()) << "the creative runs before it can be closed";
    auto* picture =
        Object(std::string(HouseAdNetwork::kOverlayName) + "/Creative")->GetComponent<canvas::Image>();
    ASSERT_TRUE(picture->sprite) << "the creative's picture draws";
    EXPECT_GT(picture->sprite->width, 0);
    harness_.Advance(6.5);
    TapClose();
    EXPECT_FALSE(AdShown());
    // The menu started again in the same run: no second launch interstitial.
    ZelkUiFramework::UIHooks::MainMenuStarted();
    harness_.Advance(3.5);
    EXPECT_FALSE(AdShown());
  }
}

// Two networks of house ads, told apart by their canvases: the remote priorities decide which one shows.
TEST_F(AdsManagerTest, TheConfiguredPrioritiesChooseTheNetwork) {
  FreshDevice();
  Game::skinIndex = 0;
  AdsManager::makePrimaryNetwork = [this](engine::Engine& e) -> std::unique_ptr<ads::AdNetwork> {
    return std::make_unique<HouseAdNetwork>(
        e, [this] { return client_.get(); }, "PrimaryAds");
  };
  AdsManager::makeSecondaryNetwork = [this](engine::Engine& e) -> std::unique_ptr<ads::AdNetwork> {
    return std::make_unique<HouseAdNetwork>(
        e, [this] { return client_.get(); }, "SecondaryAds");
  };
  engine_->Scenes().PersistentScene().CreateObject("AdsManager")->AddComponent<AdsManager>();
  AdsManager& ads = *AdsManager::instance();
  ads.requestBannerAds();
  // Both loaded: each network shows its banner when it comes first.
  ASSERT_TRUE(Pump([&] {
    Game::bannerNetworkPriority = 1;
    ads.ShowBanner();
    const bool primary = ShownOn("PrimaryAds", HouseAdNetwork::kBannerName);
    Game::bannerNetworkPriority = -1;
    ads.ShowBanner();
    return primary && ShownOn("SecondaryAds", HouseAdNetwork::kBannerName);
  }));
  ads.HideBanner();
  auto closeOn = [&](const std::string& canvas) {
    harness_.Advance(7);
    auto* close =
        Object(std::string(HouseAdNetwork::kOverlayName) + "/" + HouseAdNetwork::kCloseName, canvas);
    ASSERT_NE(close, nullptr);
    close->GetComponent<canvas::Button>()->onClick.Raise();
    harness_.Frames(1);
  };

  struct Case {
    int priority;
    bool forceSecondary;
    const char* expected;
  };
  for (const Case& c : {Case{-1, false, "PrimaryAds"}, Case{0, false, "SecondaryAds"},
                        Case{1, false, "PrimaryAds"}, Case{-1, true, "SecondaryAds"}}) {
    SCOPED_TRACE(::testing::Message() << "priority " << c.priority << (c.forceSecondary ? ", forced" : ""));
    Game::adNetworkPriority = c.priority;
    ads.ShowInterstitial(c.forceSecondary);
    harness_.Frames(1);
    const std::string other = std::string(c.expected) == "PrimaryAds" ? "SecondaryAds" : "PrimaryAds";
    EXPECT_TRUE(ShownOn(c.expected, HouseAdNetwork::kOverlayName));
    EXPECT_FALSE(ShownOn(other, HouseAdNetwork::kOverlayName));
    closeOn(c.expected);
  }
  Game::showInterstial = false;  // the remote switch
  ads.ShowInterstitial(false);
  harness_.Frames(1);
  EXPECT_FALSE(ShownOn("PrimaryAds", HouseAdNetwork::kOverlayName));
  Game::showInterstial = true;

  // Banners: priority 1 asks the primary network first, any other value the secondary one.
  for (const auto& [priority, expected] : {std::pair{1, "PrimaryAds"}, std::pair{-1, "SecondaryAds"}}) {
    SCOPED_TRACE(priority);
    Game::bannerNetworkPriority = priority;
    ads.ShowBanner();
    EXPECT_TRUE(ShownOn(expected, HouseAdNetwork::kBannerName));
    EXPECT_FALSE(ShownOn(std::string(expected) == "PrimaryAds" ? "SecondaryAds" : "PrimaryAds",
                         HouseAdNetwork::kBannerName));
    EXPECT_TRUE(ads.showingBannerAd());
  }
  ads.HideBanner();
  EXPECT_FALSE(ShownOn("SecondaryAds", HouseAdNetwork::kBannerName));
  EXPECT_FALSE(ads.showingBannerAd());
}

// Quitting a table is the break between games: on a phone skin an interstitial covers the way back to
// the menu; on the desktop skin the manager shows nothing at all.
TEST_F(AdsManagerTest, LeavingATableShowsAHouseAdOnAPhoneSkinOnly) {
  for (int skin : {0, 10}) {
    SCOPED_TRACE(skin);
    testing::OfflineTableOptions table;
    table.skin = skin;
    testing::OpenOfflineTable(*engine_, table);
    harness_.Advance(1);
    StartAds(skin);
    EXPECT_EQ(AdsManager::instance()->interstitialAdReady(), skin == 0);
    tableview::GameSceneUIController* hud = nullptr;
    for (auto* scene : engine_->Scenes().LoadedScenes())
      for (const auto& root : scene->Roots())
        for (auto* c : root->GetComponentsInChildren<tableview::GameSceneUIController>())
          hud = c;
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(ZelkUiFramework::UIHooks::InterstitialReady(), skin == 0);
    EXPECT_FALSE(DialogBox::showingDialog());
    hud->QuitGame();
    harness_.Advance(1.0);
    EXPECT_TRUE(DialogBox::showingDialog()) << "the quit question";
    ASSERT_NE(DialogBox::mInst, nullptr);
    DialogBox::mInst->mBox.Get()->OnYesButton();
    harness_.Advance(1.0);  // the answer comes as the dialog has gone
    EXPECT_EQ(AdShown(), skin == 0);
    ZelkUiFramework::UIHooks::ShowBanner();
    EXPECT_EQ(BannerShown(), skin == 0);
    if (skin == 0) {
      harness_.Advance(6);
      TapClose();
      EXPECT_FALSE(AdShown());
    }
    engine_->Destroy(&AdsManager::instance()->GetGameObject());
    harness_.Frames(2);
  }
}

// A rewarded video pays only through the server: the view starts there, the clip cannot be closed before
// it has run, and closing it pays the server's reward once, into the server's balance and the run's.
TEST_F(AdsManagerTest, ARewardedVideoIsPaidOnceByTheServer) {
  FreshDevice();
  StartAds(0);
  std::vector<std::pair<bool, int>> answers;
  auto record = [&](bool completed, int amount) { answers.emplace_back(completed, amount); };

  // Not logged in: no view can start, so the video is refused at once and nothing shows.
  AdsManager::instance()->ShowRewardVideo(record);
  ASSERT_EQ(answers, (std::vector<std::pair<bool, int>>{{false, 0}}));
  EXPECT_FALSE(AdShown());
  answers.clear();

  LogIn("ads-reward-viewer");
  PlayerProfile::InitCurrency(1000);
  ASSERT_TRUE(AdsManager::instance()->rewardVideoReady());
  AdsManager::instance()->ShowRewardVideo(record);
  ASSERT_TRUE(Pump([&] { return AdShown(); }));
  const auto started = std::chrono::steady_clock::now();
  AdsManager::instance()->ShowRewardVideo(record);  // one video at a time
  ASSERT_EQ(answers, (std::vector<std::pair<bool, int>>{{false, 0}}));
  answers.clear();
  harness_.Advance(5.5);
  EXPECT_FALSE(CloseShown()) << "the clip runs six seconds";
  harness_.Advance(1);
  ASSERT_TRUE(CloseShown());
  // The server's own second must have passed for it to pay.
  std::this_thread::sleep_until(started + std::chrono::milliseconds(1200));
  TapClose();
  EXPECT_FALSE(AdShown());
  ASSERT_TRUE(Pump([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, (std::vector<std::pair<bool, int>>{{true, 50}}));
  EXPECT_EQ(PlayerProfile::totalCoins(), 1050);
  ASSERT_TRUE(client_->WaitForAnswers(std::chrono::seconds(5)));
  harness_.Advance(3);
  EXPECT_EQ(answers.size(), 1u) << "answered once";
  EXPECT_EQ(ServerCoins("ads-reward-viewer"), 1050);
}

// The catalogue comes from outside: entries without an id or pictures are left out, the rest read
// leniently with their times bounded.
TEST(HouseAdCatalogue, KeepsOnlyWellFormedCreatives) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> ids;
  };
  for (const Case& c : {
           Case{"not an object", "[1, 2]", {}},
           Case{"no list", R"({"creatives": 3})", {}},
           Case{"no id", R"({"creatives": [{"frames": ["a.svg"]}]})", {}},
           Case{"no pictures", R"({"creatives": [{"id": "x", "frames": []}]})", {}},
           Case{"pictures of the wrong type", R"({"creatives": [{"id": "x", "frames": [1, ""]}]})", {}},
           Case{"one good among bad",
                R"({"creatives": [7, {"id": "x", "frames": ["a.svg"]}, {"id": ""}]})",
                {"x"}},
       }) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> ids;
    for (const auto& creative : ads::ParseHouseAdCatalogue(json::parse(c.text)))
      ids.push_back(creative.id);
    EXPECT_EQ(ids, c.ids);
  }
  const auto clip = ads::ParseHouseAdCatalogue(json::parse(
      R"({"creatives": [{"id": "c", "kind": "clip", "frames": ["a.svg", "b.svg"], "frameSeconds": 900, "line": 5}]})"));
  ASSERT_EQ(clip.size(), 1u);
  EXPECT_TRUE(clip[0].clip);
  EXPECT_EQ(clip[0].frameSeconds, 30);  // a creative cannot hold the screen for a quarter of an hour
  EXPECT_EQ(clip[0].RunSeconds(), 60);
  EXPECT_EQ(clip[0].line, "");
}

}  // namespace
}  // namespace ruvo
