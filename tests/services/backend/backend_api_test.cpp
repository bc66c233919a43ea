// Every backend operation and input rule, through BackendApiTest::Call (over HTTP on 127.0.0.1).
#include <fstream>

#include "backend_api_fixture.h"

namespace ruvo::backend::testing {
namespace {
using nlohmann::json;

// Follows one guest through a first login, three changes to the player and a second login, which
// must find the same player with the changes in place.
TEST_F(BackendApiTest, NewThenReturningLoginWithTheSameCustomId) {
  Start();
  json first = Login("device-0123456789abcdef");
  EXPECT_TRUE(first["newlyCreated"].get<bool>());
  const std::string id = first["playerId"];
  EXPECT_FALSE(first["sessionTicket"].get<std::string>().empty());
  // The expiry is one day after the fixture's clock, which therefore starts at
  // 2026-12-23T00:00:00Z. The dates in the other tests build on that start.
  EXPECT_EQ(first["ticketExpires"], "2026-12-24T00:00:00.000Z");  // a day
  const json& payload = first["payload"];
  // The starting balance of a new player; the sums in the currency test begin from it.
  EXPECT_EQ(payload["currency"]["CN"], 1000);
  EXPECT_TRUE(payload["playerData"].empty());
  EXPECT_EQ(payload["profile"]["playerId"], id);
  EXPECT_EQ(payload["accountInfo"]["customId"], "device-0123456789abcdef");
  ASSERT_EQ(payload["statistics"].size(), 2u);
  // Every key the game reads at login is there from the first start.
  for (const char* key : {"roomgameversion_v2020", "crosspromotiondata_v2020", "adconfig_v2020",
                          "gameconfig_v2020", "shareurl_v2020", "gameredirectconfig_v2020",
                          "showinterstitialonlaunch", "interstitialonlaunchfrequency", "enableVoiceChat"}) {
    ASSERT_TRUE(payload["titleData"].contains(key)) << key;
    EXPECT_TRUE(payload["titleData"][key].is_string()) << key;
  }
  // Title data values are strings, even where they hold JSON, so the content has to be parsed a
  // second time.
  EXPECT_EQ(json::parse(payload["titleData"]["roomgameversion_v2020"].get<std::string>())["roomVerAndroid"],
            0);

  const std::string ticket = first["sessionTicket"];
  ASSERT_EQ(Call("player-data/update", json{{"data", {{"playerXP", "40"}}}}, ticket).status, 200);
  ASSERT_EQ(Call("display-name/update", json{{"displayName", "Ada"}}, ticket).status, 200);
  ASSERT_EQ(Call("avatar-url/update", json{{"avatarUrl", "7"}}, ticket).status, 200);

  // One minute in milliseconds; it shows up as 00:01:00 in the renewed expiry below.
  Advance(60000);
  json again = Login("device-0123456789abcdef");
  EXPECT_FALSE(again["newlyCreated"].get<bool>());
  EXPECT_EQ(again["playerId"], id);
  EXPECT_EQ(again["payload"]["playerData"]["playerXP"]["value"], "40");
  // The update named no permission, so this is the default.
  EXPECT_EQ(again["payload"]["playerData"]["playerXP"]["permission"], "Private");
  EXPECT_EQ(again["payload"]["profile"]["displayName"], "Ada");
  EXPECT_EQ(again["payload"]["profile"]["avatarUrl"], "7");
  EXPECT_EQ(again["ticketExpires"], "2026-12-24T00:01:00.000Z");  // renewed by logging in again

  // With createAccount off, an unknown id is answered with an error instead of a new account.
  Reply missing = Call("login", json{{"customId", "never-seen-device"}, {"createAccount", false}}, "");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(Code(missing), 1001);
}

TEST_F(BackendApiTest, TicketsAreCheckedOnEveryCall) {
  Start();
  const std::string ticket = Login("ticket-owner-1")["sessionTicket"];
  EXPECT_EQ(Call("account-info/get", json::object(), ticket).status, 200);

  std::string forged = ticket;
  // Changes one character in the middle; the choice between A and B makes sure that it really
  // differs from the one it replaces.
  forged[forged.size() / 2] = forged[forged.size() / 2] == 'A' ? 'B' : 'A';
  for (const std::string& bad : {std::string(), forged, std::string("not-a-ticket"), ticket + "x"}) {
    Reply r = Call("account-info/get", json::object(), bad);
    EXPECT_EQ(r.status, 401) << bad;
    EXPECT_EQ(Code(r), 1074);
    EXPECT_EQ(r.body["error"], "NotAuthenticated");
    EXPECT_FALSE(r.body["errorMessage"].get<std::string>().empty());
  }
  // A ticket minted with another secret is as good as forged.
  auto other = services::TicketAuthority::FromSecret("another-secret-entirely-xyz");
  // Player id, expiry and clock are all genuine, so the secret is the only thing left that can
  // cause the refusal.
  const std::string foreign =
      other->Issue(Login("ticket-owner-2")["playerId"].get<std::string>(), std::chrono::hours(1),
                   services::Clock::time_point(std::chrono::milliseconds(nowMs_.load())));
  EXPECT_EQ(Call("friends/get", json::object(), foreign).status, 401);

  // 24 hours and one second in milliseconds, just past the one-day life of the ticket from the
  // login above.
  Advance(24LL * 3600 * 1000 + 1000);
  EXPECT_EQ(Call("account-info/get", json::object(), ticket).status, 401);
}

// Alice stores one private and one public entry; Bob then tries to read and to overwrite them with
// his own valid ticket, naming her player id in the body.
TEST_F(BackendApiTest, AnotherPlayersPrivateDataIsNeverReadableAndNothingOfItWritable) {
  Start();
  json alice = Login("alice-device");
  json bob = Login("bob-device");
  const std::string a = alice["sessionTicket"], b = bob["sessionTicket"], aliceId = alice["playerId"];
  // No permission is given, so this entry is private; the next one is made public explicitly.
  ASSERT_EQ(Call("player-data/update", json{{"data", {{"achievements", "{}"}}}}, a).status, 200);
  ASSERT_EQ(Call("player-data/update", json{{"data", {{"shown", "hi"}}}, {"permission", "Public"}}, a).status,
            200);

  // The owner sees both entries, Bob only the public one.
  Reply own = Call("player-data/get", json::object(), a);
  EXPECT_EQ(own.body["data"].size(), 2u);
  Reply peek = Call("player-data/get", json{{"playerId", aliceId}}, b);
  ASSERT_EQ(peek.status, 200);
  EXPECT_EQ(peek.body["data"].size(), 1u);
  EXPECT_EQ(peek.body["data"]["shown"]["value"], "hi");
  // Asking for the private key by name does not help: it is left out of the answer rather than
  // reported.
  EXPECT_FALSE(Call("player-data/get", json{{"playerId", aliceId}, {"keys", {"achievements"}}}, b)
                   .body["data"]
                   .contains("achievements"));

  // The ticket decides who may be written to. A playerId in the body that differs from the
  // ticket's owner is refused with 403, not ignored.
  for (const auto& [op, body] : std::vector<std::pair<std::string, json>>{
           {"player-data/update", {{"playerId", aliceId}, {"data", {{"shown", "pwned"}}}}},
           {"display-name/update", {{"playerId", aliceId}, {"displayName", "Pwned"}}},
           {"avatar-url/update", {{"playerId", aliceId}, {"avatarUrl", "3"}}}}) {
    Reply r = Call(op, body, b);
    EXPECT_EQ(r.status, 403) << op;
    EXPECT_EQ(Code(r), 1089) << op;
  }
  // Read back as Alice, to show that the refused update left no trace.
  EXPECT_EQ(Call("player-data/get", json::object(), a).body["data"]["shown"]["value"], "hi");

  Reply info = Call("account-info/get", json{{"playerId", aliceId}}, b);
  ASSERT_EQ(info.status, 200);
  EXPECT_FALSE(info.body["accountInfo"].contains("customId"));  // the guest credential stays private
  // Well-formed but belonging to nobody, so the answer is the not-found code 1001, the same as for
  // an unknown customId.
  EXPECT_EQ(Code(Call("account-info/get", json{{"playerId", "FFFFFFFFFFFFFFFF"}}, b)), 1001);
}

// One request and the status it must get. Where that is 400, the loop also expects error code
// 1000.
struct RuleCase {
  const char* op;
  json body;
  int status;
};

// The cases run in order for one player and one ticket, so what an accepted case writes is still
// stored when the next one runs.
TEST_F(BackendApiTest, InputRules) {
  Start();
  const std::string t = Login("rules-device")["sessionTicket"];
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, \x01
  // would swallow the d, e and f.
  std::string control =
      "abc\x01"
      "defg";
  json tenKeys, elevenKeys;
  for (int i = 0; i < 10; ++i)
    tenKeys["k" + std::to_string(i)] = "v";
  // The two objects differ by a single key, which puts the limit exactly between ten and eleven.
  elevenKeys = tenKeys;
  elevenKeys["k10"] = "v";
  // Most limits are tested from both sides: a customId of 6 to 128 characters, a display name of 3
  // to 25, a value of up to 32768 bytes, 1 to 100 leaderboard rows. The key limit holds for one
  // update, not for the player: after the ten keys are stored, an eleventh called "big" is still
  // accepted.
  const std::vector<RuleCase> cases = {
      {"login", {{"customId", "12345"}}, 400},
      {"login", {{"customId", "123456"}}, 200},
      {"login", {{"customId", std::string(128, 'x')}}, 200},
      {"login", {{"customId", std::string(129, 'x')}}, 400},
      {"login", {{"customId", control}}, 400},
      {"login", {{"customId", 123456}}, 400},
      {"login", json::object(), 400},
      {"display-name/update", {{"displayName", "Al"}}, 400},
      {"display-name/update", {{"displayName", "Ali"}}, 200},
      {"display-name/update", {{"displayName", "Zoë"}}, 200},  // three characters, four bytes
      {"display-name/update", {{"displayName", std::string(25, 'n')}}, 200},
      {"display-name/update", {{"displayName", std::string(26, 'n')}}, 400},
      {"display-name/update", {{"displayName", "tab\tname"}}, 400},
      {"display-name/update", {{"displayName", std::string(1000, 'n')}}, 400},
      {"display-name/update", {{"displayName", "     "}}, 400},
      {"display-name/update", {{"displayName", "\u00a0\u00a0\u00a0"}}, 400},  // no-break spaces only
      {"display-name/update", {{"displayName", "\u3000\u200b\u3000"}}, 400},  // wide and zero-width
      {"display-name/update", {{"displayName", "ab\u0085cd"}}, 400},          // C1 line break
      {"display-name/update", {{"displayName", "ab\u2028cd"}}, 400},          // line separator
      {"display-name/update",
       {{"displayName",
         "ab\x7f"
         "cd"}},
       400},
      {"display-name/update", {{"displayName", "Jo\u00a0Ann"}}, 200},  // a no-break space inside is a name
      {"display-name/update", {{"displayName", "\xe6\x9d\x8e\xe5\xb0\x8f\xe9\xbe\x99"}}, 200},
      {"player-data/update", {{"data", tenKeys}}, 200},
      {"player-data/update", {{"data", elevenKeys}}, 400},
      {"player-data/update", {{"data", {{"big", std::string(32768, 'v')}}}}, 200},
      {"player-data/update", {{"data", {{"big", std::string(32769, 'v')}}}}, 400},
      {"player-data/update", {{"data", {{"n", 5}}}}, 400},
      {"player-data/update", {{"data", json::object()}}, 400},
      {"player-data/update", {{"data", {{"k", "v"}}}, {"permission", "Secret"}}, 400},
      {"leaderboard/get", {{"statisticName", "HighScoreLeaderboard"}, {"maxResultsCount", 100}}, 200},
      {"leaderboard/get", {{"statisticName", "HighScoreLeaderboard"}, {"maxResultsCount", 101}}, 400},
      {"leaderboard/get", {{"statisticName", "HighScoreLeaderboard"}, {"maxResultsCount", 0}}, 400},
      {"leaderboard/get", {{"statisticName", "Nope"}}, 404},
      {"currency/add", {{"currency", "CN"}, {"amount", -5}}, 400},
      {"currency/add", {{"currency", "XX"}, {"amount", 5}}, 400},
      {"currency/add", {{"currency", "CN"}, {"amount", 2.5}}, 400},
      {"news/get", {{"count", 101}}, 400},
      {"friends/add", {{"friendPlayerId", "FFFFFFFFFFFFFFFF"}}, 404},
  };
  for (const auto& c : cases) {
    Reply r = Call(c.op, c.body, t);
    // The request is cut to 80 characters in the message, as some bodies exceed 32 KB.
    EXPECT_EQ(r.status, c.status) << c.op << " " << c.body.dump().substr(0, 80) << " -> " << r.body.dump();
    if (c.status == 400) {
      EXPECT_EQ(Code(r), 1000) << c.op;
    }
  }
  // Texts that are not a JSON object: an array, a truncated object, a string and null. Passed as
  // std::string, they are sent as they stand.
  for (const char* raw : {"[1,2]", "{\"customId\":", "\"text\"", "null"}) {
    Reply r = Call("login", std::string(raw), std::string());
    EXPECT_EQ(r.status, 400) << raw;
    EXPECT_EQ(Code(r), 1000) << raw;
  }
  EXPECT_EQ(Call("no-such/op", json::object(), t).status, 404);
}

// With {5, 1} a player has five calls at once and regains one per second. The sixth call at the
// same instant is refused and told to wait one second; after exactly that the next one passes.
TEST_F(BackendApiTest, RateLimitAnswers429WithRetryAfter) {
  // Has to be set before Start(), which builds the service from the options.
  options_.rateLimit = {5, 1};
  Start();
  const std::string t = Login("busy-device")["sessionTicket"];
  // All five must pass, which also shows that the login just before does not use up the player's
  // budget.
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(Call("friends/get", json::object(), t).status, 200) << i;
  Reply limited = Call("friends/get", json::object(), t);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(Code(limited), 1199);
  EXPECT_EQ(limited.retryAfter, 1);
  Advance(1000);
  EXPECT_EQ(Call("friends/get", json::object(), t).status, 200);
  // Another player's budget is its own.
  EXPECT_EQ(
      Call("friends/get", json::object(), Login("calm-device")["sessionTicket"].get<std::string>()).status,
      200);
}

// 1000 coins at the start plus 250 make 1250; taking 1250 leaves exactly 0, which is allowed. One
// coin more is refused as a whole.
TEST_F(BackendApiTest, CurrencyAddAndSubtractNeverBelowZero) {
  Start();
  const std::string t = Login("coin-device")["sessionTicket"];
  Reply add = Call("currency/add", json{{"currency", "CN"}, {"amount", 250}}, t);
  ASSERT_EQ(add.status, 200);
  EXPECT_EQ(add.body["balance"], 1250);
  EXPECT_EQ(Call("currency/subtract", json{{"currency", "CN"}, {"amount", 1250}}, t).body["balance"], 0);
  Reply refused = Call("currency/subtract", json{{"currency", "CN"}, {"amount", 1}}, t);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(Code(refused), 1059);
  // Another login reads the stored balance, so the refused subtraction is shown to have changed
  // nothing.
  EXPECT_EQ(Login("coin-device")["payload"]["currency"]["CN"], 0);
}

// The boards are fed by the gamesWon entry of the player data, not by a call of their own. The
// clock then runs from Wednesday to the last second of Sunday and one second on, to catch the
// weekly reset on both sides.
TEST_F(BackendApiTest, LeaderboardsCountGamesWonAndTheWeekResetsMondayUtc) {
  Start();
  json a = Login("board-aaaa"), b = Login("board-bbbb");
  const std::string ta = a["sessionTicket"];
  std::string tb = b["sessionTicket"];
  Call("display-name/update", json{{"displayName", "Alice"}}, ta);
  Call("avatar-url/update", json{{"avatarUrl", "4"}}, ta);
  // Two reports by the same player: the board must show 5, not the sum 7.
  Call("player-data/update", json{{"data", {{"gamesWon", "2"}}}}, ta);
  Call("player-data/update", json{{"data", {{"gamesWon", "5"}}}}, ta);
  Call("player-data/update", json{{"data", {{"gamesWon", "3"}}}}, tb);

  Reply weekly =
      Call("leaderboard/get", json{{"statisticName", "WeeklyLeaderboard"}, {"maxResultsCount", 100}}, tb);
  ASSERT_EQ(weekly.status, 200);
  EXPECT_EQ(weekly.body["nextReset"], "2026-12-28T00:00:00.000Z");
  ASSERT_EQ(weekly.body["leaderboard"].size(), 2u);
  // Positions count from 0, so the leader has position 0.
  const json& top = weekly.body["leaderboard"][0];
  EXPECT_EQ(top["position"], 0);
  EXPECT_EQ(top["playerId"], a["playerId"]);
  EXPECT_EQ(top["displayName"], "Alice");
  EXPECT_EQ(top["statValue"], 5);
  EXPECT_EQ(top["avatarUrl"], "4");

  // Five days less one second after Wednesday 2026-12-23T00:00:00Z is Sunday the 27th, 23:59:59.
  // The LL suffix keeps the product, 431,999,000 ms, in 64-bit arithmetic.
  Advance((5LL * 86400 - 1) * 1000);          // Sunday 23:59:59
  tb = Login("board-bbbb")["sessionTicket"];  // the first ticket has expired meanwhile
  EXPECT_EQ(
      Call("leaderboard/get", json{{"statisticName", "WeeklyLeaderboard"}}, tb).body["leaderboard"].size(),
      2u);
  // The ticket renewed a second ago is still valid, so an empty board can only come from the new
  // week.
  Advance(1000);  // Monday 00:00:00
  Reply fresh = Call("leaderboard/get", json{{"statisticName", "WeeklyLeaderboard"}}, tb);
  EXPECT_TRUE(fresh.body["leaderboard"].empty());
  EXPECT_EQ(fresh.body["nextReset"], "2027-01-04T00:00:00.000Z");
  Reply allTime = Call("leaderboard/get", json{{"statisticName", "HighScoreLeaderboard"}}, tb);
  ASSERT_EQ(allTime.body["leaderboard"].size(), 2u);
  // Bob's 3 wins still stand second in the all-time board, which the new week does not touch.
  EXPECT_EQ(allTime.body["leaderboard"][1]["statValue"], 3);
  json stats = Call("statistics/get", json::object(), tb).body["statistics"];
  // The weekly version is the start of the week in Unix seconds: 1798416000 is
  // 2026-12-28T00:00:00Z. The all-time version stays 0. The weekly entry is still listed with
  // value 0, although the weekly board itself has no rows.
  EXPECT_EQ(stats,
            (json::array({{{"statisticName", "HighScoreLeaderboard"}, {"value", 3}, {"version", 0}},
                          {{"statisticName", "WeeklyLeaderboard"}, {"value", 0}, {"version", 1798416000}}})));
}

// Adding a friend works in one direction: after Alice adds Bob, he is in her list while his own
// stays empty. Adding him twice is a conflict, adding herself is invalid input.
TEST_F(BackendApiTest, FriendsWithNamesAndAvatars) {
  Start();
  json a = Login("friendly-aaaa"), b = Login("friendly-bbbb");
  const std::string ta = a["sessionTicket"], tb = b["sessionTicket"];
  Call("display-name/update", json{{"displayName", "Bobby"}}, tb);
  Call("avatar-url/update", json{{"avatarUrl", "2"}}, tb);
  ASSERT_EQ(Call("friends/add", json{{"friendPlayerId", b["playerId"]}}, ta).status, 200);
  Reply again = Call("friends/add", json{{"friendPlayerId", b["playerId"]}}, ta);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(Code(again), 1183);
  EXPECT_EQ(Code(Call("friends/add", json{{"friendPlayerId", a["playerId"]}}, ta)), 1000);
  json friends = Call("friends/get", json::object(), ta).body["friends"];
  ASSERT_EQ(friends.size(), 1u);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(friends[0], (json{{"playerId", b["playerId"]}, {"displayName", "Bobby"}, {"avatarUrl", "2"}}));
  EXPECT_TRUE(Call("friends/get", json::object(), tb).body["friends"].empty());
}

TEST_F(BackendApiTest, TitleDataAndNewsFilesArePickedUpWithoutRestart) {
  Start();
  const std::string t = Login("news-reader")["sessionTicket"];
  Reply news = Call("news/get", json{{"count", 1}}, t);
  ASSERT_EQ(news.body["news"].size(), 1u);
  // This entry is there before the test writes any news file of its own.
  EXPECT_EQ(news.body["news"][0]["title"], "Welcome to Ruvo");

  // The older entry comes first in the file and the newer one first in the answer, so the order
  // must come from the timestamps. The temporary stream closes with the statement, so the next
  // call finds the complete text.
  std::ofstream(dir_ / "news.json") << R"([{"title":"Old","body":"a","timestamp":"2026-01-01T00:00:00.000Z"},
    {"title":"Newest","body":"b","timestamp":"2026-12-22T00:00:00.000Z"}])";
  std::ofstream(dir_ / "title-data.json")
      << R"({"enableVoiceChat":"true","adconfig_v2020":{"showbanner":false}})";
  news = Call("news/get", json::object(), t);
  ASSERT_EQ(news.body["news"].size(), 2u);
  EXPECT_EQ(news.body["news"][0]["title"], "Newest");
  json title = Login("news-reader")["payload"]["titleData"];
  EXPECT_EQ(title["enableVoiceChat"], "true");
  EXPECT_EQ(Call("title-data/get", json{{"keys", {"enableVoiceChat"}}}, t).body["data"],
            (json{{"enableVoiceChat", "true"}}));
  // A value that is an object in the file reaches the client as a string of compact JSON, which
  // keeps the rule that title data values are strings.
  EXPECT_EQ(title["adconfig_v2020"], "{\"showbanner\":false}");

  // Left broken on purpose, as if someone saved a half-edited file while the server runs.
  std::ofstream(dir_ / "title-data.json") << "{ broken";
  EXPECT_EQ(Login("news-reader")["payload"]["titleData"]["enableVoiceChat"], "true");  // the last good copy
}

// A store that has lost its database: every call fails the way SQLite failures surface.
class UnavailableStore : public storage::Store {
 public:
  // The overrides all end here. [[noreturn]] tells the compiler that control does not come back,
  // so those with a result need no return statement.
  [[noreturn]] static void Down() { throw storage::StoreUnavailable("disk I/O error"); }
  std::optional<storage::LoginOutcome> LoginWithCustomId(const std::string&, bool,
                                                         const std::map<std::string, int64_t>&,
                                                         int64_t) override {
    Down();
  }
  std::optional<storage::Account> GetAccount(const std::string&) override { Down(); }
  bool SetDisplayName(const std::string&, const std::string&, storage::RequestKey*) override { Down(); }
  bool SetAvatarUrl(const std::string&, const std::string&, storage::RequestKey*) override { Down(); }
  std::map<std::string, storage::DataRecord> GetPlayerData(const std::string&, bool,
                                                           const std::vector<std::string>&, size_t) override {
    Down();
  }
  bool UpdatePlayerData(const std::string&, const std::vector<storage::DataWrite>&, int64_t, size_t,
                        storage::RequestKey*) override {
    Down();
  }
  std::map<std::string, int64_t> GetBalances(const std::string&) override { Down(); }
  storage::CurrencyChange ChangeBalance(const std::string&, const std::string&, int64_t, int64_t,
                                        storage::RequestKey*) override {
    Down();
  }
  std::vector<storage::Statistic> GetStatistics(const std::string&, int64_t) override { Down(); }
  std::vector<storage::LeaderboardRow> GetLeaderboard(const std::string&, int, int, int64_t) override {
    Down();
  }
  storage::FriendOutcome AddFriend(const std::string&, const std::string&, int64_t,
                                   storage::RequestKey*) override {
    Down();
  }
  std::vector<storage::Friend> GetFriends(const std::string&) override { Down(); }
  std::vector<storage::AchievementProgress> GetAchievements(const std::string&) override { Down(); }
  storage::AchievementAdvance AdvanceAchievement(const std::string&, const storage::AchievementStep&, int64_t,
                                                 storage::RequestKey*) override {
    Down();
  }
  bool StartAdView(const storage::AdView&) override { Down(); }
  storage::AdViewCompletion CompleteAdView(const std::string&, const std::string&, int64_t, int64_t,
                                           storage::RequestKey*, const std::string&) override {
    Down();
  }
  std::optional<int64_t> WheelWaitStart(const std::string&, int64_t) override { Down(); }
  storage::WheelResult SpinWheel(const std::string&, const storage::WheelSpin&, int64_t,
                                 storage::RequestKey*) override {
    Down();
  }
  storage::DailyRewardResult ClaimDailyReward(const std::string&, const storage::DailyRewardClaim&, int64_t,
                                              storage::RequestKey*) override {
    Down();
  }
};

TEST_F(BackendApiTest, StoreUnavailableAnswers1123) {
  // Put in place before Start(), so that the service is built on the failing store.
  store_ = std::make_shared<UnavailableStore>();
  Start();
  Reply login = Call("login", json{{"customId", "offline-store"}}, "");
  EXPECT_EQ(login.status, 503);
  EXPECT_EQ(Code(login), 1123);
  EXPECT_EQ(login.body["error"], "ServiceUnavailable");
  // Login needs the store, so no ticket can be had that way. The fixture's own authority signs one
  // for an id that was never registered.
  const std::string ticket =
      authority_->Issue("0123456789ABCDEF", std::chrono::hours(1),
                        services::Clock::time_point(std::chrono::milliseconds(nowMs_.load())));
  // Code 1123 and not 1074 shows that the ticket was accepted and the call got as far as the
  // store.
  EXPECT_EQ(Code(Call("currency/add", json{{"currency", "CN"}, {"amount", 1}}, ticket)), 1123);
}

}  // namespace
}  // namespace ruvo::backend::testing
