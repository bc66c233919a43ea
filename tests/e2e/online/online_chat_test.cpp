// Table chat across real processes: two headless clients at one random table send a line each through the
// table's chat, and each line reaches the other client over the chat service's room channel (not the
// room's RPC), typed text through the word filter, from the seat of its sender.
#include "online_table_fixture.h"

namespace ruvo::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST_F(OnlinePlayTest, TableChatTravelsOverTheChatServiceBetweenClients) {
  StartServer();
  std::vector<std::string> ann = Random(2, 1), bea = Random(2, 1);
  ann.insert(ann.end(), {"--chat-say", "good luck to hell and back"});
  bea.insert(bea.end(), {"--chat-say", "thanks, you too"});
  // Seeds whose game is short whichever client hosts it (the deal follows the host's seed).
  const size_t a = AddClient(ann, 11);
  const size_t b = AddClient(bea, 12);
  const auto actorA = clients_[a]->WaitForLine(R"(^joined room \S+ as actor (\d+))", milliseconds(60000));
  const auto actorB = clients_[b]->WaitForLine(R"(^joined room \S+ as actor (\d+))", milliseconds(60000));
  ASSERT_TRUE(actorA && actorB) << "the clients did not join a room";
  EXPECT_TRUE(clients_[a]->WaitForLine("^room chat ready$", milliseconds(30000)));
  EXPECT_TRUE(clients_[b]->WaitForLine("^room chat ready$", milliseconds(30000)));

  // The filter masked the listed word before the line left; the receiver names the sender's actor.
  const std::string fromA =
      "^chat via service from actor " + (*actorA)[1] + ": good luck to \\*\\*\\*\\* and back$";
  const std::string fromB = "^chat via service from actor " + (*actorB)[1] + ": thanks, you too$";
  EXPECT_TRUE(clients_[b]->WaitForLine(fromA, milliseconds(120000))) << "Bea did not hear Ann";
  EXPECT_TRUE(clients_[a]->WaitForLine(fromB, milliseconds(120000))) << "Ann did not hear Bea";
  EXPECT_TRUE(clients_[a]->WaitForLine(fromA, milliseconds(1000))) << "Ann's own line did not come back";
  ExpectAllFinish({a, b}, 1, seconds(180));
  ExpectSameHash({a, b}, 1);
  for (size_t i : {a, b})
    EXPECT_FALSE(clients_[i]->WaitForLine("^chat via room ", milliseconds(1))) << "client " << i;
}

}  // namespace
}  // namespace ruvo::e2e
