// Rewarded videos over HTTP on 127.0.0.1: the backend pays for a view it has seen start, once, and only
// after the placement's seconds have passed on its own clock; every forged completion is refused. And the
// house-ad creatives the client's provider loads, served from the data directory.
#include <boost/asio/connect.hpp>

#include "backend_api_fixture.h"
#include "services/backend/house_ads.h"

namespace ruvo::backend::testing {
namespace {
using nlohmann::json;

class AdsApiTest : public BackendApiTest {
 protected:
  void Start() override {
    SeedHouseAds(dir_);
    BackendApiTest::Start();
    MountHouseAds(server_->Http(), dir_);
  }
  json LogIn(const std::string& customId) {
    json me = Login(customId);
    return {{"ticket", me["sessionTicket"]}, {"playerId", me["playerId"]}};
  }
  Reply StartView(const std::string& ticket, const std::string& placement = "rewardedVideo") {
    return Call("ads/start", json{{"placement", placement}}, ticket);
  }
  Reply Complete(const std::string& ticket, const std::string& viewId) {
    return Call("ads/complete", json{{"viewId", viewId}}, ticket);
  }
  int64_t Coins(const std::string& customId) {
    return Call("login", json{{"customId", customId}}, std::string()).body["payload"]["currency"]["CN"];
  }
  // A plain GET of a file beside the API: status and body.
  std::pair<int, std::string> Get(const std::string& target) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server_->Port()));
    http::request<http::string_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    return {static_cast<int>(response.result_int()), response.body()};
  }
};

// The whole view pays 50 coins once: too early is refused with the seconds left; on time it pays; the same
// completion sent again with its idempotency key (its answer lost) answers as before and pays nothing
// more; without the key it is refused as already paid.
TEST_F(AdsApiTest, AWholeViewPaysOnceEvenWhenTheCompletionIsRetried) {
  Start();
  const json me = LogIn("ad-viewer-0001");
  const std::string ticket = me["ticket"];
  Reply started = StartView(ticket);
  ASSERT_EQ(started.status, 200) << started.body.dump();
  EXPECT_EQ(started.body["minSeconds"], 15);
  EXPECT_EQ(started.body["reward"], 50);
  const std::string viewId = started.body["viewId"];

  Advance(10'000);
  Reply early = Complete(ticket, viewId);
  EXPECT_EQ(early.status, 409);
  EXPECT_EQ(Code(early), 1221);
  EXPECT_EQ(early.retryAfter, 5);

  Advance(5'000);
  idempotencyKey_ = "complete-view-attempt";
  Reply paid = Complete(ticket, viewId);
  ASSERT_EQ(paid.status, 200) << paid.body.dump();
  EXPECT_EQ(paid.body["rewardPaid"], 50);
  EXPECT_EQ(paid.body["balance"], 1050);
  EXPECT_FALSE(paid.replayed);
  Reply retried = Complete(ticket, viewId);
  EXPECT_EQ(retried.status, 200);
  EXPECT_TRUE(retried.replayed);
  EXPECT_EQ(retried.body["balance"], 1050);
  idempotencyKey_.clear();
  Reply twice = Complete(ticket, viewId);
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(Code(twice), 1222);
  EXPECT_EQ(Coins("ad-viewer-0001"), 1050);
}

// Completions the server never saw whole are refused, each with its own error, and pay nothing.
TEST_F(AdsApiTest, AForgedCompletionIsRefused) {
  Start();
  const json me = LogIn("ad-viewer-0002");
  const json other = LogIn("ad-viewer-0003");
  const std::string ticket = me["ticket"];
  const std::string othersView = StartView(other["ticket"]).body["viewId"];
  const std::string firstView = StartView(ticket).body["viewId"];
  const std::string secondView = StartView(ticket).body["viewId"];  // supersedes the first
  Advance(60'000);

  struct Case {
    const char* what;
    std::string ticket;
    std::string viewId;
    int status;
    int code;
  };
  for (const Case& c : {
           Case{"a view id never issued", ticket, std::string(32, 'a'), 404, 1220},
           Case{"not a view id", ticket, "../../etc/passwd", 404, 1220},
           Case{"another player's view", ticket, othersView, 403, 1089},
           Case{"a superseded view", ticket, firstView, 409, 1223},
           Case{"no ticket", "", secondView, 401, 1074},
           Case{"a forged ticket", "forged", secondView, 401, 1074},
       }) {
    SCOPED_TRACE(c.what);
    Reply r = Complete(c.ticket, c.viewId);
    EXPECT_EQ(r.status, c.status) << r.body.dump();
    EXPECT_EQ(Code(r), c.code);
  }
  // The client names a placement, never an amount: an unknown one is refused.
  EXPECT_EQ(Code(StartView(ticket, "jackpot")), 1000);
  EXPECT_EQ(Code(Call("ads/complete", json::object(), ticket)), 1000);
  EXPECT_EQ(Coins("ad-viewer-0002"), 1000);
  EXPECT_EQ(Coins("ad-viewer-0003"), 1000);
  // The genuine view still pays.
  EXPECT_EQ(Complete(ticket, secondView).body["rewardPaid"], 50);
}

TEST_F(AdsApiTest, HouseAdCreativesAreServedFromTheDataDirectory) {
  Start();
  auto [status, body] = Get("/ads/house-ads.json");
  ASSERT_EQ(status, 200);
  const json catalogue = json::parse(body, nullptr, false);
  ASSERT_TRUE(catalogue["creatives"].is_array());
  ASSERT_FALSE(catalogue["creatives"].empty());
  for (const auto& creative : catalogue["creatives"]) {
    for (const auto& frame : creative["frames"]) {
      SCOPED_TRACE(frame.get<std::string>());
      auto [frameStatus, svg] = Get("/ads/" + frame.get<std::string>());
      EXPECT_EQ(frameStatus, 200);
      EXPECT_NE(svg.find("<svg"), std::string::npos);
    }
  }
  for (const char* target : {"/ads/../backend.db", "/ads/%2e%2e%2fbackend.db", "/ads/missing.svg",
                             "/ads/title-data.json", "/avatars/house-ads.json"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Get(target).first, 404);
  }
}

}  // namespace
}  // namespace ruvo::backend::testing
