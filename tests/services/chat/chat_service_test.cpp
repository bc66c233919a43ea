// The chat service over real WebSocket connections on 127.0.0.1.
#include <gtest/gtest.h>

#include "chat_test_client.h"
#include "platform/wire/chat_protocol.h"
#include "services/chat/chat_endpoint.h"
#include "services/server/server.h"

namespace ruvo::chat::testing {
namespace {
namespace wire = ruvo::wire::chat;
using nlohmann::json;

// Runs a real server with the chat endpoint at /chat for each test and connects clients to it with
// tickets from the same authority the endpoint was given. Tests send frames on one client and wait
// for the replies on others. Separate connections have no order between them, so a test waits for
// an answer on one before it relies on its effect in another.
class ChatServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<services::Server>(services::ServerOptions{});
    server_->AddWebSocket("/chat", MakeChatEndpoint(hub_, authority_));
    std::string why;
    ASSERT_TRUE(server_->Start(&why)) << why;
  }
  // The clients are locals of the test body, so they are gone before the server stops.
  void TearDown() override { server_->Stop(); }

  std::string Ticket(const std::string& player, std::chrono::seconds ttl = std::chrono::hours(1)) {
    return authority_.Issue(player, ttl, services::Clock::now());
  }
  // A connected client of `player`, welcome frame consumed.
  std::unique_ptr<TestChatClient> Connect(const std::string& player, const std::string& app = "ruvo-test") {
    auto client = std::make_unique<TestChatClient>(server_->Port(), Ticket(player), app);
    // Waiting for the welcome means the session exists before the test goes on. A frame that never
    // comes makes Next return null, and indexing that gives null again, so the comparison fails
    // instead of throwing.
    EXPECT_EQ(client->Next(wire::kWelcome)["userId"], player);
    return client;
  }
  void Subscribe(TestChatClient& c, const std::string& channel) {
    c.Send({{"op", wire::kSubscribe}, {"channels", {channel}}});
    // One channel asked for, so one true in the answer; after it a publish from another client
    // cannot overtake the subscription.
    EXPECT_EQ(c.Next(wire::kSubscribed)["results"], json::array({true}));
  }

  services::TicketAuthority authority_ =
      *services::TicketAuthority::FromSecret("chat-test-secret-0123456789");
  ChatHub hub_;
  // Declared last and so destroyed first, while the hub and authority its endpoint was made from
  // still exist.
  std::unique_ptr<services::Server> server_;
};

TEST_F(ChatServiceTest, ChannelMessagesReachEverySubscriberAndOnlyThem) {
  auto a = Connect("AAAA000000000001"), b = Connect("BBBB000000000002"), c = Connect("CCCC000000000003");
  Subscribe(*a, "friends_Ruvo1");
  Subscribe(*b, "friends_Ruvo1");
  Subscribe(*c, "roomChat_1234");

  a->Send({{"op", wire::kPublish}, {"channel", "friends_Ruvo1"}, {"message", "hello"}});
  // The publisher is a subscriber too and gets its own message; the frame named no sender, so the
  // id comes from its connection.
  for (auto* client : {a.get(), b.get()}) {
    json m = client->Next(wire::kChannelMessage);
    EXPECT_EQ(m["channel"], "friends_Ruvo1");
    EXPECT_EQ(m["sender"], "AAAA000000000001");
    EXPECT_EQ(m["message"], "hello");
  }
  EXPECT_FALSE(c->Receives(wire::kChannelMessage));

  b->Send({{"op", wire::kUnsubscribe}, {"channels", {"friends_Ruvo1"}}});
  // Without this wait A's next publish could be handled before B has left the channel.
  ASSERT_FALSE(b->Next(wire::kUnsubscribed).is_null());
  a->Send({{"op", wire::kPublish}, {"channel", "friends_Ruvo1"}, {"message", "again"}});
  // A's copy proves the message went out, so B's silence afterwards means something.
  EXPECT_EQ(a->Next(wire::kChannelMessage)["message"], "again");
  EXPECT_FALSE(b->Receives(wire::kChannelMessage));

  // Publishing to a channel one has not joined is refused, not delivered.
  c->Send({{"op", wire::kPublish}, {"channel", "friends_Ruvo1"}, {"message", "sneak"}});
  EXPECT_EQ(c->Next(wire::kError)["code"], wire::kInvalidArgument);
  EXPECT_FALSE(a->Receives(wire::kChannelMessage));
}

TEST_F(ChatServiceTest, PrivateMessagesReachTheRecipientAndEchoToTheSender) {
  auto a = Connect("AAAA000000000001"), b = Connect("BBBB000000000002"), c = Connect("CCCC000000000003");
  // A claimed sender is ignored: the service stamps the authenticated user.
  a->Send({{"op", wire::kSendPrivate},
           {"to", "BBBB000000000002"},
           {"message", "Ada|FRIENDREQUEST"},
           {"sender", "CCCC000000000003"}});
  json got = b->Next(wire::kPrivateMessage);
  EXPECT_EQ(got["sender"], "AAAA000000000001");
  EXPECT_EQ(got["message"], "Ada|FRIENDREQUEST");
  json echo = a->Next(wire::kPrivateMessage);
  EXPECT_EQ(echo["sender"], "AAAA000000000001");
  EXPECT_EQ(echo["to"], "BBBB000000000002");
  // C was named as the sender in the frame and must not hear of it.
  EXPECT_FALSE(c->Receives(wire::kPrivateMessage));
  // To a user who is not connected: still echoed, nothing stored.
  a->Send({{"op", wire::kSendPrivate}, {"to", "DDDD000000000004"}, {"message", "x"}});
  // The first echo was already taken from the queue, so this one can only belong to the second
  // message.
  EXPECT_EQ(a->Next(wire::kPrivateMessage)["to"], "DDDD000000000004");
}

TEST_F(ChatServiceTest, PresenceFlowsBothWaysAndEndsWithDisconnect) {
  auto a = Connect("AAAA000000000001");
  a->Send({{"op", wire::kAddFriends}, {"users", {"BBBB000000000002"}}});
  a->Send({{"op", wire::kPing}});
  ASSERT_FALSE(a->Next(wire::kPong).is_null());    // the registration is in before B connects
  EXPECT_FALSE(a->Receives(wire::kStatusUpdate));  // B is not connected yet

  auto b = Connect("BBBB000000000002");
  json online = a->Next(wire::kStatusUpdate);
  EXPECT_EQ(online["user"], "BBBB000000000002");
  EXPECT_EQ(online["status"], wire::kOnline);

  // Each side registers for itself: A's earlier request told A about B, but B nothing about A.
  b->Send({{"op", wire::kAddFriends}, {"users", {"AAAA000000000001"}}});
  json other = b->Next(wire::kStatusUpdate);  // A's current state, at once
  EXPECT_EQ(other["user"], "AAAA000000000001");
  EXPECT_EQ(other["status"], wire::kOnline);

  a->Send({{"op", wire::kSetStatus}, {"status", wire::kPlaying}, {"message", "at a table"}});
  json playing = b->Next(wire::kStatusUpdate);
  EXPECT_EQ(playing["status"], wire::kPlaying);
  EXPECT_EQ(playing["message"], "at a table");
  a->Send({{"op", wire::kSetStatus}, {"status", wire::kInvisible}});
  // Friends see an invisible user as offline, though A stays connected and still gets updates
  // about B below.
  EXPECT_EQ(b->Next(wire::kStatusUpdate)["status"], wire::kOffline);

  // The client's destructor shuts the TCP socket without a WebSocket close frame, so the service
  // has to notice the loss by itself.
  b.reset();  // B's connection drops
  json gone = a->Next(wire::kStatusUpdate);
  EXPECT_EQ(gone["user"], "BBBB000000000002");
  EXPECT_EQ(gone["status"], wire::kOffline);

  a->Send({{"op", wire::kRemoveFriends}, {"users", {"BBBB000000000002"}}});
  a->Send(
      {{"op", wire::kPing}});  // frames of one connection are handled in order: the pong proves the removal
  ASSERT_FALSE(a->Next(wire::kPong).is_null());
  auto b2 = Connect("BBBB000000000002");
  EXPECT_FALSE(a->Receives(wire::kStatusUpdate));
}

TEST_F(ChatServiceTest, AConnectWithoutAValidTicketIsRefused) {
  // Issued 48 hours ago for 24 hours, the last ticket below ran out a day ago.
  const auto past = services::Clock::now() - std::chrono::hours(48);
  for (const std::string& ticket :
       {std::string(), std::string("forged.ticket"), Ticket("AAAA000000000001") + "x",
        authority_.Issue("AAAA000000000001", std::chrono::hours(24), past)}) {
    // The constructor completes the WebSocket handshake, or it would throw; the refusal therefore
    // arrives as a close code on an open connection.
    TestChatClient client(server_->Port(), ticket);
    EXPECT_EQ(client.WaitClosed(), kCloseUnauthenticated) << ticket;
  }
  EXPECT_EQ(hub_.SessionCount(), 0u);
}

TEST_F(ChatServiceTest, ABadFrameClosesOnlyItsConnectionAndASecondLoginReplacesTheFirst) {
  auto a = Connect("AAAA000000000001"), b = Connect("BBBB000000000002");
  b->Send({{"op", wire::kAddFriends}, {"users", {"AAAA000000000001"}}});
  // Takes A's online update out of the queue, so that the next status B reads is the one caused by
  // A's bad frame.
  b->Next(wire::kStatusUpdate);
  // MessagePack never uses the byte 0xc1, so decoding fails at the first byte.
  a->SendRaw("\xc1 not msgpack");
  EXPECT_EQ(a->Next(wire::kError)["code"], wire::kBadFrame);
  // WaitClosed gives -1 only when the time runs out, so any close code passes.
  EXPECT_NE(a->WaitClosed(), -1);
  EXPECT_EQ(b->Next(wire::kStatusUpdate)["status"], wire::kOffline);
  // The pong shows that B's connection outlived the closing of A's.
  b->Send({{"op", wire::kPing}});
  EXPECT_FALSE(b->Next(wire::kPong).is_null());

  // The same user connects again while the first connection is open: the older one is told why and
  // then closed, and the newer one keeps working.
  auto b2 = Connect("BBBB000000000002");
  EXPECT_EQ(b->Next(wire::kError)["code"], wire::kReplaced);
  EXPECT_NE(b->WaitClosed(), -1);
  b2->Send({{"op", wire::kPing}});
  EXPECT_FALSE(b2->Next(wire::kPong).is_null());
}

}  // namespace
}  // namespace ruvo::chat::testing
