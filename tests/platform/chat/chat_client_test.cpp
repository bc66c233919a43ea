// The chat client against the real chat service on 127.0.0.1; every callback on the main thread.
#include "platform/chat/chat_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "services/embedded/platform_services.h"

namespace ruvo::chat {
namespace {
namespace fs = std::filesystem;

// Records what a client's listener was told.
struct Recorder {
  // Set by onConnected and never cleared, so it tells that a connection was made at some time, not
  // that it still stands.
  bool connected = false;
  int subscribed = 0;
  std::string disconnected;
  std::vector<std::string> channelMessages;  // "channel/sender/message"
  std::vector<std::string> privateMessages;  // "sender>to:message"
  std::vector<std::pair<std::string, int>> statuses;
  // Taken when the recorder is built, so build it on the thread that drains the queue.
  std::thread::id mainThread = std::this_thread::get_id();
  // Sticky: check() ors into it, so one callback on a wrong thread is still visible at the end of
  // the test.
  bool offMain = false;

  // The lambdas keep this pointer, so the recorder must stay where it is and outlive the client.
  // The tests declare it before the client, which makes it the later one to be destroyed.
  ChatListener Listener() {
    auto check = [this] { offMain |= std::this_thread::get_id() != mainThread; };
    ChatListener l;
    l.onConnected = [this, check] { check(), connected = true; };
    l.onSubscribed = [this, check](const std::vector<std::string>&, const std::vector<bool>&) {
      check(), ++subscribed;
    };
    l.onDisconnected = [this, check](const std::string& why) {
      // An empty reason is stored as "?", so a non-empty string means that the callback came,
      // which is what PumpUntil waits for.
      check(), disconnected = why.empty() ? "?" : why;
    };
    l.onChannelMessage = [this, check](const std::string& c, const std::string& s, const std::string& m) {
      check(), channelMessages.push_back(c + "/" + s + "/" + m);
    };
    l.onPrivateMessage = [this, check](const std::string& s, const std::string& t, const std::string& m) {
      check(), privateMessages.push_back(s + ">" + t + ":" + m);
    };
    l.onStatusUpdate = [this, check](const std::string& user, int status, bool, const std::string&) {
      check(), statuses.emplace_back(user, status);
    };
    return l;
  }
};

class ChatClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run side by side out of each other's store;
    // remove_all clears what an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("ruvo-chat-client-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    platform_ = std::make_unique<embedded::PlatformServices>(dir_, nlohmann::json::object(), authority_);
    server_ = std::make_unique<services::Server>(services::ServerOptions{});
    platform_->Mount(*server_);
    std::string why;
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(server_->Start(&why)) << why;
  }
  void TearDown() override {
    server_->Stop();
    // The services' store checkpoints its log in the background: it goes before its directory does.
    server_.reset();
    platform_.reset();
    fs::remove_all(dir_);
  }
  // Signed by the same authority_ the services were given, so the service accepts it; it holds for
  // one hour from now.
  std::string Ticket(const std::string& player) {
    return authority_.Issue(player, std::chrono::hours(1), services::Clock::now());
  }
  // Callbacks wait in queue_ until Drain runs them on this thread, so nothing reaches a Recorder
  // outside this loop. It sleeps at most 300 times 10 ms, about 3 s, then reports a failure and
  // lets the test go on.
  void PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
      queue_.Drain();
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(done());
  }

  // Initialized with the fixture, ahead of SetUp, which hands it to the services.
  services::TicketAuthority authority_ =
      *services::TicketAuthority::FromSecret("chat-client-secret-0123456789");
  fs::path dir_;
  std::unique_ptr<embedded::PlatformServices> platform_;
  std::unique_ptr<services::Server> server_;
  engine::DispatchQueue queue_;
};

TEST_F(ChatClientTest, ChannelsPrivateMessagesAndPresence) {
  Recorder ra, rb;
  ChatClient a(queue_, ra.Listener()), b(queue_, rb.Listener());
  a.Connect("127.0.0.1", server_->Port(), "ruvo", Ticket("AAAA000000000001"));
  PumpUntil([&] { return ra.connected; });
  // No user id was passed to Connect, yet the client reports the player its ticket was issued for.
  EXPECT_EQ(a.UserId(), "AAAA000000000001");
  // Added while b is still away, so a learns of b through b's later connect.
  a.AddFriends({"BBBB000000000002"});
  b.Connect("127.0.0.1", server_->Port(), "ruvo", Ticket("BBBB000000000002"));
  PumpUntil([&] { return rb.connected && !ra.statuses.empty(); });
  EXPECT_EQ(ra.statuses.back(), (std::pair<std::string, int>{"BBBB000000000002", Status::kOnline}));

  // The other order: a is already online when b adds it, and b must be told without any change on
  // a's side.
  b.AddFriends({"AAAA000000000001"});
  PumpUntil([&] { return !rb.statuses.empty(); });
  EXPECT_EQ(rb.statuses.back(), (std::pair<std::string, int>{"AAAA000000000001", Status::kOnline}));

  a.Subscribe({"friends_Ruvo1"});
  b.Subscribe({"friends_Ruvo1"});
  // Both subscriptions must be confirmed before the publish, or the message could go out before a
  // is on the channel.
  PumpUntil([&] { return ra.subscribed == 1 && rb.subscribed == 1; });
  b.Publish("friends_Ruvo1", "hi all");
  // The publisher gets its own channel message too, so both lists fill.
  PumpUntil([&] { return !ra.channelMessages.empty() && !rb.channelMessages.empty(); });
  EXPECT_EQ(ra.channelMessages[0], "friends_Ruvo1/BBBB000000000002/hi all");

  a.SendPrivateMessage("BBBB000000000002", "Ada|FRIENDREQUEST");
  PumpUntil([&] { return !ra.privateMessages.empty() && !rb.privateMessages.empty(); });
  EXPECT_EQ(rb.privateMessages[0], "AAAA000000000001>BBBB000000000002:Ada|FRIENDREQUEST");
  EXPECT_EQ(ra.privateMessages[0], rb.privateMessages[0]);  // the echo

  b.SetOnlineStatus(Status::kPlaying);
  // Compares the newest status, since earlier ones stay in the list; it can't be empty after the
  // wait above.
  PumpUntil([&] { return ra.statuses.back().second == Status::kPlaying; });
  b.Disconnect();
  // Waits for both ends: b hears of its own disconnect, and a sees b go offline.
  PumpUntil([&] { return !rb.disconnected.empty() && ra.statuses.back().second == Status::kOffline; });
  EXPECT_FALSE(b.Connected());
  EXPECT_FALSE(ra.offMain || rb.offMain);
}

TEST_F(ChatClientTest, AForgedTicketEndsInDisconnectedWithoutConnected) {
  Recorder r;
  ChatClient c(queue_, r.Listener());
  // The appended text makes the ticket differ from the one that was issued.
  c.Connect("127.0.0.1", server_->Port(), "ruvo", Ticket("AAAA000000000001") + "tampered");
  // Once the disconnect has arrived the attempt is over, so a connected flag that is still false
  // shows the ticket was refused before onConnected.
  PumpUntil([&] { return !r.disconnected.empty(); });
  EXPECT_FALSE(r.connected);
  EXPECT_FALSE(c.Connected());
}

}  // namespace
}  // namespace ruvo::chat
