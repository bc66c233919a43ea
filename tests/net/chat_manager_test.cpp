// The game's chat connection against the real chat service on 127.0.0.1: what it keeps across a server
// restart, how it pauses between attempts, that it stays down once stopped, and whose room-channel lines
// reach the table. Retry pauses run on a clock of the test's own.
#include "net/chat_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "net/room_network_manager.h"
#include "services/auth/ticket.h"
#include "services/chat/chat_endpoint.h"
#include "services/chat/chat_hub.h"
#include "services/server/server.h"

namespace ruvo {
namespace {

// A chat service alone, restartable on its port.
class ChatService {
 public:
  explicit ChatService(uint16_t port = 0) { Start(port); }
  ~ChatService() { Stop(); }
  void Start(uint16_t port) {
    hub_ = std::make_unique<chat::ChatHub>();
    services::ServerOptions options;
    options.port = port;
    options.stopGrace = std::chrono::milliseconds(200);
    server_ = std::make_unique<services::Server>(options);
    server_->AddWebSocket("/chat", chat::MakeChatEndpoint(*hub_, authority_));
    std::string why;
    ASSERT_TRUE(server_->Start(&why)) << why;
    port_ = server_->Port();
  }
  void Stop() {
    if (server_) server_->Stop();
    server_.reset();
    hub_.reset();
  }
  uint16_t Port() const { return port_; }
  std::string Ticket(const std::string& player) {
    return authority_.Issue(player, std::chrono::hours(1), services::Clock::now());
  }

 private:
  services::TicketAuthority authority_ =
      *services::TicketAuthority::FromSecret("chat-manager-secret-0123456789");
  std::unique_ptr<chat::ChatHub> hub_;
  std::unique_ptr<services::Server> server_;
  uint16_t port_ = 0;
};

struct Heard {
  std::vector<std::string> lines;     // "channel/sender/message"
  std::vector<std::string> privates;  // "sender:message"
  int connections = 0;
};

class ChatManagerTest : public ::testing::Test {
 protected:
  std::unique_ptr<ChatManager> Make(Heard& heard) {
    ChatManager::Callbacks c;
    c.onConnected = [&heard] { ++heard.connections; };
    c.onChannelMessage = [&heard](const std::string& ch, const std::string& s, const std::string& m) {
      heard.lines.push_back(ch + "/" + s + "/" + m);
    };
    c.onPrivateMessage = [&heard](const std::string& s, const std::string& m) {
      heard.privates.push_back(s + ":" + m);
    };
    return std::make_unique<ChatManager>(
        queue_, [this] { return now_; }, std::move(c));
  }
  ChatManager::LoginSource LoginAs(const std::string& player, int* asked = nullptr) {
    return [this, player, asked](std::function<void(const ChatManager::Login&)> done) {
      if (asked) ++*asked;
      done({true, "127.0.0.1", service_->Port(), service_->Ticket(player), false, ""});
    };
  }
  // Drains the queue and runs the managers' frames (the test's clock stands still) until `done` holds.
  bool PumpUntil(const std::vector<ChatManager*>& managers, const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      queue_.Drain();
      for (auto* m : managers)
        m->Update();
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  void Pump(ChatManager* m, int frames) {
    for (int i = 0; i < frames; ++i) {
      queue_.Drain();
      m->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  engine::DispatchQueue queue_;
  double now_ = 100;
  std::unique_ptr<ChatService> service_ = std::make_unique<ChatService>();
};

TEST_F(ChatManagerTest, KeepsItsChannelsAcrossAServerRestartAndPublishesOnlyOnAJoinedChannel) {
  Heard ha, hb;
  auto a = Make(ha), b = Make(hb);
  a->Start(LoginAs("AAAA000000000001"), "ruvo");
  b->Start(LoginAs("BBBB000000000002"), "ruvo");
  a->Subscribe("roomChat_1234");
  a->Subscribe("roomChat_old");
  b->Subscribe("roomChat_1234");
  EXPECT_FALSE(a->Publish("roomChat_1234", "too early"));  // not connected yet: the caller falls back
  ASSERT_TRUE(PumpUntil({a.get(), b.get()}, [&] {
    return a->Subscribed("roomChat_1234") && a->Subscribed("roomChat_old") && b->Subscribed("roomChat_1234");
  }));
  EXPECT_EQ(a->UserId(), "AAAA000000000001");
  EXPECT_FALSE(b->Publish("roomChat_other", "never joined"));
  EXPECT_TRUE(b->Publish("roomChat_1234", "hello"));
  ASSERT_TRUE(PumpUntil({a.get(), b.get()}, [&] { return !ha.lines.empty() && !hb.lines.empty(); }));
  EXPECT_EQ(ha.lines[0], "roomChat_1234/BBBB000000000002/hello");
  EXPECT_EQ(hb.lines[0], ha.lines[0]);  // one's own line comes back too
  // Private messages: the recipient hears it, the sender's echo is not passed on.
  EXPECT_TRUE(a->SendPrivateMessage("BBBB000000000002", "Ada|FRIENDREQUEST"));
  ASSERT_TRUE(PumpUntil({a.get(), b.get()}, [&] { return !hb.privates.empty(); }));
  EXPECT_EQ(hb.privates[0], "AAAA000000000001:Ada|FRIENDREQUEST");
  a->Unsubscribe("roomChat_old");

  const uint16_t port = service_->Port();
  service_->Stop();
  ASSERT_TRUE(PumpUntil({a.get(), b.get()}, [&] { return !a->Connected() && !b->Connected(); }));
  EXPECT_FALSE(a->Subscribed("roomChat_1234"));
  EXPECT_FALSE(a->Publish("roomChat_1234", "while down"));
  service_->Start(port);
  // The first retry waits its pause: nothing happens on a standing clock, then it connects.
  const int attempts = a->Attempts();
  for (int i = 0; i < 5; ++i) {
    queue_.Drain();
    a->Update();
  }
  EXPECT_EQ(a->Attempts(), attempts);
  now_ += ChatManager::kLongestRetrySeconds;
  ASSERT_TRUE(PumpUntil({a.get(), b.get()},
                        [&] { return a->Subscribed("roomChat_1234") && b->Subscribed("roomChat_1234"); }));
  EXPECT_EQ(ha.connections, 2);
  EXPECT_FALSE(a->Subscribed("roomChat_old"));  // left before the restart, not joined again
  EXPECT_TRUE(a->Publish("roomChat_1234", "back"));
  ASSERT_TRUE(PumpUntil({a.get(), b.get()}, [&] { return hb.lines.size() == 2; }));
  EXPECT_EQ(hb.lines[1], "roomChat_1234/AAAA000000000001/back");
}

TEST_F(ChatManagerTest, PausesLongerAfterEachFailedAttemptAndNeverAfterStop) {
  const uint16_t port = service_->Port();
  service_->Stop();  // nobody listens on the port
  int asked = 0;
  Heard heard;
  auto m = Make(heard);
  m->Start(
      [&](std::function<void(const ChatManager::Login&)> done) {
        ++asked;
        // Every other attempt gets no login at all (the backend did not answer): it waits the same way.
        done({asked % 2 == 1, "127.0.0.1", port, "ticket", false, ""});
      },
      "ruvo");
  const double expected[] = {0.5, 1, 2, 4, 8, 16, 30, 30};
  for (size_t i = 0; i < std::size(expected); ++i) {
    ASSERT_TRUE(PumpUntil({m.get()}, [&] { return m->NextAttemptAt() >= 0; })) << "attempt " << i + 1;
    EXPECT_DOUBLE_EQ(m->NextAttemptAt() - now_, expected[i]) << "pause after attempt " << i + 1;
    const double due = m->NextAttemptAt();
    now_ = due - 0.01;
    Pump(m.get(), 3);
    EXPECT_EQ(asked, int(i) + 1) << "attempt " << i + 2 << " came early";
    now_ = due;
    Pump(m.get(), 1);
    EXPECT_EQ(asked, int(i) + 2);
  }
  EXPECT_EQ(heard.connections, 0);

  m->Stop();
  now_ += 1000;
  Pump(m.get(), 5);
  EXPECT_EQ(asked, int(std::size(expected)) + 1);  // nothing after Stop
  EXPECT_LT(m->NextAttemptAt(), 0);
  EXPECT_FALSE(m->Publish("roomChat_1", "x"));
  EXPECT_FALSE(m->SendPrivateMessage("someone", "x"));
}

TEST_F(ChatManagerTest, ALoginAnswerAfterStopOrDestructionIsIgnored) {
  std::function<void(const ChatManager::Login&)> late;
  Heard heard;
  auto m = Make(heard);
  m->Start([&](std::function<void(const ChatManager::Login&)> done) { late = std::move(done); }, "ruvo");
  m->Stop();
  late({true, "127.0.0.1", service_->Port(), service_->Ticket("AAAA000000000001"), false, ""});
  Pump(m.get(), 20);
  EXPECT_FALSE(m->Connected());
  EXPECT_EQ(heard.connections, 0);

  m->Start([&](std::function<void(const ChatManager::Login&)> done) { late = std::move(done); }, "ruvo");
  m.reset();
  late({true, "127.0.0.1", service_->Port(), service_->Ticket("AAAA000000000001"), false,
        ""});  // must not crash
  queue_.Drain();
}

TEST(ChatSenderActor, OnlyActiveMembersOfTheRoomSpeakAtTheTable) {
  auto member = [](int actor, bool local, const char* backendId, bool inactive = false) {
    RoomMember m;
    m.actorNumber = actor;
    m.isLocal = local;
    m.isInactive = inactive;
    if (backendId) m.profile = PlayerProfileCC("name", backendId, 0, 0, 0);
    return m;
  };
  const std::vector<RoomMember> room = {member(1, true, "ME"), member(2, false, "ANN"),
                                        member(3, false, "GONE", true), member(4, false, nullptr)};
  struct Case {
    const char* sender;
    int actor;
  };
  const Case cases[] = {
      {"ME", 1},     // one's own line, back from the channel
      {"ANN", 2},    // a member, by the backend id of its profile
      {"GONE", -1},  // a member whose connection dropped holds no seat voice
      {"EVE", -1},   // subscribed to the channel, but not in the room
      {"", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChatSenderActor(room, c.sender, "ME"), c.actor) << c.sender;
  // A second client of the local player (same id) in the room is not taken for this one's own line.
  EXPECT_EQ(ChatSenderActor({member(1, true, "ME"), member(2, false, "ME")}, "ME", "ME"), 1);
  EXPECT_EQ(ChatSenderActor(room, "ME", ""), -1);  // before the welcome there is no own id
}

}  // namespace
}  // namespace ruvo
