/*
 * Checks Game's shared state and the guest tables in GameConsts. Experience points go first
 * through the plain level lookup, then through PlayerProfile, where Game keeps the level it last
 * saw in statics between calls. Since Game, PlayerProfile and PlayerPreference keep values that
 * outlive a test, the fixture resets the profile and both levels, and each test sets the bet,
 * coins or config it relies on. The guest tests draw names and icons with seeded random numbers,
 * so a failure can be repeated.
 */
#include "cards/game.h"

#include <gtest/gtest.h>

#include <set>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game_consts.h"
#include "platform/engine/harness.h"
#include "platform/engine/random.h"

namespace ruvo {
namespace {

TEST(GameLevelTest, LevelsFromExperience) {
  struct Case {
    int xp, level, min, next;
  } cases[] = {{0, 0, 0, 50},     {49, 0, 0, 50},     {50, 1, 50, 125},       {60, 1, 50, 125},
               {124, 1, 50, 125}, {125, 2, 125, 225}, {1625, 10, 1625, 1925}, {-20, 0, 0, 50}};
  for (const auto& c : cases) {
    int min = -1, next = -1;
    // The lower bound of a level belongs to it: 49 points are level 0 and 50 are level 1. The
    // thresholds in the table fit 25 * n * (n + 3) / 2, so level 10 starts at 1625 and level 11 at
    // 1925. Negative experience counts as level 0.
    EXPECT_EQ(Game::FindMyLevel(c.xp, min, next), c.level) << c.xp;
    EXPECT_EQ(min, c.min) << c.xp;
    EXPECT_EQ(next, c.next) << c.xp;
  }
}

class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerProfile::resetForTests();
    Game::prevLevel = Game::curLevel = 0;
  }
  engine::Harness harness_;
};

TEST_F(GameStateTest, LevelUpIsReportedOncePerCrossing) {
  PlayerProfile::setPlayerXP(60);
  int calls = 0, ups = 0;
  float progress = 0;
  auto cb = [&](int, float p, bool up, int, int) {
    ++calls;
    ups += up;
    progress = p;
  };
  Game::GetPlayerLevel(cb);
  // SetUp left both levels at 0 and 60 points mean level 1, yet the first reading is not reported
  // as a level-up.
  EXPECT_EQ(ups, 0);
  // 60 points are 10 past the start of level 1 at 50, and that level spans 125 - 50 = 75 points.
  EXPECT_FLOAT_EQ(progress, 10.0f / 75.0f);
  PlayerProfile::setPlayerXP(130);
  Game::GetPlayerLevel(cb);
  // The second reading at 130 points still calls back but must not report the same crossing again.
  Game::GetPlayerLevel(cb);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(Game::curLevel, 2);
}

TEST_F(GameStateTest, LowOnCoins) {
  PlayerPreference::setPlayerBet(100);
  PlayerPreference::setCoins(0);
  EXPECT_TRUE(Game::isLowOnCoins());
  PlayerPreference::setCoins(90);
  EXPECT_TRUE(Game::isLowOnCoins());
  // Coins equal to the bet are enough; only less than the bet is low.
  PlayerPreference::setCoins(100);
  EXPECT_FALSE(Game::isLowOnCoins());
}

TEST_F(GameStateTest, UiStateModeAndRandomString) {
  Game::SetUIState(3);
  Game::SetUIState(5);
  EXPECT_EQ(Game::prevUIScreen, 3);
  EXPECT_EQ(Game::uiScreen, 5);
  EXPECT_EQ(Game::SetGameMode(Game::PlayModes::OnlinePrivate), Game::PlayModes::OnlinePrivate);
  EXPECT_TRUE(Game::isOnlineGame());
  Game::SetGameMode(Game::PlayModes::Offline);
  EXPECT_FALSE(Game::isOnlineGame());
  engine::Random r(4);
  const std::string s = Game::RandomString(3, r);
  // An argument of 3 gives six letters, not three.
  ASSERT_EQ(s.size(), 6u);
  for (char c : s)
    EXPECT_TRUE(c >= 'a' && c <= 'z');
}

TEST_F(GameStateTest, ConfigFromStoreOrDefault) {
  Game::gameConfig.reset();
  PlayerPreference::setGameConfig("{\"_configVersion\": 7}");
  EXPECT_EQ(Game::config().configVersion, 7);
  EXPECT_FALSE(Game::gameConfig.has_value());  // parsed on each access, not cached
  PlayerPreference::setGameConfig("");
  EXPECT_EQ(Game::config().configVersion, 1);
  // Unlike a parsed config, the default one is kept in the static, so the reset below stops it
  // from reaching later tests.
  EXPECT_TRUE(Game::gameConfig.has_value());
  Game::gameConfig.reset();
}

TEST_F(GameStateTest, LocalisedTextsComeFromTheSheet) {
  EXPECT_FALSE(Game::GetLocTxt(LKeys::MISMATCH).empty());
  // The localisation table answers a key that has no text with the key's name, so any other answer
  // shows that a real text was found.
  EXPECT_NE(Game::GetLocTxt(LKeys::MISMATCH), "MISMATCH");
  EXPECT_NE(Game::GetLocTxt(LKeys::YOU2), "YOU2");
}

TEST(GameConstsTest, GuestNamesAndIconsDoNotRepeatAtATable) {
  for (uint64_t seed = 1; seed < 50; ++seed) {
    engine::Random r(seed);
    // Each seed needs fresh copies, because drawing an icon removes it from the list passed in.
    // That removal is what keeps the seats of one table from sharing an icon.
    auto m = GameConsts::maleNames, f = GameConsts::femaleNames;
    auto mi = GameConsts::maleIcons, fi = GameConsts::femaleIcons;
    std::set<std::string> names;
    std::set<int> icons;
    for (int seat = 1; seat < 4; ++seat) {
      const int type = r.Range(0, 2);
      names.insert(GameConsts::getGuestName(type, m, f, r));
      const int icon = GameConsts::getGuestIcon(type, mi, fi, GameConsts::defaultGuestAvatarSprites(), r);
      if (type != 0) {
        EXPECT_NE(icon, 10);
      }
      icons.insert(icon);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(icons.size(), 3u);
  }
}

TEST(GameConstsTest, MissingAvatarSpriteGivesMinusOne) {
  engine::Random r(1);
  std::vector<int> male = {4}, female;
  // Icon 4 has no sprite named "4", which gives -1, but it is still used up.
  EXPECT_EQ(GameConsts::getGuestIcon(0, male, female, {"1", "2"}, r), -1);
  EXPECT_TRUE(male.empty());
  std::vector<int> again = {2};
  // The result is the position in the sprite list, not the icon number: icon 2 matches "2" at
  // index 1.
  EXPECT_EQ(GameConsts::getGuestIcon(0, again, female, {"1", "2"}, r), 1);
}

}  // namespace
}  // namespace ruvo
