// The daily rewards window of the main menu against a real server on 127.0.0.1 whose clock the test moves,
// through the game's backend manager: a week of claims with a missed day, the device clock set back and
// forward. The server's clock decides every claim; the device clock only moves the countdown. Taps go to the
// window's named objects; the client's frames run on virtual time while the network answers in real time.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "backend/backend_manager.h"
#include "frontend/daily_rewards_interface.h"
#include "net/online_services.h"
#include "platform/wire/daily_rewards.h"
#include "services/embedded/platform_services.h"
#include "tests/frontend/intro_fixture.h"

namespace ruvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int64_t kHourMs = 3600LL * 1000;
constexpr int64_t kStartMs = 1797984000LL * 1000 + 8 * kHourMs;  // Wednesday 2026-12-23 08:00 UTC
const std::string kWindow = std::string(kIntroSafeArea) + "/DailyRewardsWindow";

class DailyRewardsE2E : public IntroFixture {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ruvo-daily-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    authority_ = std::make_unique<services::TicketAuthority>(
        *services::TicketAuthority::FromSecret("daily-rewards-test-secret-0123"));
    backend::BackendClock clock{[this] { return serverMs_.load(); },
                                [] {
                                  return std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
                                }};
    // The game stays open on the menu for the whole week: its login's ticket has to outlast it.
    platform_ = std::make_unique<embedded::PlatformServices>(
        dir_, nlohmann::json{{"backend", {{"ticket_hours", 24 * 30}}}}, *authority_, clock);
    server_ = std::make_unique<services::Server>(services::ServerOptions{});
    platform_->Mount(*server_);
    std::string why;
    ASSERT_TRUE(server_->Start(&why)) << why;
    IntroFixture::SetUp();
    IntroScreenUIController::offerDailyRewards = true;
    wall_ = std::make_shared<engine::FakeWallClock>(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(kStartMs)));
    engine->SetWallClock(wall_);
    services_ =
        std::make_unique<OnlineServices>("127.0.0.1:" + std::to_string(server_->Port()), engine->Dispatch());
    BackendManager::services = services_.get();
  }
  void TearDown() override {
    services_.reset();  // first: its I/O thread posts to the engine's queue
    BackendManager::services = nullptr;
    IntroFixture::TearDown();
    server_->Stop();
    server_.reset();
    platform_.reset();
    fs::remove_all(dir_);
  }
  bool Pump(const std::function<bool()>& until, double seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      harness.Frames(2);
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return until();
  }
  DailyRewardsInterface& Window() { return *Menu()->_dailyRewards.Get(); }
  DailyRewardCycle& Cycle() { return *Window().dailyRewards.Get(); }
  // The window is open, its state read and its entry over.
  void AwaitWindow() {
    ASSERT_TRUE(Pump([&] { return Shown(kWindow) && Cycle().initialized() && !Cycle().busy(); }));
    harness.Advance(1.0);
  }
  // Both clocks move on by `serverHours`; the device's by `deviceHours` more.
  void Later(int64_t serverHours, int64_t deviceHours = 0) {
    serverMs_ += serverHours * kHourMs;
    wall_->Advance(std::chrono::hours(serverHours + deviceHours));
  }
  std::string Text(const std::string& path) {
    auto* o = FindObject(*engine, path);
    auto* t = o ? o->GetComponent<canvas::Text>() : nullptr;
    return t ? t->GetText() : std::string("<none>");
  }
  // Which days the window marks: 'A' claimable, 'C' claimed, '-' not yet.
  std::string Marks() {
    std::string out;
    for (auto& item : Window().dailyRewardsUI)
      out += item->state == ZelkUiFramework::DailyRewardState::UNCLAIMED_AVAILABLE ? 'A'
             : item->state == ZelkUiFramework::DailyRewardState::CLAIMED           ? 'C'
                                                                                   : '-';
    return out;
  }
  // Opens the window from the menu's button, claims the day it offers and closes the reward panel; checks the
  // day, the coins the panel shows and the purse.
  void ClaimThroughTheWindow(int day, const std::string& marks) {
    SCOPED_TRACE("day " + std::to_string(day));
    if (!Shown(kWindow)) Click(kMainMenu + "/DailyRewardsButton");
    AwaitWindow();
    ASSERT_EQ(Marks(), marks);
    ASSERT_TRUE(Shown(kWindow + "/ClaimButton"));
    EXPECT_EQ(Text(kWindow + "/TimeDue"), Game::GetLocTxt(LKeys::CANCLAIM));
    const int coins = wire::DailyRewardCycle()[size_t(day - 1)].coins;
    const int before = PlayerProfile::totalCoins();
    Click(kWindow + "/ClaimButton");
    ASSERT_TRUE(Pump([&] { return Shown(kWindow + "/RewardPanel"); }));
    EXPECT_EQ(Text(kWindow + "/RewardPanel/RewardText"), Game::GetLocTxt(LKeys::YOUGOT) + " " +
                                                             std::to_string(coins) + " " +
                                                             Game::GetLocTxt(LKeys::COINS) + "!");
    EXPECT_EQ(PlayerProfile::totalCoins(), before + coins);
    EXPECT_FALSE(Shown(kWindow + "/ClaimButton"));
    // The header counts up to the new balance.
    harness.Advance(IntroScreenUIController::kCoinsCountTime + IntroScreenUIController::kCoinsCountDelay +
                    0.5);
    EXPECT_EQ(Text(kMainMenu + "/Header/Coins/Amount"), std::to_string(before + coins));
    Click(kWindow + "/RewardPanel/CloseRewardButton");
    harness.Advance(1.0);
    EXPECT_FALSE(Shown(kWindow));
    paid_ += coins;
  }

  fs::path dir_;
  std::atomic<int64_t> serverMs_{kStartMs};
  std::unique_ptr<services::TicketAuthority> authority_;
  std::unique_ptr<embedded::PlatformServices> platform_;
  std::unique_ptr<services::Server> server_;
  std::unique_ptr<OnlineServices> services_;
  std::shared_ptr<engine::FakeWallClock> wall_;
  int paid_ = 0;
};

TEST_F(DailyRewardsE2E, AWeekOfClaimsWithAMissedDayAndADeviceClockThatMoves) {
  FreshProfile();
  LoadMenu();
  Click(kLanguageButtons + "/English");
  harness.Advance(1.2);
  Click(kGuestWindow + "/AvatarScrollView/Content/Avatar0");
  Type(kGuestWindow + "/NameField", "Daily Dora");
  Click(kGuestWindow + "/SubmitButton");
  // A player who never claimed: the window opens by itself on the main menu with day 1 to claim.
  ASSERT_TRUE(Pump([&] { return Shown(kWindow); }))
      << lastTitle << " | " << lastBody << " screen " << Game::uiScreen << " logged in "
      << (BackendManager::instance() && BackendManager::instance()->loggedInToCurrentSession) << " read "
      << Cycle().initialized() << " day " << Cycle().availableReward;
  const int start = PlayerProfile::totalCoins();
  ClaimThroughTheWindow(1, "A------");

  // Asked again within the day: nothing to claim, the countdown by the server's time of the claim.
  Later(5);
  Click(kMainMenu + "/DailyRewardsButton");
  AwaitWindow();
  EXPECT_EQ(Marks(), "C------");
  EXPECT_FALSE(Shown(kWindow + "/ClaimButton"));
  EXPECT_EQ(Text(kWindow + "/TimeDue"),
            Game::GetLocTxt(LKeys::COMEBACKIN) + " 19:00:00 " + Game::GetLocTxt(LKeys::FORNXTREWARD));
  Click(kWindow + "/CloseButton");
  harness.Advance(1.0);

  Later(19);
  ClaimThroughTheWindow(2, "CA-----");
  Later(30);  // late, but within the next day
  ClaimThroughTheWindow(3, "CCA----");
  Later(49);  // a whole day missed: the cycle starts again
  ClaimThroughTheWindow(1, "A------");

  // The device clock set back three days: the server's day goes on regardless.
  Later(24, -72);
  ClaimThroughTheWindow(2, "CA-----");

  // The device clock set forward two days while the window counts down: the countdown ends early, the
  // server is asked and answers with its own time; nothing becomes claimable.
  Later(1);
  Click(kMainMenu + "/DailyRewardsButton");
  AwaitWindow();
  EXPECT_FALSE(Shown(kWindow + "/ClaimButton"));
  wall_->Advance(48h);
  harness.Frames(1);
  ASSERT_TRUE(Pump([&] { return !Cycle().busy(); }));
  harness.Advance(0.5);
  EXPECT_FALSE(Shown(kWindow + "/ClaimButton"));
  EXPECT_EQ(Marks(), "CC-----");
  const std::string label = Text(kWindow + "/TimeDue");
  EXPECT_EQ(label, Game::GetLocTxt(LKeys::COMEBACKIN) + " 23:00:00 " + Game::GetLocTxt(LKeys::FORNXTREWARD));
  Click(kWindow + "/CloseButton");
  harness.Advance(1.0);

  for (int day = 3; day <= 7; ++day) {
    Later(day == 3 ? 23 : 24);
    std::string marks(7, '-');
    for (int d = 1; d < day; ++d)
      marks[size_t(d - 1)] = 'C';
    marks[size_t(day - 1)] = 'A';
    ClaimThroughTheWindow(day, marks);
  }
  Later(24);
  ClaimThroughTheWindow(1, "A------");  // after the seventh day, the first
  EXPECT_EQ(PlayerProfile::totalCoins(), start + paid_);
}

}  // namespace
}  // namespace ruvo::testing
