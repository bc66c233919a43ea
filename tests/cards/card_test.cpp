/*
 * Checks the two-character card codes on their own, then the Card component that carries one.
 * Reading a code gives type, colour and rank; a separate check decides whether a deck may contain
 * it.
 */
#include "cards/card.h"

#include "card_fixture.h"

namespace ruvo {
namespace {

struct CodeCase {
  const char* code;
  CardType type;
  CardColor color;
  int rank;
};

TEST(CardCodeTest, ReadsEveryKindOfCode) {
  // Ranks go on past the digits: 10 to 12 for the coloured action cards, 13 and 14 for the wilds.
  // Reading is more lenient than validating: "x5" reads as a black 5, though x is no deck colour.
  const CodeCase cases[] = {
      {"##", CardType::Wild, CardColor::None, 13},    {"**", CardType::WildPlus4, CardColor::None, 14},
      {"y+", CardType::Plus2, CardColor::Yellow, 12}, {"g0", CardType::Normal, CardColor::Green, 0},
      {"r9", CardType::Normal, CardColor::Red, 9},    {"b-", CardType::Skip, CardColor::Blue, 10},
      {"r@", CardType::Reverse, CardColor::Red, 11},  {"x5", CardType::Normal, CardColor::Black, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const CardValues v = readCardCode(c.code);
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(v.color, c.color);
    EXPECT_EQ(v.rank, c.rank);
  }
}

TEST(CardCodeTest, ValidCodesAreTheDecksOnly) {
  for (const char* ok : {"r0", "y9", "g-", "b@", "r+", "##", "**"})
    EXPECT_TRUE(isValidCardCode(ok)) << ok;
  for (const char* bad : {"", "r", "rr", "#*", "x1", "r10", "R5", "##x"})
    EXPECT_FALSE(isValidCardCode(bad)) << bad;
}

using CardComponentTest = testing::CardFixture;

TEST_F(CardComponentTest, DefaultsAndPredicates) {
  auto* blank = root_->CreateChild("blank")->AddComponent<Card>();
  EXPECT_EQ(blank->mColor, CardColor::None);
  EXPECT_TRUE(blank->mCardStr.empty());
  EXPECT_EQ(blank->mPlayerID, -1);

  Card* wild4 = make("**");
  EXPECT_FALSE(wild4->isWildCard());
  EXPECT_TRUE(wild4->isWild4Card());
  EXPECT_TRUE(wild4->isAnyWild());
  EXPECT_TRUE(make("##")->isWildCard());
  EXPECT_TRUE(make("g-")->isSkipCard());
}

TEST_F(CardComponentTest, SelectionKeepsXAndResetDropsToBaseLine) {
  Card* c = make("r5");
  c->GetTransform().SetLocalPosition({40, 25, 7});
  c->onSelect();
  EXPECT_TRUE(c->mIsSelected);
  // Selecting keeps y at 25 and only flattens z from 7 to 0; the reset then drops y to 0 as well,
  // and x stays 40 throughout.
  EXPECT_EQ(c->GetTransform().LocalPosition(), (engine::Vec3{40, 25, 0}));
  c->resetState();
  EXPECT_EQ(c->GetTransform().LocalPosition(), (engine::Vec3{40, 0, 0}));
}

}  // namespace
}  // namespace ruvo
