// What one player, or one unauthenticated client, can make the backend grant, store and hold in memory,
// over HTTP on 127.0.0.1.
#include <boost/asio/write.hpp>
#include <thread>

#include "backend_api_fixture.h"

namespace ruvo::backend::testing {
namespace {
using nlohmann::json;
namespace beast = boost::beast;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct RawAnswer {
  int status = 0;  // 0: no answer within the wait
  json body;
  bool keepAlive = true;
};

// A client that sends a request head and only `bodyBytes` of the body it declares, then waits for the
// answer without sending more.
class PartialUpload {
 public:
  PartialUpload(uint16_t port, const std::string& operation, const std::string& ticket, size_t declaredBytes,
                size_t bodyBytes = 0)
      : stream_(io_) {
    stream_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    std::string head = "POST /api/" + operation + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!ticket.empty()) head += "Authorization: Bearer " + ticket + "\r\n";
    head += "Content-Type: application/json\r\nContent-Length: " + std::to_string(declaredBytes) + "\r\n\r\n";
    net::write(stream_.socket(), net::buffer(head));
    Send(bodyBytes);
  }
  void Send(size_t bytes) {
    const std::string chunk(bytes, ' ');
    beast::error_code ignored;  // a refused upload may find the sending side closed
    net::write(stream_.socket(), net::buffer(chunk), ignored);
  }
  RawAnswer Read(std::chrono::seconds wait = std::chrono::seconds(10)) {
    stream_.expires_after(wait);
    beast::flat_buffer buffer;
    beast::http::response<beast::http::string_body> response;
    beast::error_code ec;
    beast::http::read(stream_, buffer, response, ec);
    if (ec) return {};
    return {static_cast<int>(response.result_int()), json::parse(response.body(), nullptr, false),
            response.keep_alive()};
  }

 private:
  net::io_context io_;
  beast::tcp_stream stream_;
};

class BackendLimitsTest : public BackendApiTest {
 protected:
  // Waits until the server holds `bytes` of bodies; the uploads above reach it asynchronously.
  bool InFlightReaches(size_t bytes) {
    for (int i = 0; i < 1000; ++i) {
      if (server_->InFlightBytes() == bytes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  json DataWrite(const std::string& key, const std::string& value) { return {{"data", {{key, value}}}}; }
};

TEST_F(BackendLimitsTest, TheWeeklyBoardCountsFromTheWeeksHighestValueAndCountersStayInRange) {
  Start();
  const std::string t = Login("farmer-device")["sessionTicket"];
  auto weekly = [&] {
    Reply board = Call("leaderboard/get", json{{"statisticName", "WeeklyLeaderboard"}}, t);
    return board.body["leaderboard"].empty() ? json(0) : board.body["leaderboard"][0]["statValue"];
  };
  // Back down to zero and up again, over and over: the week's increase is counted once.
  for (const char* value : {"5", "0", "5", "0", "5", "3", "5"})
    ASSERT_EQ(Call("player-data/update", DataWrite("gamesWon", value), t).status, 200) << value;
  EXPECT_EQ(weekly(), 5);
  // A lower write leaves the stored counter as it was, so the next login does not go backwards.
  EXPECT_EQ(Login("farmer-device")["payload"]["playerData"]["gamesWon"]["value"], "5");
  ASSERT_EQ(Call("player-data/update", DataWrite("gamesWon", "7"), t).status, 200);
  EXPECT_EQ(weekly(), 7);

  for (const char* key : {"gamesWon", "gamesPlayed", "playerXP"}) {
    for (const char* bad : {"9223372036854775807", "2147483648", "-1", "1.5", "+3", "", "abc", " 4"}) {
      Reply r = Call("player-data/update", DataWrite(key, bad), t);
      EXPECT_EQ(r.status, 400) << key << " " << bad;
      EXPECT_EQ(Code(r), 1208) << key << " " << bad;
      EXPECT_EQ(r.body["error"], "ValueOutOfRange");
    }
  }
  EXPECT_EQ(Call("player-data/update", DataWrite("playerXP", "2147483647"), t).status, 200);
  EXPECT_EQ(Code(Call("player-data/update", json{{"data", {{"gamesWon", nullptr}}}}, t)), 1000);
  EXPECT_EQ(weekly(), 7);
}

TEST_F(BackendLimitsTest, CoinsAClientGrantsItselfAreBoundedPerCallPerHourAndInTotal) {
  options_.limits.coinsPerHour = {5000, 5000 / 3600.0};
  options_.limits.maxBalance = 10000;
  Start();
  const std::string t = Login("greedy-device")["sessionTicket"];
  auto add = [&](int64_t amount) {
    return Call("currency/add", json{{"currency", "CN"}, {"amount", amount}}, t);
  };

  Reply huge = add(2147483647);
  EXPECT_EQ(huge.status, 400);
  EXPECT_EQ(Code(huge), 1206);
  EXPECT_EQ(huge.body["error"], "AmountAboveLimit");
  EXPECT_EQ(Code(add(2001)), 1206);
  EXPECT_EQ(add(2000).body["balance"], 3000);  // the largest stake's winnings: 500 from each of four seats
  EXPECT_EQ(add(2000).body["balance"], 5000);
  EXPECT_EQ(add(1000).body["balance"], 6000);
  Reply spent = add(500);  // the hour's 5000 are granted
  EXPECT_EQ(spent.status, 429);
  EXPECT_EQ(Code(spent), 1207);
  EXPECT_EQ(spent.retryAfter, 360);  // 500 coins at 5000 an hour
  Advance(360'000);
  EXPECT_EQ(add(500).status, 200);

  // Taking coins is not budgeted; the balance has a ceiling, and a refused grant costs no budget.
  EXPECT_EQ(Call("currency/subtract", json{{"currency", "CN"}, {"amount", 6000}}, t).body["balance"], 500);
  Advance(3600'000);
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(add(1000).status, 200) << i;
  EXPECT_EQ(add(1000).body["balance"], 5500);
  Advance(3600'000);
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(add(2000).status, 200) << i;
  Reply ceiling = add(1000);  // 9500 + 1000 > 10000
  EXPECT_EQ(ceiling.status, 409);
  EXPECT_EQ(Code(ceiling), 1205);
  EXPECT_EQ(add(500).body["balance"], 10000);
  EXPECT_EQ(Login("greedy-device")["payload"]["currency"]["CN"], 10000);
}

TEST_F(BackendLimitsTest, CountersGrowOnlyByAPlausibleStep) {
  options_.limits.counterGrowth = {30, 1 / 20.0};
  Start();
  const std::string t = Login("lucky-device")["sessionTicket"];
  auto write = [&](const char* key, int value) {
    return Call("player-data/update", DataWrite(key, std::to_string(value)), t);
  };
  Reply leap = write("gamesWon", 31);
  EXPECT_EQ(leap.status, 409);
  EXPECT_EQ(Code(leap), 1209);
  EXPECT_EQ(leap.body["error"], "StatisticStepTooLarge");
  EXPECT_EQ(write("gamesWon", 30).status, 200);  // games won while the writes could not get through
  Reply fast = write("gamesWon", 31);
  EXPECT_EQ(fast.status, 429);
  EXPECT_EQ(Code(fast), 1210);
  EXPECT_EQ(fast.retryAfter, 20);                   // one game per 20 s
  EXPECT_EQ(write("gamesPlayed", 30).status, 200);  // a budget of its own
  Advance(20'000);
  EXPECT_EQ(write("gamesWon", 31).status, 200);
  EXPECT_EQ(write("gamesWon", 31).status, 200);  // the same value again grows nothing
  EXPECT_EQ(write("gamesWon", 12).status, 200);  // nor does a lower one
  // A refused write changes nothing, the weekly board included.
  EXPECT_EQ(Code(write("gamesWon", 500)), 1209);
  Reply board = Call("leaderboard/get", json{{"statisticName", "WeeklyLeaderboard"}}, t);
  EXPECT_EQ(board.body["leaderboard"][0]["statValue"], 31);
  EXPECT_EQ(Login("lucky-device")["payload"]["playerData"]["gamesWon"]["value"], "31");
}

// What the game writes in an evening, at its own pace, stays within every default limit.
TEST_F(BackendLimitsTest, AnEveningOfPlayStaysWithinTheDefaults) {
  Start();
  const std::string t = Login("regular-device")["sessionTicket"];
  json achievements = json::array();
  for (int i = 0; i < 40; ++i)
    achievements.push_back({{"_achievementID", "achievement" + std::to_string(i)},
                            {"_completedSteps", 3},
                            {"_stepsToComplete", 25},
                            {"_completed", false}});
  const std::string record = json{{"achievements", achievements}}.dump();
  ASSERT_EQ(Call("player-data/update", DataWrite("achievements", record), t).status, 200);
  ASSERT_EQ(Call("player-data/update", DataWrite("playerXP", "0"), t).status, 200);
  for (int game = 1; game <= 120; ++game) {  // a game every 40 s for 80 minutes, winning every one
    Advance(40'000);
    ASSERT_EQ(Call("currency/subtract", json{{"currency", "CN"}, {"amount", 500}}, t).status, 200) << game;
    ASSERT_EQ(Call("player-data/update", DataWrite("gamesPlayed", std::to_string(game)), t).status, 200)
        << game;
    ASSERT_EQ(Call("currency/add", json{{"currency", "CN"}, {"amount", 2000}}, t).status, 200) << game;
    ASSERT_EQ(Call("player-data/update", DataWrite("gamesWon", std::to_string(game)), t).status, 200) << game;
  }
  // The day's reward is claimed from the backend, which writes its records itself.
  const Reply claim = Call("dailyreward/claim", json::object(), t);
  ASSERT_EQ(claim.status, 200) << claim.body.dump();
  EXPECT_EQ(Login("regular-device")["payload"]["currency"]["CN"],
            1000 + 120 * 1500 + claim.body["rewardPaid"].get<int64_t>());
}

TEST_F(BackendLimitsTest, ABodyWithoutATicketIsRefusedBeforeAnyOfItIsRead) {
  Start();
  const std::string t = Login("honest-device")["sessionTicket"];
  // The whole body is declared and none of it sent: an answer can only come from the head.
  for (const std::string& ticket : {std::string(), std::string("forged.ticket")}) {
    PartialUpload upload(server_->Port(), "player-data/update", ticket, 4'900'000);
    RawAnswer answer = upload.Read();
    EXPECT_EQ(answer.status, 401) << ticket;
    EXPECT_EQ(answer.body.value("code", 0), 1074);
    EXPECT_FALSE(answer.keepAlive);
  }
  // With a ticket, a body above what the operation's largest legal request needs is refused the same way.
  for (const char* operation : {"player-data/update", "login", "currency/add"}) {
    PartialUpload upload(server_->Port(), operation, t, 4'900'000);
    RawAnswer answer = upload.Read();
    EXPECT_EQ(answer.status, 413) << operation;
    EXPECT_EQ(answer.body.value("code", 0), 1094) << operation;
  }
  PartialUpload unknown(server_->Port(), "no-such/op", t, 4'900'000);
  EXPECT_EQ(unknown.Read().status, 404);

  // Many such uploads at once, each sending part of its body: none of it is held.
  std::vector<std::unique_ptr<PartialUpload>> crowd;
  for (int i = 0; i < 50; ++i)
    crowd.push_back(
        std::make_unique<PartialUpload>(server_->Port(), "player-data/update", "", 4'900'000, 65536));
  for (auto& upload : crowd)
    EXPECT_EQ(upload->Read().status, 401);
  EXPECT_TRUE(InFlightReaches(0));  // answers are held until written, so this may take a moment
  EXPECT_EQ(Call("player-data/update", DataWrite("k", "v"), t).status, 200);
}

TEST_F(BackendLimitsTest, BodiesInFlightAreBoundedServerWide) {
  serverOptions_.maxInFlightBytes = 250'000;
  Start();
  const std::string t = Login("uploader-device")["sessionTicket"];
  const std::string body = DataWrite("k", std::string(99'000, 'v')).dump();
  std::vector<std::unique_ptr<PartialUpload>> held;
  for (int i = 0; i < 2; ++i) {
    held.push_back(
        std::make_unique<PartialUpload>(server_->Port(), "player-data/update", t, body.size(), 10));
    ASSERT_TRUE(InFlightReaches((i + 1) * body.size())) << server_->InFlightBytes();
  }
  // A third would take the bodies held past 250,000 bytes: answered at once, before its body is read.
  PartialUpload third(server_->Port(), "player-data/update", t, body.size());
  RawAnswer busy = third.Read();
  EXPECT_EQ(busy.status, 503);
  EXPECT_FALSE(busy.keepAlive);
  EXPECT_TRUE(InFlightReaches(2 * body.size()));

  for (auto& upload : held)
    upload->Send(body.size() - 10);
  for (auto& upload : held)
    EXPECT_EQ(upload->Read().status, 400);  // blanks are no JSON object; what matters is the answer came
  EXPECT_TRUE(InFlightReaches(0));
}

TEST_F(BackendLimitsTest, DataPerPlayerIsBoundedAndLargeAnswersWaitForRoom) {
  options_.limits.maxKeysPerPlayer = 4;
  options_.limits.maxValueBytes = 40'000;
  serverOptions_.maxInFlightBytes = 60'000;
  Start();
  json hoarder = Login("hoarder-device");
  const std::string t = hoarder["sessionTicket"], owner = hoarder["playerId"];
  for (const char* key : {"a", "b"}) {
    ASSERT_EQ(Call("player-data/update",
                   json{{"data", {{key, std::string(40'000, 'x')}}}, {"permission", "Public"}}, t)
                  .status,
              200);
  }
  ASSERT_EQ(Call("player-data/update", json{{"data", {{"c", "c"}}}, {"permission", "Public"}}, t).status,
            200);
  EXPECT_EQ(Code(Call("player-data/update", DataWrite("big", std::string(40'001, 'x')), t)), 1000);
  EXPECT_EQ(Call("player-data/update", DataWrite("d", "d"), t).status, 200);
  Reply full = Call("player-data/update", DataWrite("e", "e"), t);
  EXPECT_EQ(full.status, 409);
  EXPECT_EQ(Code(full), 1211);
  EXPECT_EQ(full.body["error"], "DataQuotaExceeded");
  // A refused write is undone as a whole; changing or deleting what is there still works.
  EXPECT_EQ(Code(Call("player-data/update", json{{"data", {{"c", "changed"}, {"f", "f"}}}}, t)), 1211);
  EXPECT_EQ(Call("player-data/get", json{{"keys", {"c"}}}, t).body["data"]["c"]["value"], "c");
  EXPECT_EQ(Call("player-data/update", DataWrite("d", "changed"), t).status, 200);
  EXPECT_EQ(Call("player-data/update", json{{"data", {{"d", nullptr}, {"e", "e"}}}}, t).status, 200);

  // Answers count against the bodies in flight too: one that does not fit now is a 503 to retry (the
  // owner's login, which carries all its records, among them).
  const std::string other = Login("reader-device")["sessionTicket"];
  Reply small = Call("player-data/get", json{{"playerId", owner}, {"keys", {"c"}}}, other);
  ASSERT_EQ(small.status, 200);
  EXPECT_EQ(small.body["data"].size(), 1u);
  Reply whole = Call("player-data/get", json{{"playerId", owner}}, other);
  EXPECT_EQ(whole.status, 503);
  EXPECT_GE(whole.retryAfter, 1);
  EXPECT_EQ(Call("login", json{{"customId", "hoarder-device"}}, "").status, 503);
  EXPECT_TRUE(InFlightReaches(0));
}

// Records stored before the limits (here written past the backend, as an older server let them be) are
// never built into one answer whole; asking for a few of them still works, and so does changing them.
TEST_F(BackendLimitsTest, RecordsAboveTheLimitsAreReadOnlyAsFarAsAskedFor) {
  options_.limits.maxKeysPerPlayer = 4;
  options_.limits.maxValueBytes = 1000;
  Start();
  json owner = Login("old-hoarder-device");
  const std::string t = owner["sessionTicket"], id = owner["playerId"];
  std::vector<storage::DataWrite> old;
  for (int i = 0; i < 10; ++i)
    old.push_back({"k" + std::to_string(i), std::string(1000, 'x'), true});
  ASSERT_TRUE(store_->UpdatePlayerData(id, old, nowMs_));
  const std::string other = Login("curious-device")["sessionTicket"];

  Reply whole = Call("player-data/get", json{{"playerId", id}}, other);
  EXPECT_EQ(whole.status, 409);
  EXPECT_EQ(Code(whole), 1212);
  EXPECT_EQ(whole.body["error"], "ResultTooLarge");
  EXPECT_EQ(Code(Call("login", json{{"customId", "old-hoarder-device"}}, "")), 1212);
  Reply one = Call("player-data/get", json{{"playerId", id}, {"keys", {"k3"}}}, other);
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one.body["data"]["k3"]["value"].get<std::string>().size(), 1000u);
  EXPECT_EQ(Call("player-data/update", DataWrite("k3", "small"), t).status, 200);
  EXPECT_EQ(Code(Call("player-data/update", DataWrite("k10", "new"), t)), 1211);
}

}  // namespace
}  // namespace ruvo::backend::testing
