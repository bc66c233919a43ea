// The presence layer's texts: "body|COMMAND" and the two records, read back by the lenient reader from
// the game's own loose form, from strict JSON, and refused when they are not records at all.
#include "net/presence_messages.h"

#include <gtest/gtest.h>

namespace ruvo::presence {
namespace {

// The split is at the last bar, so a player's name may itself contain one: "A|nn|JoinGame" gives
// body "A|nn" and command "JOINGAME". Only the command is upper-cased; the body keeps its case. An
// empty body is still a message, but text without a bar gives no result.
TEST(PresenceMessages, ACommandIsWhatFollowsTheLastBarInAnyCase) {
  struct Case {
    const char* message;
    std::optional<PrivateCommand> expected;
  };
  const Case cases[] = {
      {"Ann|FRIENDREQUEST", PrivateCommand{"Ann", "FRIENDREQUEST"}},
      {"Ann accepted|accepted", PrivateCommand{"Ann accepted", "ACCEPTED"}},
      {"A|nn|JoinGame", PrivateCommand{"A|nn", "JOINGAME"}},
      {"|REJECTED", PrivateCommand{"", "REJECTED"}},
      {"no command here", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto got = SplitPrivateMessage(c.message);
    // Presence must match before anything is dereferenced; when both are empty, the loop moves on.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->body, c.expected->body);
    EXPECT_EQ(got->command, c.expected->command);
  }
}

TEST(PresenceMessages, AnInvitationRecordIsReadBackInItsLooseAndStrictForms) {
  // The quotes and backslash in the name make the round trip below depend on the writer's escaping
  // and the reader's unescaping agreeing.
  const Invitation sent{"OnlinePrivate", "4821", "Ann \"The Ace\" \\o/", "A1B2"};
  const std::string record = InvitationRecord(sent);
  // Searching backwards from position 0 can only match at the start, so this is a prefix check. It
  // fixes the key order, the bare mode and the quoted room, and leaves the name's escaped form to
  // the round trip.
  EXPECT_EQ(record.rfind("{ gameMode :OnlinePrivate,roomName :\"4821\",senderName :", 0), 0u) << record;
  struct Case {
    std::string text;
    std::optional<Invitation> expected;
  };
  const Case cases[] = {
      {record, sent},
      {"{ gameMode :OnlinePrivate,roomName :\"1234\",senderName :\"Bo\",senderID :\"X9\"}",
       Invitation{"OnlinePrivate", "1234", "Bo", "X9"}},
      {R"({"gameMode":"OnlinePrivate", "roomName":"77", "senderName":"Cy", "senderID":"Q"})",
       Invitation{"OnlinePrivate", "77", "Cy", "Q"}},
      {"{ gameMode :OnlinePrivate,senderName :\"Bo\",senderID :\"X9\"}", std::nullopt},    // no room
      {"{ gameMode :OnlinePrivate,roomName :\"1234\",senderName :\"Bo\"}", std::nullopt},  // no sender
      {"{ roomName :\"1234,senderID :\"X9\"}", std::nullopt},                              // open quote
      {"roomName :1234", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = ParseInvitation(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->gameMode, c.expected->gameMode);
    EXPECT_EQ(got->roomName, c.expected->roomName);
    EXPECT_EQ(got->senderName, c.expected->senderName);
    EXPECT_EQ(got->senderID, c.expected->senderID);
  }
}

TEST(PresenceMessages, AFriendRequestRecordNeedsItsSender) {
  // A comma inside the quoted name must not end the field, or the name would come back as "Ann".
  const auto back = ParseFriendRequest(FriendRequestRecord({"A1B2", "Ann, \"Queen\""}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sender, "A1B2");
  EXPECT_EQ(back->senderName, "Ann, \"Queen\"");
  // A name alone is refused, as is plain text without braces or keys.
  EXPECT_FALSE(ParseFriendRequest("{ senderName :\"Ann\"}"));
  EXPECT_FALSE(ParseFriendRequest("Ann"));
}

}  // namespace
}  // namespace ruvo::presence
