/*
 * Drives the static profile, preference and currency classes against one store owned by the
 * fixture. Flags and callbacks in the shared context stand for the skin, the connection and the
 * login, and they decide whether a change reaches the device store, the backend balance or both.
 * Subscribers and hooks record what each call sends out.
 */
#include "backend/player_profile.h"

#include <gtest/gtest.h>

#include "backend/player_preference.h"
#include "platform/engine/harness.h"
#include "platform/engine/preferences.h"

namespace ruvo {
namespace {

class ProfileTest : public ::testing::Test {
 protected:
  // The reset comes first so that no static state from an earlier test is left, and the store must
  // be bound before firstLaunchSetup puts in the defaults, such as 1000 coins.
  void SetUp() override {
    PlayerProfile::resetForTests();
    PlayerPreference::bind(&store_);
    PlayerPreference::firstLaunchSetup();
  }
  void TearDown() override {
    // The binding is static while store_ dies with the fixture, so it is dropped here to leave no
    // dangling pointer.
    PlayerPreference::bind(nullptr);
    PlayerProfile::resetForTests();
  }
  engine::Preferences store_;
};

TEST_F(ProfileTest, FreshInstallDefaults) {
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000);
  EXPECT_EQ(PlayerPreference::avatarIndex(), -1);
  EXPECT_TRUE(PlayerPreference::isSFXEnabled());
  EXPECT_TRUE(PlayerPreference::isMusicEnabled());
  EXPECT_EQ(PlayerPreference::playerBet(), 50);
  EXPECT_EQ(PlayerPreference::playerCount(), 4);
  EXPECT_EQ(PlayerPreference::playerName(), "Player");
  EXPECT_EQ(PlayerPreference::loginType(), "None");
  EXPECT_EQ(PlayerPreference::defaultSelectedLangCode(), "en");
  // A later start changes nothing.
  PlayerPreference::setCoins(12);
  PlayerPreference::firstLaunchSetup();
  EXPECT_EQ(PlayerPreference::coins(), 12);
}

TEST_F(ProfileTest, BooleansAreTrueOnlyForOne) {
  // Written to the store directly, past any setter, because a plain nonzero check would read 2 as
  // true.
  store_.SetInt("didRate", 2);
  EXPECT_FALSE(PlayerPreference::didRate());
  store_.SetInt("didRate", 1);
  EXPECT_TRUE(PlayerPreference::didRate());
}

TEST_F(ProfileTest, XpNeverGoesNegative) {
  // Starts at -1 so that a 0 shows the event fired, and with the clamped value rather than -5.
  int seen = -1;
  auto sub = PlayerProfile::onPlayerXPModifiedEvent.Subscribe([&](int xp) { seen = xp; });
  PlayerProfile::setPlayerXP(-5);
  EXPECT_EQ(PlayerProfile::playerXP(), 0);
  EXPECT_EQ(seen, 0);
}

TEST_F(ProfileTest, OfflineCoinsChangeTheDeviceBalanceAndMayGoBelowZero) {
  PlayerProfile::context.skinIsOnline = true;
  PlayerProfile::context.backendManagerPresent = true;  // connected stays empty: no network
  std::vector<std::pair<int, int>> events;
  auto sub = PlayerPreference::onPlayerOfflineCoinsUpdatedEvent.Subscribe([&](int o, int n) {
    events.push_back({o, n});
  });
  // 1000 - 1200 gives -200, with no clamp as there is for XP; adding 400 then gives 200. Each
  // event carries the old and the new balance.
  PlayerProfile::SubtractCoins(1200);
  EXPECT_EQ(PlayerProfile::totalCoins(), -200);
  PlayerProfile::AddCoins(400);
  EXPECT_EQ(PlayerPreference::coins(), 200);
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{1000, -200}, {-200, 200}}));
}

TEST_F(ProfileTest, OnlineCoinsChangeTheBackendBalanceAndTheDeviceFollows) {
  PlayerProfile::context.skinIsOnline = true;
  PlayerProfile::context.connected = [] { return true; };
  PlayerProfile::context.backendManagerPresent = true;
  PlayerProfile::context.loggedInThisRun = true;
  std::vector<std::pair<int, int>> coinEvents, offlineEvents;
  std::vector<std::pair<int, bool>> requests;
  auto a = Currency::onPlayerCoinsUpdatedEvent.Subscribe([&](int o, int n) { coinEvents.push_back({o, n}); });
  auto b = PlayerPreference::onPlayerOfflineCoinsUpdatedEvent.Subscribe([&](int o, int n) {
    offlineEvents.push_back({o, n});
  });
  Currency::backendRequest = [&](int amount, bool add) { requests.push_back({amount, add}); };
  PlayerProfile::InitCurrency(500);
  PlayerProfile::AddCoins(100);
  EXPECT_EQ(PlayerProfile::totalCoins(), 600);
  // The device balance is overwritten with the backend's 600, not raised by 100 from its own 1000.
  EXPECT_EQ(PlayerPreference::coins(), 600);
  EXPECT_EQ(coinEvents, (std::vector<std::pair<int, int>>{{0, 500}, {500, 600}}));
  // The request carries the change, 100, and not the new balance; InitCurrency sends none.
  EXPECT_EQ(requests, (std::vector<std::pair<int, bool>>{{100, true}}));
  EXPECT_TRUE(offlineEvents.empty());  // logged in with an online skin
  EXPECT_EQ(PlayerProfile::GetProfileCC().totalCoins(), 600);
  // The hook is static and captures a local vector by reference, so it must not outlive this test
  // body.
  Currency::backendRequest = nullptr;
}

// An online skin with a connection whose login has not produced a balance yet: the change goes to the
// device balance rather than being lost.
TEST_F(ProfileTest, NoBackendBalanceYetFallsBackToTheDevice) {
  PlayerProfile::context.skinIsOnline = true;
  PlayerProfile::context.connected = [] { return true; };
  PlayerProfile::SubtractCoins(100);
  EXPECT_EQ(PlayerPreference::coins(), 900);
}

TEST_F(ProfileTest, GameCountersFollowTheSkin) {
  PlayerPreference::setGamesPlayed(40);
  EXPECT_EQ(PlayerProfile::gamesPlayed(), 40);
  PlayerProfile::context.skinIsOnline = true;  // online skin, offline device: the run's value
  EXPECT_EQ(PlayerProfile::gamesPlayed(), 0);
  std::vector<std::string> writes;
  PlayerProfile::context.writePlayerData = [&](const std::string& k, const std::string& v) {
    writes.push_back(k + "=" + v);
  };
  PlayerProfile::setGamesWon(3);
  EXPECT_EQ(PlayerProfile::gamesWon(), 3);
  EXPECT_EQ(PlayerPreference::gamesWon(), 3);
  EXPECT_TRUE(writes.empty());  // not connected: nothing goes to the backend
  PlayerProfile::context.connected = [] { return true; };
  PlayerProfile::context.backendManagerPresent = true;
  PlayerProfile::setGamesPlayed(7);
  // Only the change made while connected is sent; the earlier 3 wins are not caught up.
  EXPECT_EQ(writes, std::vector<std::string>{"gamesPlayed=7"});
}

TEST_F(ProfileTest, NameAndProfileRecord) {
  std::string named;
  auto sub = PlayerProfile::onPlayerNameUpdatedEvent.Subscribe([&](const std::string& n) { named = n; });
  PlayerProfile::setPlayerName("Mira");
  PlayerProfile::setBackendID("ABC123");
  PlayerProfile::setGuestAvatarIndex(7);
  PlayerPreference::setPlayerBet(500);
  EXPECT_EQ(named, "Mira");
  const PlayerProfileCC cc = PlayerProfile::GetProfileCC();
  EXPECT_EQ(cc, PlayerProfileCC("Mira", "ABC123", 7, 1000, 500));
  auto back = PlayerProfileCC::fromJson(cc.toJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, cc);
  // Each text is valid JSON, so the refusal comes from fromJson, which wants an array of two
  // strings and three integers that fit an int. 18446744073709551615 is 2^64 - 1, which a plain
  // cast to a signed type would turn into -1.
  for (const char* bad :
       {"[]", R"(["a","b",1,2])", R"(["a","b","1",2,3])", R"([1,"b",1,2,3])", R"(["a","b",1,2,99999999999])",
        R"(["a","b",1,2,18446744073709551615])", R"({"a":1})"})
    EXPECT_FALSE(PlayerProfileCC::fromJson(nlohmann::json::parse(bad))) << bad;
}

}  // namespace
}  // namespace ruvo
