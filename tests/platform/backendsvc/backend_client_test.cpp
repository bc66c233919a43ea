// The backend client against a real server on 127.0.0.1: answers arrive as main-thread callbacks.
#include "platform/backendsvc/backend_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/wire/fortune_wheel.h"
#include "services/embedded/platform_services.h"

namespace ruvo::backendsvc {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Runs a BackendClient against an in-process server on a loopback port and checks both the answers
// and the thread they arrive on. SetUp builds the ticket authority, the platform services and the
// server, mounts the services, starts the server and points the client at its port. Most requests
// go through Await, which passes the client a callback and drains queue_ until that callback has
// run, so a test reads as straight-line code. A derived fixture changes the server's configuration
// by overriding Config.
class BackendClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs out of each other's data; the removal
    // below clears whatever an earlier run under the same name left behind.
    dir_ = fs::temp_directory_path() / ("ruvo-client-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    authority_ = std::make_unique<services::TicketAuthority>(
        *services::TicketAuthority::FromSecret("client-test-secret-0123456789"));
    platform_ = std::make_unique<embedded::PlatformServices>(dir_, Config(), *authority_);
    server_ = std::make_unique<services::Server>(services::ServerOptions{});
    platform_->Mount(*server_);
    std::string why;
    ASSERT_TRUE(server_->Start(&why)) << why;
    // The port is read only after Start has succeeded. When Start fails, ASSERT_TRUE returns from
    // SetUp and no client is made.
    client_ = std::make_unique<BackendClient>("http://127.0.0.1:" + std::to_string(server_->Port()), queue_);
  }
  // SetUp calls this once the object is fully constructed, so an override in a derived fixture
  // takes effect. A call from the base constructor would still reach this version.
  virtual json Config() const { return json::object(); }
  void TearDown() override {
    // Teardown runs against the order of construction: the client goes while queue_ and the server
    // still exist, the server stops before the services mounted on it are destroyed, and the
    // directory is deleted once nothing here uses it.
    client_.reset();
    server_->Stop();
    server_.reset();
    platform_.reset();
    fs::remove_all(dir_);
  }
  // Runs the frame loop's drain until `done` or five seconds.
  void PumpUntil(const bool& done) {
    // 500 rounds with a 10 ms sleep make up the five seconds. `done` is a reference to the
    // caller's flag, set by a callback that Drain runs on this same thread, so it needs no atomic.
    for (int i = 0; i < 500 && !done; ++i) {
      queue_.Drain();
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A fatal assertion leaves only this helper. After a timeout Await still returns its
    // default-constructed result and the test body goes on.
    ASSERT_TRUE(done);
  }
  // Turns a callback call into a blocking one: `start` receives the callback to hand to the
  // client, and the callback copies the result into a local before it sets the flag that ends the
  // pumping.
  BackendResult Await(const std::function<void(BackendCallback)>& start) {
    bool done = false;
    BackendResult out;
    start([&](const BackendResult& r) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread_);
      out = r;
      done = true;
    });
    PumpUntil(done);
    return out;
  }

  fs::path dir_;
  std::unique_ptr<services::TicketAuthority> authority_;
  std::unique_ptr<embedded::PlatformServices> platform_;
  std::unique_ptr<services::Server> server_;
  engine::DispatchQueue queue_;
  std::unique_ptr<BackendClient> client_;
  // Taken when the fixture is constructed, which gtest does on the thread that later runs the test
  // body and therefore the drain.
  std::thread::id mainThread_ = std::this_thread::get_id();
};

TEST_F(BackendClientTest, LoginThenOperationsWithTheKeptTicket) {
  // The refusal for a missing login also has to arrive through the callback; if it never did,
  // Await would time out here.
  BackendResult early = Await([&](auto cb) { client_->GetFriends(cb); });
  EXPECT_FALSE(early.ok);
  EXPECT_EQ(early.error.code, static_cast<int>(BackendErrorCode::kNotLoggedIn));

  BackendResult login = Await([&](auto cb) { client_->LoginWithCustomId("client-device-1", true, cb); });
  ASSERT_TRUE(login.ok) << login.error.errorMessage;
  EXPECT_TRUE(client_->LoggedIn());
  EXPECT_EQ(client_->PlayerId(), login.data["playerId"]);
  // The starting balance that the other tests count from.
  EXPECT_EQ(login.data["payload"]["currency"]["CN"], 1000);

  EXPECT_TRUE(Await([&](auto cb) { client_->UpdateDisplayName("Client", cb); }).ok);
  EXPECT_TRUE(Await([&](auto cb) { client_->UpdatePlayerData({{"playerXP", "12"}}, false, cb); }).ok);
  BackendResult data = Await([&](auto cb) { client_->GetPlayerData("", {}, cb); });
  EXPECT_EQ(data.data["data"]["playerXP"]["value"], "12");
  BackendResult board = Await([&](auto cb) { client_->GetLeaderboard("WeeklyLeaderboard", 100, cb); });
  ASSERT_TRUE(board.ok);
  // No step here posts a score and the data directory is fresh, so the request succeeds with a
  // board that has no rows.
  EXPECT_TRUE(ParseLeaderboard(board.data).empty());
  BackendResult news = Await([&](auto cb) { client_->GetTitleNews(1, cb); });
  EXPECT_EQ(news.data["news"][0]["title"], "Welcome to Ruvo");

  // 5000 is asked of a balance of 1000. The refusal is final, not a passing condition, hence
  // Retryable() is false below.
  BackendResult refused = Await([&](auto cb) { client_->SubtractCurrency("CN", 5000, cb); });
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error.code, static_cast<int>(BackendErrorCode::kInsufficientFunds));
  EXPECT_EQ(refused.error.httpStatus, 409);
  EXPECT_FALSE(refused.error.Retryable());
}

TEST_F(BackendClientTest, AnswersComeInArrivalOrderOnTheMainThread) {
  ASSERT_TRUE(Await([&](auto cb) { client_->LoginWithCustomId("client-device-2", true, cb); }).ok);
  std::vector<int> balances;
  for (int i = 0; i < 5; ++i) {
    // Sequential so the server's order is known; each callback runs on the main thread.
    BackendResult r = Await([&](auto cb) { client_->AddCurrency("CN", 10, cb); });
    balances.push_back(r.data["balance"]);
  }
  // Starting from 1000, each answer must show the balance right after its own addition: 1000 + 10
  // = 1010, and so on up to 1050 for the fifth. A lost, repeated or swapped answer would change
  // the list.
  EXPECT_EQ(balances, (std::vector<int>{1010, 1020, 1030, 1040, 1050}));
}

TEST_F(BackendClientTest, NoServerIsARetryableNoConnection) {
  // Port 1 is privileged and unused: nothing of ours can be listening there, so the connect is refused.
  BackendClient orphan("http://127.0.0.1:1", queue_);
  // The second client shares queue_, so the drain inside Await delivers its failure just as it
  // delivers the fixture client's answers.
  BackendResult r = Await([&](auto cb) { orphan.LoginWithCustomId("client-device-3", true, cb); });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.code, static_cast<int>(BackendErrorCode::kNoConnection));
  EXPECT_TRUE(r.error.Retryable());
}

TEST_F(BackendClientTest, CallbacksOfADestroyedClientNeverRun) {
  bool ran = false;
  client_->LoginWithCustomId("client-device-4", true, [&](const BackendResult&) { ran = true; });
  // Nothing drains the queue during this sleep, so the callback cannot run before the client is
  // destroyed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the answer is queued by now
  // The order matters: the client goes first and the drain follows, which leaves the queued answer
  // to be dropped. TearDown resets the pointer again, which does nothing on an empty unique_ptr.
  client_.reset();
  queue_.Drain();
  EXPECT_FALSE(ran);
}

// The server's configuration names the rewarded placements: what each pays and how long it must run.
class BackendClientAdsTest : public BackendClientTest {
 protected:
  // Zero seconds lets the short view be completed at once, while 600 seconds cannot pass within a
  // test run, so both outcomes come without waiting.
  json Config() const override {
    return json::parse(R"({"backend": {"ads": {"rewardedVideo": {"reward": 40, "min_seconds": 0},
                                                "longVideo": {"reward": 90, "min_seconds": 600}}}})");
  }
};

// A view pays the configured reward once; a view that has not run its length says how long is left; the
// catalogue of house ads comes from the same server.
TEST_F(BackendClientAdsTest, AViewPaysTheConfiguredRewardOnce) {
  ASSERT_TRUE(Await([&](auto cb) { client_->LoginWithCustomId("client-ad-viewer", true, cb); }).ok);
  BackendResult started = Await([&](auto cb) { client_->StartAdView("rewardedVideo", cb); });
  ASSERT_TRUE(started.ok) << started.error.errorMessage;
  EXPECT_EQ(started.data["reward"], 40);
  const std::string viewId = started.data["viewId"];
  BackendResult paid = Await([&](auto cb) { client_->CompleteAdView(viewId, cb); });
  ASSERT_TRUE(paid.ok) << paid.error.errorMessage;
  EXPECT_EQ(paid.data["rewardPaid"], 40);
  // 1000 at first login plus the reward of 40.
  EXPECT_EQ(paid.data["balance"], 1040);
  // The same view id is sent a second time, and the error code shows that it counts as already
  // paid.
  BackendResult again = Await([&](auto cb) { client_->CompleteAdView(viewId, cb); });
  EXPECT_EQ(again.error.code, static_cast<int>(BackendErrorCode::kAdViewAlreadyPaid));

  BackendResult longView = Await([&](auto cb) { client_->StartAdView("longVideo", cb); });
  ASSERT_TRUE(longView.ok);
  BackendResult early = Await([&](auto cb) { client_->CompleteAdView(longView.data["viewId"], cb); });
  EXPECT_EQ(early.error.code, static_cast<int>(BackendErrorCode::kAdViewNotReady));
  // The time left is 600 seconds less what has passed since the view started; the bound of 590
  // gives a slow machine ten seconds of slack.
  EXPECT_GE(early.error.retryAfterSeconds, 590);
  // An early completion carries a waiting time and is still not classed as retryable, so a caller
  // has to look at retryAfterSeconds itself.
  EXPECT_FALSE(early.error.Retryable());
  // The default placement is gone once the operator names others.
  EXPECT_EQ(Await([&](auto cb) { client_->StartAdView("jackpot", cb); }).error.code,
            static_cast<int>(BackendErrorCode::kInvalidParams));
  // The wheel's stays, at its default seconds, paying a spin and no coins.
  BackendResult wheelView =
      Await([&](auto cb) { client_->StartAdView(std::string(wire::kWheelVideoPlacement), cb); });
  ASSERT_TRUE(wheelView.ok) << wheelView.error.errorMessage;
  EXPECT_EQ(wheelView.data["minSeconds"], 15);
  EXPECT_EQ(wheelView.data["reward"], 0);

  bool fetched = false;
  int status = 0;
  std::string body;
  // Fetch reports a status and a body, not a BackendResult, so Await does not fit and the test
  // pumps on its own flag.
  client_->Fetch("/ads/house-ads.json", 64 * 1024, [&](int s, std::string b) {
    status = s;
    body = std::move(b);
    fetched = true;
  });
  PumpUntil(fetched);
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(json::parse(body, nullptr, false)["creatives"].is_array());
}

}  // namespace
}  // namespace ruvo::backendsvc
