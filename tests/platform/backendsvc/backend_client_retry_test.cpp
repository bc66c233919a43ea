// The backend client's retries against the real ruvo-server program, through a proxy on 127.0.0.1 that
// loses answers on their way back: a write sent again after a lost answer is applied once.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "../../e2e/backend_crash/server_process.h"
#include "platform/backendsvc/backend_client.h"

namespace ruvo::backendsvc {
namespace {
namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;
using nlohmann::json;

// Forwards every request to the server; the answers to the first `drops` requests for `path` are read
// from the server and then lost: the client's connection closes instead.
class AnswerLosingProxy {
 public:
  AnswerLosingProxy(uint16_t serverPort, std::string path, int drops)
      : serverPort_(serverPort), path_(std::move(path)), drops_(drops), acceptor_(io_) {
    acceptor_.open(tcp::v4());
    acceptor_.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    acceptThread_ = std::thread([this] { AcceptLoop(); });
  }
  ~AnswerLosingProxy() {
    stopping_ = true;
    boost::system::error_code ignored;
    tcp::socket wake(io_);
    wake.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ignored);
    acceptThread_.join();
    std::lock_guard lock(mutex_);
    for (auto& t : connections_)
      t.join();
  }
  uint16_t Port() const { return port_; }
  int Requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    return requests_[path];
  }
  int Dropped() const { return dropped_; }

 private:
  void AcceptLoop() {
    while (!stopping_) {
      tcp::socket client(io_);
      boost::system::error_code ec;
      acceptor_.accept(client, ec);
      if (ec || stopping_) return;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, client = std::move(client)]() mutable { Serve(std::move(client)); });
    }
  }
  void Serve(tcp::socket client) {
    boost::system::error_code ec;
    tcp::socket upstream(io_);
    upstream.connect({boost::asio::ip::make_address("127.0.0.1"), serverPort_}, ec);
    beast::flat_buffer fromClient, fromServer;
    while (!ec) {
      http::request<http::string_body> request;
      http::read(client, fromClient, request, ec);
      if (ec) break;
      const std::string target(request.target());
      {
        std::lock_guard lock(mutex_);
        ++requests_[target];
      }
      http::write(upstream, request, ec);
      http::response<http::string_body> response;
      if (!ec) http::read(upstream, fromServer, response, ec);
      if (ec) break;
      if (target == path_ && drops_ > 0) {
        --drops_;
        ++dropped_;
        break;  // the server answered; the client never hears it
      }
      http::write(client, response, ec);
    }
    client.close(ec);
  }

  boost::asio::io_context io_;
  uint16_t serverPort_;
  std::string path_;
  std::atomic<int> drops_;
  std::atomic<int> dropped_{0};
  tcp::acceptor acceptor_;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::map<std::string, int> requests_;
};

class BackendClientRetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ruvo-retry-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "server.json") << "{}";
    server_ = std::make_unique<e2e::ServerProcess>(dir_, dir_ / "server.json");
    ASSERT_TRUE(server_->Running());
  }
  void TearDown() override {
    client_.reset();
    proxy_.reset();
    server_.reset();
    fs::remove_all(dir_);
  }
  void Connect(const std::string& lossyPath, int drops) {
    proxy_ = std::make_unique<AnswerLosingProxy>(server_->Port(), lossyPath, drops);
    BackendClientOptions options;
    options.firstRetryDelay = std::chrono::milliseconds(20);
    client_ = std::make_unique<BackendClient>("http://127.0.0.1:" + std::to_string(proxy_->Port()), queue_,
                                              options);
  }
  BackendResult Await(const std::function<void(BackendCallback)>& start) {
    bool done = false;
    BackendResult out;
    start([&](const BackendResult& r) {
      out = r;
      done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i) {
      queue_.Drain();
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(done);
    return out;
  }
  int64_t BalanceSeenByANewLogin() {
    e2e::HttpSession http(server_->Port());
    auto [status, body] = http.Post("/api/login", {{"customId", "retrying-device"}});
    return status == 200 ? body["payload"]["currency"]["CN"].get<int64_t>() : -1;
  }

  fs::path dir_;
  std::unique_ptr<e2e::ServerProcess> server_;
  std::unique_ptr<AnswerLosingProxy> proxy_;
  engine::DispatchQueue queue_;
  std::unique_ptr<BackendClient> client_;
};

TEST_F(BackendClientRetryTest, AWriteWhoseAnswersWereLostIsAppliedOnce) {
  Connect("/api/currency/add", 2);
  ASSERT_TRUE(Await([&](auto cb) { client_->LoginWithCustomId("retrying-device", true, cb); }).ok);
  BackendResult added = Await([&](auto cb) { client_->AddCurrency("CN", 100, cb); });
  ASSERT_TRUE(added.ok) << added.error.errorMessage;
  EXPECT_EQ(proxy_->Dropped(), 2);
  EXPECT_EQ(proxy_->Requests("/api/currency/add"), 3);  // two lost answers, then the one heard
  EXPECT_EQ(added.data["balance"], 1100);               // the first attempt's answer, repeated
  EXPECT_EQ(BalanceSeenByANewLogin(), 1100);
  // The next write is a write of its own.
  ASSERT_TRUE(Await([&](auto cb) { client_->AddCurrency("CN", 100, cb); }).ok);
  EXPECT_EQ(BalanceSeenByANewLogin(), 1200);
}

// What a client does as its process ends: a write sent just before, whose first answers are lost, is
// waited for through its retries and is applied when the wait says so.
TEST_F(BackendClientRetryTest, WaitingForAnswersCoversAWritesRetries) {
  Connect("/api/currency/add", 2);
  ASSERT_TRUE(Await([&](auto cb) { client_->LoginWithCustomId("retrying-device", true, cb); }).ok);
  bool answered = false;
  client_->AddCurrency("CN", 100, [&](const BackendResult& r) { answered = r.ok; });
  EXPECT_FALSE(client_->WaitForAnswers(std::chrono::milliseconds(0)));
  ASSERT_TRUE(client_->WaitForAnswers(std::chrono::seconds(10)));
  EXPECT_EQ(proxy_->Requests("/api/currency/add"), 3);
  EXPECT_EQ(BalanceSeenByANewLogin(), 1100);
  EXPECT_FALSE(answered);  // the callback runs at the next drain, not on the worker
  queue_.Drain();
  EXPECT_TRUE(answered);
}

TEST_F(BackendClientRetryTest, WritesGiveUpAfterTheirAttemptsAndRefusalsAreNotRepeated) {
  Connect("/api/player-data/update", 100);
  ASSERT_TRUE(Await([&](auto cb) { client_->LoginWithCustomId("retrying-device", true, cb); }).ok);
  BackendResult lost = Await([&](auto cb) { client_->UpdatePlayerData({{"note", "kept"}}, false, cb); });
  EXPECT_FALSE(lost.ok);
  EXPECT_EQ(lost.error.code, static_cast<int>(BackendErrorCode::kNoConnection));
  // libcurl itself sends a request once more when a connection it reused closes without an answer.
  const int attempts = BackendClientOptions{}.writeAttempts;
  EXPECT_GE(proxy_->Requests("/api/player-data/update"), attempts);
  EXPECT_LE(proxy_->Requests("/api/player-data/update"), attempts + 1);

  BackendResult refused = Await([&](auto cb) { client_->SubtractCurrency("CN", 5000, cb); });
  EXPECT_EQ(refused.error.code, static_cast<int>(BackendErrorCode::kInsufficientFunds));
  EXPECT_EQ(proxy_->Requests("/api/currency/subtract"), 1);
}

}  // namespace
}  // namespace ruvo::backendsvc
