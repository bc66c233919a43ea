// The backend manager against the real ruvo-server program on 127.0.0.1: the guest login and its payload,
// the profile's writes surviving a reinstall, the remote configuration, leaderboards, friends, pictures,
// refused input, and a lost server.
#include "backend/backend_manager.h"

#include "backend_manager_fixture.h"

namespace ruvo::backend_testing {
namespace {

TEST_F(BackendManagerTest, CoinsXpStatisticsNameAndAvatarSurviveAReinstall) {
  StartServer();
  const std::string device = "reinstall-device-0123456789-and-more";  // 36 characters: the first 30 count
  StartDevice(device);
  PlayerProfile::setPlayerName("Ada");
  PlayerProfile::setGuestAvatarIndex(5);
  LogIn();
  EXPECT_TRUE(login_.isNew);
  EXPECT_EQ(login_.type, LoginType::Guest);
  EXPECT_TRUE(Manager().loggedInToCurrentSession);
  EXPECT_EQ(PlayerProfile::backendID(), services_->PlayerId());
  EXPECT_EQ(PlayerPreference::loginType(), "Guest");
  EXPECT_TRUE(PlayerPreference::isLoggedIn());
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000);
  ASSERT_TRUE(PlayerProfile::isOnlineTracked());

  PlayerProfile::AddCoins(250);
  PlayerProfile::SubtractCoins(50);
  PlayerProfile::setPlayerXP(120);
  PlayerProfile::setGamesPlayed(3);
  PlayerProfile::setGamesWon(2);
  EXPECT_EQ(AwaitWrite([&](auto done) { Manager().UpdateUserTitleDisplayName("Grace", done); }),
            (std::pair{true, 0}));
  EXPECT_EQ(PlayerProfile::playerName(), "Grace");
  EXPECT_EQ(PlayerProfile::totalCoins(), 1200);
  EXPECT_EQ(PlayerPreference::coins(), 1200);

  const std::string customId = device.substr(0, OnlineServices::kMaxCustomIdChars);
  // The coin changes are fire and forget: wait until the server has them all.
  json held;
  ASSERT_TRUE(Pump([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held = ServerPayload(customId);
    return held.value("/currency/CN"_json_pointer, 0) == 1200 && Record(held, "playerXP") == "120" &&
           Record(held, "gamesPlayed") == "3" && Record(held, "gamesWon") == "2" &&
           held.value("/profile/displayName"_json_pointer, "") == "Grace" &&
           held.value("/profile/avatarUrl"_json_pointer, "") == "5";
  })) << held.dump();

  // A fresh install: the device defaults, then the account's values.
  const std::string playerId = services_->PlayerId();
  StartDevice(device);
  EXPECT_EQ(PlayerProfile::totalCoins(), 1000);
  EXPECT_EQ(PlayerProfile::playerName(), "Player");
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), -1);
  LogIn();
  EXPECT_FALSE(login_.isNew);
  EXPECT_FALSE(Manager().isNewAccount);
  EXPECT_EQ(PlayerProfile::backendID(), playerId);
  EXPECT_EQ(PlayerProfile::totalCoins(), 1200);
  EXPECT_EQ(PlayerPreference::coins(), 1200);
  EXPECT_EQ(PlayerProfile::playerXP(), 120);
  EXPECT_EQ(PlayerProfile::gamesPlayed(), 3);
  EXPECT_EQ(PlayerProfile::gamesWon(), 2);
  EXPECT_EQ(PlayerProfile::playerName(), "Grace");
  EXPECT_EQ(PlayerProfile::guestAvatarIndex(), 5);
  EXPECT_EQ(PlayerProfile::GetProfileCC().totalCoins(), 1200);
  EXPECT_EQ(Manager().GetLocalPlayerTitleDataValue("gamesWon")->value, "2");
}

// The login is written to the device when it happens: a game that ends without quitting (killed, crashed)
// must not ask its player to register again at the next start.
TEST_F(BackendManagerTest, TheLoginIsOnTheDeviceBeforeTheGameQuits) {
  StartServer();
  const fs::path file = dir_ / "preferences.json";
  StartDevice("kept-login-device", [&](engine::Engine& engine) {
    engine.SetPreferences(std::make_unique<engine::Preferences>(file));
  });
  LogIn();
  ASSERT_TRUE(PlayerPreference::isLoggedIn());
  const engine::Preferences onDisk(file);  // what a new start would read
  EXPECT_EQ(onDisk.GetInt("isLoggedIn", 0), 1);
  EXPECT_EQ(onDisk.GetString("loginType", ""), "Guest");
}

TEST_F(BackendManagerTest, LoginPayloadAppliesTheRemoteConfiguration) {
  std::ofstream(dir_ / "data" / "title-data.json") << R"({
    "roomgameversion_v2020": {"roomVerAndroid": "7"},
    "adconfig_v2020": {"showbanner": "TRUE"},
    "gameconfig_v2020": {"_configVersion": 4, "_dataSample": 9},
    "shareurl_v2020": {"message": "Play Ruvo with me"},
    "gameredirectconfig_v2020": {"redirect": false},
    "crosspromotiondata_v2020": "{\"showad\": false}",
    "showinterstitialonlaunch": "True",
    "interstitialonlaunchfrequency": "3",
    "enableVoiceChat": "yes"
  })";
  StartServer();
  StartDevice("config-device-01");
  PlayerPreference::setGameConfig(R"({"_configVersion": 3, "_dataSample": 1})");
  PlayerPreference::setEnableVoiceChat(true);
  LogIn();
  EXPECT_EQ(Game::remoteGameVersion, 7);
  // Present with only "showbanner": the other four fields read as 0 and false.
  EXPECT_TRUE(Game::showBanner);
  EXPECT_EQ(Game::adNetworkPriority, 0);
  EXPECT_EQ(Game::bannerNetworkPriority, 0);
  EXPECT_FALSE(Game::showInterstial);
  EXPECT_FALSE(Game::useAdaptiveBanner);
  EXPECT_EQ(Game::config().configVersion, 4);  // newer than the stored 3
  EXPECT_EQ(Game::config().dataSample, 9);
  EXPECT_EQ(json::parse(PlayerPreference::gameConfig())["_configVersion"], 4);
  EXPECT_EQ(Manager().shareUrlAvailablePlatformsMessage(), "Play Ruvo with me");
  EXPECT_EQ(PlayerPreference::shareUrlAvailablePlatformsMessage(), "Play Ruvo with me");
  EXPECT_EQ(json::parse(Manager().gameRedirectConfig), json({{"redirect", false}}));
  EXPECT_EQ(Manager().crossPromotionDataJSON, R"({"showad": false})");
  EXPECT_TRUE(PlayerPreference::showInterstitialOnLaunch());
  EXPECT_EQ(Manager().interstitialLaunchFrequncy, 3);
  EXPECT_FALSE(PlayerPreference::enableVoiceChat());  // "yes" is not a boolean
  // A new account without "playerXP" gets a record "0".
  ASSERT_TRUE(Pump([&] { return Manager().GetLocalPlayerTitleDataValue("playerXP").has_value(); }));
  EXPECT_EQ(Manager().GetLocalPlayerTitleDataValue("playerXP")->value, "0");
  EXPECT_EQ(Record(ServerPayload("config-device-01"), "playerXP"), "0");
  std::string news;
  Manager().FetchTitleNews(
      [&](bool ok, const std::string& title, const std::string&) { news = ok ? title : "-"; });
  ASSERT_TRUE(Pump([&] { return !news.empty(); }));
  EXPECT_EQ(news, "Welcome to Ruvo");
}

TEST(BackendGameConfig, TheStoredConfigurationStaysUnlessTheRemoteOneIsNewer) {
  engine::Harness harness;
  struct Case {
    std::string stored, remote;
    int used;
    std::string storedAfter;
  };
  const std::string v3 = R"({"_configVersion": 3, "_dataSample": 3})", v4 = R"({"_configVersion": 4})";
  const std::vector<Case> cases = {
      {"", v3, 3, v3},                // nothing stored: the remote one
      {v3, v3, 3, v3},                // the same version stays
      {v3, v4, 4, v4},                // a newer one replaces it
      {v4, v3, 4, v4},                // an older one does not
      {v3, "not json", 1, v3},        // a remote text that does not parse changes nothing
      {"{broken", v4, 1, "{broken"},  // nor does a stored one
  };
  for (const auto& c : cases) {
    Game::gameConfig.reset();
    PlayerPreference::setGameConfig(c.stored);
    BackendManager::ProcessGameConfig(c.remote);
    EXPECT_EQ(Game::gameConfig ? Game::gameConfig->configVersion : 1, c.used)
        << c.stored << " / " << c.remote;
    EXPECT_EQ(PlayerPreference::gameConfig(), c.storedAfter) << c.stored << " / " << c.remote;
  }
  Game::gameConfig.reset();
}

TEST_F(BackendManagerTest, RefusedNamesAndFriendRequestsChangeNothing) {
  StartServer();
  StartDevice("bad-input-device");
  PlayerProfile::setPlayerName("Alice");
  LogIn();
  const std::string customId = "bad-input-device";
  struct NameCase {
    std::string name;
    const char* why;
  };
  const std::vector<NameCase> names = {
      {"Bad\x01Name", "a control character"},
      {"Line\nBreak", "a line break"},
      {std::string(1000, 'n'), "1,000 characters"},
      {"     ", "only spaces"},
      {"\u00a0\u00a0\u00a0\u00a0", "only no-break spaces"},
      {" Lead", "a leading space"},
  };
  for (const auto& c : names) {
    EXPECT_EQ(AwaitWrite([&](auto done) { Manager().UpdateUserTitleDisplayName(c.name, done); }),
              (std::pair{false, static_cast<int>(Code::kInvalidParams)}))
        << c.why;
    EXPECT_EQ(PlayerProfile::playerName(), "Alice") << c.why;
  }
  EXPECT_EQ(ServerPayload(customId).value("/profile/displayName"_json_pointer, ""), "Alice");

  int steps = 0;
  BackendManager::countAchievementStep = [&](const std::string&, int n) { steps += n; };
  const auto [friendId, friendTicket] = OtherPlayer("bad-input-friend", "Bobby", "4");
  struct FriendCase {
    std::string id;
    std::pair<bool, int> answer;
    int stepsAfter;
  };
  const std::vector<FriendCase> friends = {
      {services_->PlayerId(), {false, static_cast<int>(Code::kInvalidParams)}, 0},  // oneself
      {"0123456789ABCDEF", {false, static_cast<int>(Code::kAccountNotFound)}, 0},   // nobody
      {"", {false, static_cast<int>(Code::kAccountNotFound)}, 0},                   // empty
      {friendId, {true, 0}, 3},                                                     // the three achievements
      {friendId, {false, static_cast<int>(Code::kUsersAlreadyFriends)}, 3},         // once only
  };
  for (const auto& c : friends) {
    EXPECT_EQ(AwaitWrite([&](auto done) { Manager().AddFriend(c.id, done); }), c.answer) << c.id;
    EXPECT_EQ(steps, c.stepsAfter) << c.id;
  }
  BackendManager::countAchievementStep = nullptr;
  std::optional<std::vector<ZelkUiFramework::FriendEntry>> list;
  Manager().GetFriendsList([&](bool ok, const auto& entries) {
    EXPECT_TRUE(ok);
    list = entries;
  });
  ASSERT_TRUE(Pump([&] { return list.has_value(); }));
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].playerId, friendId);
  EXPECT_EQ((*list)[0].displayName, "Bobby");
  EXPECT_EQ((*list)[0].avatarUrl, "4");
}

TEST_F(BackendManagerTest, LeaderboardsAndPictures) {
  StartServer();
  const auto [winnerId, winnerTicket] = OtherPlayer("board-winner", "Winner", "-1");
  e2e::HttpSession http(server_->Port());
  ASSERT_EQ(http.Post("/api/player-data/update", {{"data", {{"gamesWon", "4"}}}}, winnerTicket).first, 200);
  StartDevice("board-device");

  // Logged out: nothing is asked and nothing calls back.
  int calls = 0;
  Manager().GetTopPlayersLeaderboard(Game::STATS_HIGHSCORE_LEADERBOARD, 100,
                                     [&](bool, const auto&) { ++calls; });
  Manager().GetFriendsList([&](bool, const auto&) { ++calls; });
  Pump([] { return false; }, 0.3);
  EXPECT_EQ(calls, 0);

  LogIn();
  PlayerProfile::setGamesWon(1);
  // The board counts the win once the write has landed: ask until it shows both players.
  std::optional<std::vector<ZelkUiFramework::LeaderboardEntry>> board;
  for (int attempt = 0; attempt < 50 && (!board || board->size() < 2); ++attempt) {
    board.reset();
    Manager().GetTopPlayersLeaderboard(
        Game::STATS_HIGHSCORE_LEADERBOARD, 100, [&](bool ok, const auto& entries) {
          board = ok ? entries : std::vector<ZelkUiFramework::LeaderboardEntry>{};
        });
    ASSERT_TRUE(Pump([&] { return board.has_value(); }));
  }
  ASSERT_EQ(board->size(), 2u);
  EXPECT_EQ((*board)[0].playerId, winnerId);
  EXPECT_EQ((*board)[0].displayName, "Winner");
  EXPECT_EQ((*board)[0].statValue, 4);
  EXPECT_EQ((*board)[1].playerId, services_->PlayerId());
  EXPECT_EQ((*board)[1].position, 1);
  bool failed = false;
  Manager().GetTopPlayersLeaderboard("NoSuchBoard", 10,
                                     [&](bool ok, const auto& entries) { failed = !ok && entries.empty(); });
  ASSERT_TRUE(Pump([&] { return failed; }));

  // Pictures: an index needs no request, "-1" asks the account (here it holds "-1" itself: no picture),
  // and the local player's comes from the profile.
  std::vector<std::optional<std::string>> sprites;
  auto keep = [&](const std::optional<std::string>& s) { sprites.push_back(s); };
  Manager().GetProfileImage("", "7", keep, false);
  Manager().GetProfileImage("", "", keep, false);
  Manager().GetProfileImage("", "not a number", keep, false);
  ASSERT_EQ(sprites.size(), 3u);  // at once
  EXPECT_EQ(sprites[0], "avatar_7");
  EXPECT_EQ(sprites[1], "avatar_0");
  EXPECT_EQ(sprites[2], "avatar_0");
  Manager().GetProfileImage(winnerId, "-1", keep, true);
  ASSERT_TRUE(Pump([&] { return sprites.size() == 4; }));
  EXPECT_EQ(sprites[3], std::nullopt);
  ASSERT_EQ(http.Post("/api/avatar-url/update", {{"avatarUrl", "3"}}, winnerTicket).first, 200);
  Manager().GetProfileImage(winnerId, "-1", keep, true);
  ASSERT_TRUE(Pump([&] { return sprites.size() == 5; }));
  EXPECT_EQ(sprites[4], "avatar_3");
  Manager().GetLocalPlayerProfileImage(keep);
  ASSERT_EQ(sprites.size(), 6u);
  EXPECT_EQ(sprites[5], "avatar_0");  // the new account's avatar index, written back as "0"
}

TEST_F(BackendManagerTest, PicturesComeOnlyFromTheServerAndAreKept) {
  StartServer();
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'/>";
  std::ofstream(dir_ / "data" / "avatars" / "star_1.svg") << svg;
  StartDevice("picture-device");
  const std::string server = "http://127.0.0.1:" + std::to_string(server_->Port());
  struct Answer {
    bool ok = false;
    std::string bytes;
  };
  std::optional<Answer> answer;
  auto ask = [&](const std::string& url) {
    answer.reset();
    Manager().DownloadProfilePicture(url, [&](bool ok, std::shared_ptr<const std::string> bytes) {
      answer = Answer{ok, bytes ? *bytes : std::string()};
    });
  };
  ask(server + "/avatars/star_1.svg");  // logged out: nothing is fetched
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->ok);

  LogIn();
  // Refused at once, without a request: other hosts and ports, and names the server would never serve.
  for (const std::string& url : std::vector<std::string>{
           "http://example.org/avatars/star_1.svg", "http://127.0.0.1:1/avatars/star_1.svg",
           server + "/avatars/../backend.db", server + "/avatars/%2e%2e%2fbackend.db",
           server + "/avatars/Star_1.svg", server + "/avatars/star_1.svg?x=1", server + "/api/login",
           server + "/avatars/", "file:///etc/passwd"}) {
    ask(url);
    ASSERT_TRUE(answer.has_value()) << url;
    EXPECT_FALSE(answer->ok) << url;
  }
  ask(server + "/avatars/missing.png");
  ASSERT_TRUE(Pump([&] { return answer.has_value(); }));
  EXPECT_FALSE(answer->ok);
  ask(server + "/avatars/star_1.svg");
  ASSERT_TRUE(Pump([&] { return answer.has_value(); }));
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->bytes, svg);
  // Kept for the run: the file can go, the picture stays.
  fs::remove(dir_ / "data" / "avatars" / "star_1.svg");
  ask(server + "/avatars/star_1.svg");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->bytes, svg);

  // The server itself serves nothing beyond its folder, whatever a client asks.
  std::vector<int> statuses;
  for (const char* path : {"/avatars/%2e%2e%2fbackend.db", "/avatars/..%2Fticket_secret",
                           "/avatars/backend.db", "/avatars/.svg", "/avatars/a/b.png"})
    services_->Backend()->Fetch(path, 1 << 20, [&](int status, std::string) { statuses.push_back(status); });
  ASSERT_TRUE(Pump([&] { return statuses.size() == 5; }));
  EXPECT_EQ(statuses, std::vector<int>(5, 404));
}

TEST_F(BackendManagerTest, ALostServerLeavesTheGamePlayable) {
  StartServer();
  StartDevice("lost-server-device");
  LogIn();
  server_->KillHard();
  // The balance of this run still changes, on the device too; the backend hears nothing of it.
  PlayerProfile::SubtractCoins(100);
  EXPECT_EQ(PlayerProfile::totalCoins(), 900);
  EXPECT_EQ(PlayerPreference::coins(), 900);
  std::optional<bool> news;
  Manager().FetchTitleNews([&](bool ok, const std::string&, const std::string&) { news = ok; });
  ASSERT_TRUE(Pump([&] { return news.has_value(); }));
  EXPECT_FALSE(*news);

  // A returning player whose login fails goes on to the menu with the cached profile.
  const int coins = PlayerPreference::coins();
  StartDevice("lost-server-device");
  PlayerPreference::setIsLoggedIn(true);
  PlayerPreference::setCoins(coins);
  Manager().Login(LoginType::Guest);
  ASSERT_TRUE(Pump([&] { return !setup_.empty(); }));
  EXPECT_EQ(setup_, std::vector<bool>{false});
  EXPECT_FALSE(login_.success);
  EXPECT_EQ(login_.errorCode, static_cast<int>(Code::kNoConnection));
  EXPECT_FALSE(Manager().loggedInToCurrentSession);
  EXPECT_FALSE(PlayerProfile::hasCurrency());
  PlayerProfile::AddCoins(40);  // the device balance
  EXPECT_EQ(PlayerProfile::totalCoins(), 940);
  std::pair<bool, int> refused =
      AwaitWrite([&](auto done) { Manager().UpdateUserTitleDisplayName("Offline", done); });
  EXPECT_EQ(refused, (std::pair{false, static_cast<int>(Code::kNotLoggedIn)}));

  // A first start with the device offline: the dialog's OK quits.
  StartDevice("lost-server-device");
  online_ = false;
  std::string shown;
  auto dialogs =
      DialogBox::onShown.Subscribe([&](const std::string& title, const std::string&) { shown = title; });
  Manager().Login(LoginType::Guest);
  EXPECT_EQ(shown, Game::GetLocTxt(LKeys::NONET));
  EXPECT_EQ(login_.count, 0);
  DialogBox::mInst->messageBox()->OnOkButton();
  harness_->Advance(2);
  EXPECT_TRUE(harness_->GetEngine().QuitRequested());
}

}  // namespace
}  // namespace ruvo::backend_testing
