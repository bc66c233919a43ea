// The main menu's free-reward wheel against the real ruvo-server program on 127.0.0.1: the window shows the
// server's wait, a spin turns the wheel onto the sector the server drew and the header counts the coins the
// server took and paid; a new start of the menu shows the same wait, which the server keeps.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "app/ads_setup.h"
#include "backend/player_profile.h"
#include "frontend/fortune_wheel_manager.h"
#include "monetisation/ads_manager.h"
#include "platform/ads/house_ad_network.h"
#include "platform/wire/fortune_wheel.h"
#include "tests/frontend/intro_backend_fixture.h"

namespace ruvo::testing {
namespace {

using ::testing::MatchesRegex;
using ZelkUiFramework::LKeys;

const std::string kWheelWindow = std::string(kIntroSafeArea) + "/DailyRewardWindow";

class IntroWheelE2E : public IntroBackendE2E {
 protected:
  FortuneWheelManager& OpenWheel() {
    Click(kMainMenu + "/Corner/FreeRewardButton");
    EXPECT_TRUE(Shown(kWheelWindow)) << lastTitle << " | " << lastBody;
    FortuneWheelManager* wheel = Menu()->_freeRewardManager.Get();
    EXPECT_NE(wheel, nullptr);
    EXPECT_TRUE(Pump([&] { return wheel && wheel->loaded(); }));
    // The answer may come while the window still slides in: a tap then would miss the moving button.
    EXPECT_TRUE(Pump([] { return !Game::tweeningUI; }));
    harness.Advance(1.0);
    return *wheel;
  }
  static std::string Text(const engine::Handle<canvas::Text>& label) {
    return label ? label->GetText() : std::string("<none>");
  }
  // The balance the server keeps.
  int64_t ServerCoins() {
    auto* manager = BackendManager::instance();
    int64_t balance = -1;
    bool answered = false;
    manager->CallBackend("currency/add", {{"currency", "CN"}, {"amount", 0}},
                         [&](const backendsvc::BackendResult& r) {
                           if (r.ok) balance = r.data.value("balance", int64_t{-1});
                           answered = true;
                         });
    EXPECT_TRUE(Pump([&] { return answered; }));
    return balance;
  }
};

TEST_F(IntroWheelE2E, APaidSpinPaysTheServersSectorAndTheWaitSurvivesANewStart) {
  RegisterOnServer("Wheeler", 1);
  auto& wheel = OpenWheel();
  const auto sectors = wire::WheelSectors();
  for (size_t i = 0; i < sectors.size(); ++i)
    EXPECT_EQ(Text(wheel.sectorLabels[i]), std::to_string(sectors[i].value)) << i;
  // The first look starts the server's six-hour wait: no free spin, the paid one at the server's price.
  EXPECT_THAT(Text(wheel.NextFreeTurnTimerText), MatchesRegex("06:00:00|05:59:[0-5][0-9]"));
  EXPECT_FALSE(Shown(kWheelWindow + "/FreeTurnButton"));
  ASSERT_TRUE(Shown(kWheelWindow + "/PaidTurnButton"));
  EXPECT_EQ(Text(wheel.paidTurnText), std::to_string(wire::kWheelSpinPrice));
  const int64_t nextFree = wheel.nextFreeSpinServerMs();
  ASSERT_GT(nextFree, 0);

  Click(kWheelWindow + "/PaidTurnButton");
  ASSERT_TRUE(Pump([&] { return wheel.lastSector() >= 0; })) << lastTitle << " | " << lastBody;
  const int sector = wheel.lastSector();
  ASSERT_LT(sector, int(sectors.size()));
  EXPECT_TRUE(wheel.isTurning());
  harness.Advance(FortuneWheelManager::kSpinSeconds + 0.1);
  EXPECT_FALSE(wheel.isTurning());
  // Five turns and onto the sector: shown at its angle after the spin.
  EXPECT_FLOAT_EQ(wheel.angle(), float((360 / int(sectors.size())) * (sector + 1) % 360));
  harness.Advance(IntroScreenUIController::kCoinsCountTime + 0.5);  // the header's count
  const int expected = 1000 - wire::kWheelSpinPrice + sectors[size_t(sector)].value;
  EXPECT_EQ(PlayerProfile::totalCoins(), expected);
  EXPECT_EQ(Text(Menu()->mainMenuCoinsLabel), std::to_string(expected));
  EXPECT_EQ(ServerCoins(), expected);
  EXPECT_EQ(wheel.nextFreeSpinServerMs(), nextFree) << "a paid spin leaves the wait alone";

  // The menu starts again: the wait comes from the server, unchanged.
  engine->Scenes().LoadScene(Game::INTROSCENENAME);
  ASSERT_TRUE(Pump([&] { return OnMainMenu(); })) << lastTitle << " | " << lastBody;
  harness.Advance(1.0);
  auto& again = OpenWheel();
  EXPECT_EQ(again.nextFreeSpinServerMs(), nextFree);
  EXPECT_THAT(Text(again.NextFreeTurnTimerText), MatchesRegex("0[56]:[0-5][0-9]:[0-5][0-9]"));
  EXPECT_NE(Text(again.NextFreeTurnTimerText), Game::GetLocTxt(LKeys::READY));
}

// A window closed while its wheel turns stops the wheel on the sector and shows the prize at once.
TEST_F(IntroWheelE2E, AWindowClosedDuringASpinShowsItsPrizeAtOnce) {
  RegisterOnServer("Closer", 1);
  auto& wheel = OpenWheel();
  Click(kWheelWindow + "/PaidTurnButton");
  ASSERT_TRUE(Pump([&] { return wheel.lastSector() >= 0; })) << lastTitle << " | " << lastBody;
  ASSERT_TRUE(wheel.isTurning());
  Click(kWheelWindow + "/CloseButton");
  harness.Advance(IntroScreenUIController::kCoinsCountTime + 0.5);
  EXPECT_FALSE(Shown(kWheelWindow));
  EXPECT_FALSE(wheel.isTurning());
  const auto sectors = wire::WheelSectors();
  EXPECT_FLOAT_EQ(wheel.angle(), float((360 / int(sectors.size())) * (wheel.lastSector() + 1) % 360));
  const int expected = 1000 - wire::kWheelSpinPrice + sectors[size_t(wheel.lastSector())].value;
  EXPECT_EQ(Text(Menu()->mainMenuCoinsLabel), std::to_string(expected));
  EXPECT_EQ(ServerCoins(), expected);
}

class IntroPoorWheelE2E : public IntroWheelE2E {
 protected:
  IntroPoorWheelE2E() { serverConfig = R"({"backend": {"starting_coins": 100}})"; }
};

TEST_F(IntroPoorWheelE2E, APaidSpinAboveTheCoinsShowsTheAlertAndDoesNotTurn) {
  RegisterOnServer("Pauper", 0);
  ASSERT_EQ(PlayerProfile::totalCoins(), 100);
  auto& wheel = OpenWheel();
  const int before = dialogs;
  Click(kWheelWindow + "/PaidTurnButton");
  EXPECT_EQ(dialogs, before + 1);
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::NOTENOUGHCOINS));
  EXPECT_FALSE(wheel.isTurning());
  EXPECT_EQ(wheel.lastSector(), -1);
  EXPECT_EQ(ServerCoins(), 100);
}

class IntroShortWaitWheelE2E : public IntroWheelE2E {
 protected:
  IntroShortWaitWheelE2E() { serverConfig = R"({"backend": {"wheel_free_spin_wait_ms": 3000}})"; }
};

// Once the server's wait is over the free button comes, and its spin pays the server's sector at no price
// and starts the wait again on the server.
TEST_F(IntroShortWaitWheelE2E, TheFreeSpinComesWithTheServersWaitAndPaysItsSector) {
  RegisterOnServer("Lucky", 3);
  auto& wheel = OpenWheel();
  EXPECT_THAT(Text(wheel.NextFreeTurnTimerText), MatchesRegex("00:00:0[1-3]"));
  EXPECT_FALSE(Shown(kWheelWindow + "/FreeTurnButton"));
  const int64_t firstDue = wheel.nextFreeSpinServerMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));  // the server's own clock passes the wait
  harness.Advance(3.1);
  EXPECT_EQ(Text(wheel.NextFreeTurnTimerText), Game::GetLocTxt(LKeys::READY));
  ASSERT_TRUE(Shown(kWheelWindow + "/FreeTurnButton"));
  EXPECT_FALSE(Shown(kWheelWindow + "/PaidTurnButton"));

  Click(kWheelWindow + "/FreeTurnButton");
  ASSERT_TRUE(Pump([&] { return wheel.lastSector() >= 0; })) << lastTitle << " | " << lastBody;
  const int prize = wire::WheelSectors()[size_t(wheel.lastSector())].value;
  EXPECT_GE(wheel.nextFreeSpinServerMs(), firstDue + 3000) << "the wait starts again from the spin";
  harness.Advance(FortuneWheelManager::kSpinSeconds + IntroScreenUIController::kCoinsCountTime + 0.6);
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000 + prize);
  EXPECT_EQ(Text(Menu()->mainMenuCoinsLabel), std::to_string(1000 + prize));
  EXPECT_EQ(ServerCoins(), 1000 + prize);
}

class IntroMinuteWaitWheelE2E : public IntroWheelE2E {
 protected:
  IntroMinuteWaitWheelE2E() { serverConfig = R"({"backend": {"wheel_free_spin_wait_ms": 60000}})"; }
};

// A device whose clock runs ahead of the server's offers the free spin early; the server refuses it, the
// wheel does not turn, nothing is paid, and the countdown goes back to the server's wait.
TEST_F(IntroMinuteWaitWheelE2E, AFreeSpinTheServerSaysIsNotDuePaysNothingAndRestoresTheWait) {
  RegisterOnServer("Hasty", 2);
  auto& wheel = OpenWheel();
  const int64_t due = wheel.nextFreeSpinServerMs();
  harness.Advance(61);  // virtual time only: the server's minute is far from over
  ASSERT_TRUE(Shown(kWheelWindow + "/FreeTurnButton"));
  Click(kWheelWindow + "/FreeTurnButton");
  ASSERT_TRUE(Pump([&] { return wheel.loaded() && !wheel.freeSpinIsReady(); }));
  EXPECT_EQ(wheel.lastSector(), -1);
  EXPECT_FALSE(wheel.isTurning());
  EXPECT_EQ(wheel.nextFreeSpinServerMs(), due);
  EXPECT_THAT(Text(wheel.NextFreeTurnTimerText), MatchesRegex("00:00:[0-5][0-9]|00:01:00"));
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000);
  EXPECT_EQ(ServerCoins(), 1000);
}

// The phone skin's ads with the house network against the same server: a reward video for the wheel
// stands for the free spin. The wheel's views run one second on the server's clock unless a test says.
class IntroVideoWheelE2E : public IntroWheelE2E {
 protected:
  explicit IntroVideoWheelE2E(int wheelSeconds = 1, int startingCoins = 1000) {
    serverConfig =
        R"({"backend": {"starting_coins": )" + std::to_string(startingCoins) +
        R"(, "ads": {"rewardedVideo": {"reward": 50, "min_seconds": 1}, "wheelSpin": {"min_seconds": )" +
        std::to_string(wheelSeconds) + "}}}}";
  }
  void TearDown() override {
    AdsManager::makePrimaryNetwork = nullptr;
    AdsManager::backend = nullptr;
    AdsManager::interstitialLaunchFrequncy = nullptr;
    IntroWheelE2E::TearDown();
  }
  // The ads manager of the app, once the house network has its video.
  void InstallVideos() {
    app::InstallAds(*engine);
    ASSERT_NE(AdsManager::instance(), nullptr);
    ASSERT_TRUE(Pump([] { return ZelkUiFramework::UIHooks::RewardVideoReady(); }, 20));
  }
  static std::string Ad(const std::string& child = "") {
    return std::string(ads::HouseAdNetwork::kCanvasName) + "/" + ads::HouseAdNetwork::kOverlayName +
           (child.empty() ? "" : "/" + child);
  }
  // Watches the video through to its close button (the clip's and the placement's seconds on the device,
  // the server's second on its own clock) and closes it.
  void WatchVideo(std::chrono::steady_clock::time_point started, double deviceSeconds = 6.5) {
    ASSERT_TRUE(Pump([&] { return Shown(Ad()); })) << lastTitle << " | " << lastBody;
    harness.Advance(deviceSeconds);
    ASSERT_TRUE(Shown(Ad(ads::HouseAdNetwork::kCloseName)));
    std::this_thread::sleep_until(started + std::chrono::milliseconds(1200));
    Click(Ad(ads::HouseAdNetwork::kCloseName));
    EXPECT_FALSE(Shown(Ad()));
  }
};

// While a video is ready the paid button offers it (VIDEO, the video icon); a watched video spins the
// server's sector at no price, restarts the free spin's wait, and pays no coins of the ad's own.
TEST_F(IntroVideoWheelE2E, AWatchedVideoSpinsTheWheelAndRestartsTheWait) {
  RegisterOnServer("Watcher", 1);
  InstallVideos();
  auto& wheel = OpenWheel();
  const int64_t firstDue = wheel.nextFreeSpinServerMs();
  ASSERT_TRUE(Shown(kWheelWindow + "/PaidTurnButton"));
  EXPECT_TRUE(wheel.paidShowsVideo());
  EXPECT_EQ(Text(wheel.paidTurnText), Game::GetLocTxt(LKeys::VIDEO));
  EXPECT_TRUE(Shown(kWheelWindow + "/PaidTurnButton/Video"));
  EXPECT_FALSE(Shown(kWheelWindow + "/PaidTurnButton/Coin"));

  const auto tapped = std::chrono::steady_clock::now();
  Click(kWheelWindow + "/PaidTurnButton");
  EXPECT_EQ(wheel.lastSector(), -1) << "no spin before the video has run";
  WatchVideo(tapped);
  ASSERT_TRUE(Pump([&] { return wheel.lastSector() >= 0; })) << lastTitle << " | " << lastBody;
  const int prize = wire::WheelSectors()[size_t(wheel.lastSector())].value;
  EXPECT_GT(wheel.nextFreeSpinServerMs(), firstDue) << "the video's spin restarts the wait";
  harness.Advance(FortuneWheelManager::kSpinSeconds + IntroScreenUIController::kCoinsCountTime + 0.6);
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000 + prize);
  EXPECT_EQ(Text(Menu()->mainMenuCoinsLabel), std::to_string(1000 + prize));
  EXPECT_EQ(ServerCoins(), 1000 + prize);
  EXPECT_THAT(Text(wheel.NextFreeTurnTimerText), MatchesRegex("0[56]:[0-5][0-9]:[0-5][0-9]"));
  EXPECT_FALSE(Shown(kWheelWindow + "/FreeTurnButton"));
}

// The application ends while the wheel's video shows: the engine goes whole, its objects without
// OnDestroy, and the video's close must reach only what is still there (the sanitised build reports a
// fault at this test's end otherwise). Nothing spins.
TEST_F(IntroVideoWheelE2E, AVideoShowingWhenTheEngineEndsClosesQuietly) {
  RegisterOnServer("Quitter", 3);
  InstallVideos();
  auto& wheel = OpenWheel();
  Click(kWheelWindow + "/PaidTurnButton");
  ASSERT_TRUE(Pump([&] { return Shown(Ad()); })) << lastTitle << " | " << lastBody;
  harness.Advance(2);
  EXPECT_EQ(wheel.lastSector(), -1);
}

class IntroLongVideoWheelE2E : public IntroVideoWheelE2E {
 protected:
  IntroLongVideoWheelE2E() : IntroVideoWheelE2E(120) {}
};

// The device runs the video its two minutes on virtual time while the server's clock sees a second of
// them, so the server never saw it whole: the wheel asks again after each of the server's waits, then
// gives up with the alert. It spins nothing, pays nothing and leaves the wait as it was.
TEST_F(IntroLongVideoWheelE2E, AVideoTheServerDidNotSeeThroughSpinsNothing) {
  RegisterOnServer("Skipper", 2);
  InstallVideos();
  auto& wheel = OpenWheel();
  const int64_t due = wheel.nextFreeSpinServerMs();
  ASSERT_TRUE(wheel.paidShowsVideo());
  const int before = dialogs;
  Click(kWheelWindow + "/PaidTurnButton");
  WatchVideo(std::chrono::steady_clock::now(), 121);
  // The wheel asks again after each of the server's waits, then gives up.
  for (int i = 0; i < FortuneWheelManager::kVideoSpinAttempts + 1 && dialogs == before; ++i) {
    harness.Advance(31);
    Pump([&] { return dialogs > before; }, 2);
  }
  EXPECT_EQ(dialogs, before + 1);
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::CHECKCONNECTION));
  EXPECT_EQ(wheel.lastSector(), -1);
  EXPECT_FALSE(wheel.isTurning());
  EXPECT_EQ(wheel.nextFreeSpinServerMs(), due);
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000);
  EXPECT_EQ(ServerCoins(), 1000);
}

class IntroPoorVideoWheelE2E : public IntroVideoWheelE2E {
 protected:
  IntroPoorVideoWheelE2E() : IntroVideoWheelE2E(1, 100) {}
};

// Too few coins and no video: the alert. A video that became ready while it showed is offered by its OK
// (FREECOINS / CHANCETOEARNCOINS), and GET shows it and spins with it.
TEST_F(IntroPoorVideoWheelE2E, TheAlertOffersAVideoThatBecameReady) {
  RegisterOnServer("Broke", 0);
  auto& wheel = OpenWheel();
  EXPECT_FALSE(wheel.paidShowsVideo());
  EXPECT_EQ(Text(wheel.paidTurnText), std::to_string(wire::kWheelSpinPrice));
  EXPECT_TRUE(Shown(kWheelWindow + "/PaidTurnButton/Coin"));
  EXPECT_FALSE(Shown(kWheelWindow + "/PaidTurnButton/Video"));
  Click(kWheelWindow + "/PaidTurnButton");
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::NOTENOUGHCOINS));

  InstallVideos();
  const int before = dialogs;
  const auto offered = std::chrono::steady_clock::now();
  PressDialogOk();
  ASSERT_EQ(dialogs, before + 1);
  EXPECT_EQ(lastTitle, Game::GetLocTxt(LKeys::FREECOINS));
  EXPECT_EQ(lastBody, Game::GetLocTxt(LKeys::CHANCETOEARNCOINS));
  Click(std::string(kDialogPanel) + "/YesButton");
  WatchVideo(offered);
  ASSERT_TRUE(Pump([&] { return wheel.lastSector() >= 0; })) << lastTitle << " | " << lastBody;
  const int prize = wire::WheelSectors()[size_t(wheel.lastSector())].value;
  harness.Advance(FortuneWheelManager::kSpinSeconds + IntroScreenUIController::kCoinsCountTime + 0.6);
  EXPECT_EQ(ServerCoins(), 100 + prize);
  EXPECT_EQ(PlayerProfile::totalCoins(), 100 + prize);
}

}  // namespace
}  // namespace ruvo::testing
