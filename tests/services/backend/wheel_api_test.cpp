// The reward wheel over HTTP on 127.0.0.1: the backend draws the sector and pays it, the free spin's wait
// is kept on the server, a paid spin takes its price first, and a retried spin pays once.
#include <deque>
#include <map>

#include "backend_api_fixture.h"
#include "platform/wire/fortune_wheel.h"
#include "services/backend/wheel_draw.h"

namespace ruvo::backend::testing {
namespace {
using nlohmann::json;

class WheelApiTest : public BackendApiTest {
 protected:
  // The draws the service makes, in order; once they run out the first sector's draw.
  void InjectDraws(std::deque<int64_t> draws) {
    draws_ = std::move(draws);
    options_.wheelDraw = [this](int64_t) {
      if (draws_.empty()) return int64_t{1};
      const int64_t r = draws_.front();
      draws_.pop_front();
      return r;
    };
  }
  void LogIn(const std::string& customId = "wheel-spinner-1") {
    json me = Login(customId);
    ticket_ = me["sessionTicket"];
  }
  Reply Spin(const json& body) { return Call("wheel/spin", body, ticket_); }
  json Wheel() { return Call("wheel/get", json::object(), ticket_).body; }
  int64_t Coins() {
    return Call("currency/add", json{{"currency", "CN"}, {"amount", 0}}, ticket_).body.value("balance", -1);
  }

  Reply StartView(const std::string& ticket, const std::string& placement) {
    return Call("ads/start", json{{"placement", placement}}, ticket);
  }
  std::string WheelView(const std::string& ticket) {
    const Reply r = StartView(ticket, std::string(wire::kWheelVideoPlacement));
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body.value("viewId", "");
  }

  std::deque<int64_t> draws_;
  std::string ticket_;
};

// The first look starts the wait; a free spin before it is over is refused with FreeSpinNotDue and pays
// nothing; once due it pays the drawn sector and the wait starts again from that spin.
TEST_F(WheelApiTest, TheFreeSpinIsDueOnlyAfterTheServersWait) {
  InjectDraws({1, 1000});  // every spin draws, the refused one too
  Start();
  LogIn();
  const json first = Wheel();
  ASSERT_EQ(first["sectors"].size(), wire::WheelSectors().size());
  EXPECT_EQ(first["price"], wire::kWheelSpinPrice);
  EXPECT_EQ(first["nextFreeSpinMs"], kStartMs + wire::kWheelFreeSpinWaitMs);
  EXPECT_FALSE(first["freeSpinReady"].get<bool>());

  Advance(wire::kWheelFreeSpinWaitMs - 1000);
  const Reply early = Spin(json{{"free", true}});
  EXPECT_EQ(early.status, 409);
  EXPECT_EQ(Code(early), 1224);
  EXPECT_NE(early.body.value("errorMessage", "").find("due in 1 s"), std::string::npos) << early.body.dump();
  EXPECT_EQ(Wheel()["nextFreeSpinMs"], kStartMs + wire::kWheelFreeSpinWaitMs);  // a refusal restarts nothing

  Advance(1000);
  EXPECT_TRUE(Wheel()["freeSpinReady"].get<bool>());
  const Reply spun = Spin(json{{"free", true}});
  ASSERT_EQ(spun.status, 200) << spun.body.dump();
  const int sector = wire::PickWheelSector(wire::WheelSectors(), 1000);
  EXPECT_EQ(spun.body["sector"], sector);
  EXPECT_EQ(spun.body["prizePaid"], wire::WheelSectors()[sector].value);
  EXPECT_EQ(spun.body["balance"], 1000 + wire::WheelSectors()[sector].value);
  EXPECT_EQ(spun.body["nextFreeSpinMs"], kStartMs + 2 * wire::kWheelFreeSpinWaitMs);
  EXPECT_EQ(Code(Spin(json{{"free", true}})), 1224);
  EXPECT_EQ(Coins(), 1000 + wire::WheelSectors()[sector].value);

  // A new server over the same store keeps the wait.
  server_->Stop();
  server_.reset();
  Start();
  EXPECT_EQ(Wheel()["nextFreeSpinMs"], kStartMs + 2 * wire::kWheelFreeSpinWaitMs);
}

// A patched client that names its sector or prize gets the server's draw and nothing more.
TEST_F(WheelApiTest, AForgedSectorOrPrizePaysOnlyTheServersDraw) {
  InjectDraws({1, 1, 1, 1});  // the first sector, the smallest prize
  Start();
  LogIn();
  const int smallest = wire::WheelSectors()[0].value;
  int64_t expected = 1000;
  for (const json& forged : {json{{"free", false}, {"sector", 7}}, json{{"free", false}, {"prize", 100000}},
                             json{{"free", false}, {"sector", 7}, {"prize", 500}, {"prizePaid", 500}},
                             json{{"free", false}, {"price", 0}, {"balance", 99999}}}) {
    SCOPED_TRACE(forged.dump());
    const Reply r = Spin(forged);
    ASSERT_EQ(r.status, 200) << r.body.dump();
    expected += smallest - wire::kWheelSpinPrice;
    EXPECT_EQ(r.body["sector"], 0);
    EXPECT_EQ(r.body["prizePaid"], smallest);
    EXPECT_EQ(r.body["price"], wire::kWheelSpinPrice);
    EXPECT_EQ(r.body["balance"], expected);
  }
  EXPECT_EQ(Coins(), expected);

  // Input the operation does read, of the wrong type; a spin without a ticket.
  EXPECT_EQ(Code(Spin(json{{"free", "yes"}})), 1000);
  EXPECT_EQ(Code(Call("wheel/spin", json{{"free", false}}, "forged")), 1074);
  EXPECT_EQ(Code(Call("wheel/get", json::object(), std::string())), 1074);
  EXPECT_EQ(Coins(), expected);
}

// A paid spin the balance cannot cover is refused whole: no price taken, no prize paid.
TEST_F(WheelApiTest, APaidSpinBelowThePriceIsRefused) {
  InjectDraws({});
  Start();
  LogIn();
  ASSERT_EQ(Call("currency/subtract", json{{"currency", "CN"}, {"amount", 1000 - wire::kWheelSpinPrice + 1}},
                 ticket_)
                .status,
            200);
  const Reply r = Spin(json{{"free", false}});
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(Code(r), 1059);
  EXPECT_EQ(Coins(), wire::kWheelSpinPrice - 1);
}

// A spin sent again with its idempotency key (a lost answer) is answered as the first time and paid once,
// although the server would draw another sector for a new spin.
TEST_F(WheelApiTest, ARetriedSpinWithItsKeyPaysOnce) {
  const int64_t sum = wire::WheelWeightSum(wire::WheelSectors());
  InjectDraws({sum, 1});
  Start();
  LogIn();
  idempotencyKey_ = "spin-1";
  const Reply first = Spin(json{{"free", false}});
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_FALSE(first.replayed);
  const int last = static_cast<int>(wire::WheelSectors().size()) - 1;
  EXPECT_EQ(first.body["sector"], last);
  const Reply repeat = Spin(json{{"free", false}});
  EXPECT_TRUE(repeat.replayed);
  EXPECT_EQ(repeat.body["sector"], first.body["sector"]);
  EXPECT_EQ(repeat.body["prizePaid"], first.body["prizePaid"]);
  EXPECT_EQ(repeat.body["balance"], first.body["balance"]);
  EXPECT_EQ(Code(Spin(json{{"free", true}})), 1000);  // the same key for another request
  idempotencyKey_.clear();
  EXPECT_EQ(Coins(), 1000 - wire::kWheelSpinPrice + wire::WheelSectors()[last].value);
}

// A video spin pays only for a view of the wheel's placement that the server saw run whole, to its owner,
// once: every other view is refused with its own error and changes nothing. The genuine one counts as the
// free spin long before its wait is over, restarts the wait, and its view pays no coins of its own.
TEST_F(WheelApiTest, AVideoSpinPaysOnlyForTheCallersWholeWheelView) {
  const int64_t sum = wire::WheelWeightSum(wire::WheelSectors());
  InjectDraws({});
  Start();
  LogIn("video-spinner-1");
  const std::string other = Login("video-spinner-2")["sessionTicket"];
  const int64_t firstDue = Wheel()["nextFreeSpinMs"];
  const std::string othersView = WheelView(other);
  const std::string coinView = StartView(ticket_, "rewardedVideo").body["viewId"];
  EXPECT_EQ(StartView(ticket_, std::string(wire::kWheelVideoPlacement)).body["reward"], 0);
  Advance(20'000);
  const std::string coinViewRun = StartView(ticket_, "rewardedVideo").body["viewId"];  // supersedes
  Advance(20'000);
  const std::string superseded = WheelView(ticket_);
  const std::string early = WheelView(ticket_);
  Advance(10'000);

  struct Case {
    const char* what;
    json body;
    int status;
    int code;
  };
  for (const Case& c : {
           Case{"a view id never issued", {{"viewId", std::string(32, 'a')}}, 404, 1220},
           Case{"not a view id", {{"viewId", "../../etc/passwd"}}, 404, 1220},
           Case{"a view id of the wrong type", {{"viewId", 12}}, 400, 1000},
           Case{"another player's view", {{"viewId", othersView}}, 403, 1089},
           Case{"a view of the coins' placement", {{"viewId", coinViewRun}}, 409, 1225},
           Case{"a superseded view", {{"viewId", superseded}}, 409, 1223},
           Case{"a view not run whole", {{"viewId", early}}, 409, 1221},
           Case{"a paid video spin", {{"viewId", early}, {"free", false}}, 400, 1000},
       }) {
    SCOPED_TRACE(c.what);
    const Reply r = Spin(c.body);
    EXPECT_EQ(r.status, c.status) << r.body.dump();
    EXPECT_EQ(Code(r), c.code);
  }
  EXPECT_EQ(Spin(json{{"viewId", early}}).retryAfter, 5);
  // "ads/complete" pays no coins for the wheel's view, and leaves it to its spin.
  EXPECT_EQ(Code(Call("ads/complete", json{{"viewId", early}}, ticket_)), 1225);
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(Wheel()["nextFreeSpinMs"], firstDue);
  EXPECT_FALSE(coinView.empty());

  Advance(5'000);
  draws_ = {sum};
  const Reply spun = Spin(json{{"viewId", early}, {"sector", 0}, {"prize", 100000}});
  ASSERT_EQ(spun.status, 200) << spun.body.dump();
  const int last = static_cast<int>(wire::WheelSectors().size()) - 1;
  const int prize = wire::WheelSectors()[last].value;
  EXPECT_EQ(spun.body["sector"], last);
  EXPECT_EQ(spun.body["prizePaid"], prize);
  EXPECT_EQ(spun.body["price"], 0);
  EXPECT_TRUE(spun.body["video"].get<bool>());
  EXPECT_EQ(spun.body["balance"], 1000 + prize);
  EXPECT_EQ(spun.body["nextFreeSpinMs"],
            spun.body["serverTimeMs"].get<int64_t>() + wire::kWheelFreeSpinWaitMs);
  EXPECT_GT(spun.body["nextFreeSpinMs"].get<int64_t>(), firstDue);

  // Used once: the view neither spins again nor pays coins; the free spin waits its new period.
  EXPECT_EQ(Code(Spin(json{{"viewId", early}})), 1222);
  EXPECT_EQ(Code(Call("ads/complete", json{{"viewId", early}}, ticket_)), 1225);
  EXPECT_EQ(Code(Spin(json{{"free", true}})), 1224);
  EXPECT_EQ(Coins(), 1000 + prize);
  // The other player's own view still spins for its owner.
  EXPECT_EQ(Call("wheel/spin", json{{"viewId", othersView}}, other).status, 200);
}

// A video spin sent again with its idempotency key is answered as the first and paid once; a new view
// spins anew.
TEST_F(WheelApiTest, ARetriedVideoSpinWithItsKeyPaysOnce) {
  const int64_t sum = wire::WheelWeightSum(wire::WheelSectors());
  InjectDraws({});
  Start();
  LogIn();
  const std::string view = WheelView(ticket_);
  Advance(15'000);
  draws_ = {sum, 1};
  idempotencyKey_ = "video-spin-1";
  const Reply first = Spin(json{{"viewId", view}});
  ASSERT_EQ(first.status, 200) << first.body.dump();
  const Reply repeat = Spin(json{{"viewId", view}});
  EXPECT_TRUE(repeat.replayed);
  EXPECT_EQ(repeat.status, 200);
  EXPECT_EQ(repeat.body["sector"], first.body["sector"]);
  EXPECT_EQ(repeat.body["balance"], first.body["balance"]);
  idempotencyKey_.clear();
  const int last = static_cast<int>(wire::WheelSectors().size()) - 1;
  EXPECT_EQ(Coins(), 1000 + wire::WheelSectors()[last].value);

  const std::string next = WheelView(ticket_);
  Advance(15'000);
  const Reply again = Spin(json{{"viewId", next}});
  ASSERT_EQ(again.status, 200) << again.body.dump();
  EXPECT_EQ(again.body["sector"], 0);
  EXPECT_EQ(Coins(), 1000 + wire::WheelSectors()[last].value + wire::WheelSectors()[0].value);
}

// Every unit of weight is one draw: walking the draws 1 to the sum lands on each sector exactly its weight
// of times, and the boundaries of each sector's run belong to it.
TEST(WheelDraw, EachSectorWinsExactlyItsWeightOfTheDraws) {
  const auto sectors = wire::WheelSectors();
  const int64_t sum = wire::WheelWeightSum(sectors);
  std::map<int, int64_t> wins;
  for (int64_t r = 1; r <= sum; ++r)
    ++wins[wire::PickWheelSector(sectors, r)];
  ASSERT_EQ(wins.size(), sectors.size());
  for (size_t i = 0; i < sectors.size(); ++i)
    EXPECT_EQ(wins[static_cast<int>(i)], sectors[i].weight) << "sector " << i;

  const wire::WheelSector small[] = {{10, 100}, {20, 100}, {30, 200}};
  struct Case {
    int64_t r;
    int sector;
  } cases[] = {{0, -1}, {1, 0}, {100, 0}, {101, 1}, {200, 1}, {201, 2}, {400, 2}, {401, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(wire::PickWheelSector(small, c.r), c.sector) << c.r;
  const wire::WheelSector none[] = {{10, 0}, {20, -5}};
  EXPECT_EQ(wire::PickWheelSector(none, 1), -1);
}

// The server's generator stays inside 1 to the sum and reaches both ends; a seed repeats its sequence, so
// a draw a test relies on is the same every run.
TEST(WheelDraw, TheSeededGeneratorCoversTheWholeRange) {
  WheelDraw draw = SeededWheelDraw(42);
  WheelDraw same = SeededWheelDraw(42);
  bool low = false, high = false;
  for (int i = 0; i < 2000; ++i) {
    const int64_t r = draw(10);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 10);
    low |= r == 1;
    high |= r == 10;
    EXPECT_EQ(same(10), r);
  }
  EXPECT_TRUE(low);
  EXPECT_TRUE(high);
}

}  // namespace
}  // namespace ruvo::backend::testing
