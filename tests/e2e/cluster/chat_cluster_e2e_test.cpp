// Chat and presence between users on two ruvo-server nodes that share one redis-server, all separate
// processes on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>

#include "platform/wire/chat_protocol.h"
#include "services/auth/ticket.h"
#include "tests/e2e/room/room_server_process.h"
#include "tests/services/chat/chat_test_client.h"
#include "tests/support/redis_process.h"

namespace ruvo::e2e {
namespace {

namespace chatwire = ruvo::wire::chat;
using chat::testing::TestChatClient;
using nlohmann::json;

std::string Ticket(const std::string& user) {
  return services::TicketAuthority::FromSecret(kRoomSecret)
      ->Issue(user, std::chrono::seconds(600), services::Clock::now());
}

class ChatCluster : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    redis_ = std::make_unique<test::RedisProcess>(name);
    ASSERT_TRUE(redis_->Running());
    for (const char* node : {"-a", "-b"}) {
      nodes_.push_back(std::make_unique<RoomServerProcess>(
          name + node, "{}", std::nullopt, std::vector<std::string>{"--redis", redis_->Url()}));
      ASSERT_NE(nodes_.back()->Port(), 0) << nodes_.back()->Log();
    }
  }
  // A user's connection to node `node` (0 or 1), welcomed.
  std::unique_ptr<TestChatClient> Join(size_t node, const std::string& user) {
    auto client = std::make_unique<TestChatClient>(nodes_[node]->Port(), Ticket(user));
    EXPECT_FALSE(client->Next(chatwire::kWelcome).is_null()) << user;
    return client;
  }

  std::unique_ptr<test::RedisProcess> redis_;
  std::vector<std::unique_ptr<RoomServerProcess>> nodes_;
};

TEST_F(ChatCluster, LinesPrivateMessagesAndStatusReachAUserOnTheOtherNodeInOrder) {
  auto ann = Join(0, "ann");
  auto bob = Join(1, "bob");
  for (auto* client : {ann.get(), bob.get()}) {
    client->Send({{"op", chatwire::kSubscribe}, {"channels", {"lobby"}}});
    ASSERT_FALSE(client->Next(chatwire::kSubscribed).is_null());
  }
  // Bob's line reaching Ann means every earlier event of Bob's node did (his going online among them), so
  // the friend list below is answered by the stored presence alone.
  bob->Send({{"op", chatwire::kPublish}, {"channel", "lobby"}, {"message", "hello"}});
  ASSERT_FALSE(ann->Next(chatwire::kChannelMessage).is_null());
  ann->Send({{"op", chatwire::kAddFriends}, {"users", {"bob"}}});
  const json online = ann->Next(chatwire::kStatusUpdate);
  ASSERT_FALSE(online.is_null()) << "a friend on the other node is seen online at once";
  EXPECT_EQ(online["user"], "bob");
  EXPECT_EQ(online["status"], chatwire::kOnline);

  // Bob's traffic of every kind, interleaved; Ann on the other node sees it in Bob's order.
  std::vector<std::string> sent;
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    bob->Send({{"op", chatwire::kSendPrivate}, {"to", "ann"}, {"message", "private " + n}});
    bob->Send({{"op", chatwire::kPublish}, {"channel", "lobby"}, {"message", "line " + n}});
    sent.push_back("private " + n);
    sent.push_back("line " + n);
    if (i == 4) {
      bob->Send({{"op", chatwire::kSetStatus}, {"status", chatwire::kAway}, {"message", "brb"}});
      sent.push_back("status 3 brb");
    }
  }
  std::vector<std::string> seen;
  while (seen.size() < sent.size()) {
    const json frame = ann->NextAny();
    ASSERT_FALSE(frame.is_null()) << "after " << seen.size() << " of " << sent.size();
    if (frame["op"] == chatwire::kPrivateMessage) {
      EXPECT_EQ(frame["sender"], "bob");
      seen.push_back(frame["message"].get<std::string>());
    } else if (frame["op"] == chatwire::kChannelMessage) {
      EXPECT_EQ(frame["sender"], "bob");
      EXPECT_EQ(frame["channel"], "lobby");
      seen.push_back(frame["message"].get<std::string>());
    } else if (frame["op"] == chatwire::kStatusUpdate) {
      seen.push_back("status " + std::to_string(frame["status"].get<int>()) + " " +
                     frame["message"].get<std::string>());
    }
  }
  EXPECT_EQ(seen, sent);

  // Ann's reply goes the other way, and a friend who leaves goes offline for the other node's watchers.
  ann->Send({{"op", chatwire::kSendPrivate}, {"to", "bob"}, {"message", "see you"}});
  json reply;
  do {
    reply = bob->Next(chatwire::kPrivateMessage);  // past the echoes of Bob's own
  } while (!reply.is_null() && reply["sender"] == "bob");
  ASSERT_FALSE(reply.is_null());
  EXPECT_EQ(reply["sender"], "ann");
  EXPECT_EQ(reply["message"], "see you");
  bob.reset();
  const json offline = ann->Next(chatwire::kStatusUpdate);
  ASSERT_FALSE(offline.is_null());
  EXPECT_EQ(offline["user"], "bob");
  EXPECT_EQ(offline["status"], chatwire::kOffline);
}

TEST_F(ChatCluster, AFriendOnAnotherNodeIsOfflineWhenAbsentInvisibleOrItsNodeIsDead) {
  auto ann = Join(0, "ann");
  auto cat = Join(1, "cat");
  cat->Send({{"op", chatwire::kSetStatus}, {"status", chatwire::kInvisible}});
  auto dan = Join(1, "dan");
  // Only what the relay has stored counts: wait until Cat's invisibility is known on Ann's node, as seen
  // by a friend list asked for after it.
  ann->Send({{"op", chatwire::kSubscribe}, {"channels", {"sync"}}});
  dan->Send({{"op", chatwire::kSubscribe}, {"channels", {"sync"}}});
  ASSERT_FALSE(ann->Next(chatwire::kSubscribed).is_null());
  ASSERT_FALSE(dan->Next(chatwire::kSubscribed).is_null());
  dan->Send({{"op", chatwire::kPublish}, {"channel", "sync"}, {"message", "after cat's status"}});
  ASSERT_FALSE(ann->Next(chatwire::kChannelMessage).is_null());

  ann->Send({{"op", chatwire::kAddFriends}, {"users", {"cat", "dan", "nobody"}}});
  const json first = ann->Next(chatwire::kStatusUpdate);
  ASSERT_FALSE(first.is_null());
  EXPECT_EQ(first["user"], "dan") << "only Dan is visibly online";
  EXPECT_FALSE(ann->Receives(chatwire::kStatusUpdate));

  // Node B dies without a word: its users' presence no longer counts once its lease has run out.
  nodes_[1]->Kill();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool gone = false;
  while (!gone && std::chrono::steady_clock::now() < deadline) {
    auto eve = Join(0, "eve");
    eve->Send({{"op", chatwire::kAddFriends}, {"users", {"dan"}}});
    gone = !eve->Receives(chatwire::kStatusUpdate, std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(gone) << "Dan's presence outlived his node";
}

}  // namespace
}  // namespace ruvo::e2e
