/*
 * Checks which card KELO::getDropCard picks from a hand for a top card and a running colour. The
 * fixture turns short card codes into Card objects, a table covers the order of preference, and a
 * second test covers ties.
 */
#include "cards/kelo.h"

#include "card_fixture.h"

namespace ruvo {
namespace {

using KeloTest = testing::CardFixture;

struct DropCase {
  std::vector<std::string> hand;
  const char* top;
  CardColor running;
  const char* expected;  // nullptr: nothing
};

TEST_F(KeloTest, DropCardOrderColourThenRankThenWild) {
  // Colour is compared with the running colour, not with the top card's own: on b2 with yellow
  // running, y2 beats g2, which comes first in the hand but matches only by rank. The card ## is a
  // last resort, taken from {g7, ##} because g7 fits neither blue nor rank 3.
  const DropCase cases[] = {
      {{"r9"}, "r5", CardColor::Red, "r9"},        {{"g5"}, "r5", CardColor::Red, "g5"},
      {{"g9"}, "r5", CardColor::Red, nullptr},     {{"##"}, "r5", CardColor::Red, "##"},
      {{"**"}, "r5", CardColor::Red, "**"},        {{"g2", "y2", "##"}, "b2", CardColor::Yellow, "y2"},
      {{"g7", "##"}, "b3", CardColor::Blue, "##"}, {{"g4"}, "##", CardColor::Green, "g4"},
      {{"r4"}, "##", CardColor::Green, nullptr},   {{"**"}, "##", CardColor::Green, "**"},
      {{"##"}, "##", CardColor::Green, "##"},      {{"y-"}, "r-", CardColor::Red, "y-"},
      {{"y+"}, "r-", CardColor::Red, nullptr},     {{"r2", "g7", "##"}, "g2", CardColor::Green, "g7"},
      {{}, "r5", CardColor::Red, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("top ") + c.top);
    const auto hand = cards(c.hand);
    Card* got = KELO::getDropCard(hand, make(c.top), c.running);
    if (!c.expected) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->mCardStr, c.expected);
    }
  }
}

TEST_F(KeloTest, SameRankPrefersTheFirstInHandOrder) {
  const auto hand = cards({"g3", "b3"});
  // Comparing pointers shows that the result is the hand's own card, not a copy.
  EXPECT_EQ(KELO::getDropCard(hand, make("r3"), CardColor::Red), hand[0]);
}

}  // namespace
}  // namespace ruvo
