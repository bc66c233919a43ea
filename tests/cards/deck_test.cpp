/*
 * Covers the deck from the plain list of codes to the cards drawn from it. The rule functions
 * build, shuffle and adjust the list without an engine; the Deck component then walks it with a
 * top pointer and creates a Card with its face for each draw. Seeded generators make every shuffle
 * repeatable.
 */
#include "cards/deck.h"

#include <map>

#include "card_fixture.h"
#include "platform/engine/random.h"

namespace ruvo {
namespace {

std::map<std::string, int> countOf(const std::vector<std::string>& codes) {
  std::map<std::string, int> m;
  for (const auto& c : codes)
    ++m[c];
  return m;
}

TEST(DeckRulesTest, OnePackHoldsTheRightCards) {
  const auto codes = deck_rules::buildCodes(1);
  ASSERT_EQ(codes.size(), 108u);
  EXPECT_EQ(codes.front(), "r0");
  EXPECT_EQ(codes[1], "r1");
  const auto m = countOf(codes);
  // Each colour has one 0 and two of each other value, so 4 * (1 + 12 * 2) = 100, and the eight
  // wilds make 108.
  for (const char* l : {"r", "g", "b", "y"}) {
    EXPECT_EQ(m.at(std::string(l) + "0"), 1);
    for (const char* v : {"1", "5", "9", "-", "@", "+"})
      EXPECT_EQ(m.at(std::string(l) + v), 2);
  }
  EXPECT_EQ(m.at("##"), 4);
  EXPECT_EQ(m.at("**"), 4);
  EXPECT_EQ(deck_rules::buildCodes(2).size(), 216u);
}

TEST(DeckRulesTest, ShuffleKeepsTheCardsAndFollowsTheSeed) {
  engine::Random a(7), b(7), c(8);
  const auto base = deck_rules::buildCodes(1);
  const auto x = deck_rules::shuffle(base, a), y = deck_rules::shuffle(base, b),
             z = deck_rules::shuffle(base, c);
  EXPECT_EQ(x, y);
  EXPECT_NE(x, z);
  EXPECT_EQ(countOf(x), countOf(base));
}

TEST(DeckRulesTest, FirstCardAfterTheDealIsANumberCard) {
  for (int seats : {2, 3, 4}) {
    for (uint64_t seed = 1; seed <= 200; ++seed) {
      engine::Random r(seed);
      auto codes = deck_rules::shuffle(deck_rules::buildCodes(1), r);
      deck_rules::applyFirstCardGuarantee(codes, seats);
      ASSERT_EQ(codes.size(), 108u);
      // Seven cards go to each seat, so index seats * 7 is the first one left after the deal, 14
      // for two seats.
      ASSERT_TRUE(deck_rules::isNumberCode(codes[seats * 7])) << "seats " << seats << " seed " << seed;
    }
  }
  // A short list puts the number card at its end instead of failing.
  std::vector<std::string> tiny = {"##", "r3", "**"};
  // The wanted index, 4 * 7 = 28, lies past the end of three cards; r3 moves to the back and the
  // others keep their order.
  deck_rules::applyFirstCardGuarantee(tiny, 4);
  EXPECT_EQ(tiny, (std::vector<std::string>{"##", "**", "r3"}));
}

using DeckTest = testing::CardFixture;

TEST_F(DeckTest, DrawsByPointerAndFindsDrawnCodesByName) {
  auto* deck = root_->AddComponent<Deck>();
  deck->setDeck({"b7", "r1", "##"});
  EXPECT_EQ(deck->mDeckTopPtr, 0);
  Card* first = deck->getCard(true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mCardStr, "b7");
  EXPECT_EQ(first->GetGameObject().Name(), "b7");
  EXPECT_EQ(deck->mDeckTopPtr, 1);

  // The explicit std::string matters: a bare literal would convert to bool and pick the drawing
  // overload. Lookup by code leaves the top pointer where it is.
  Card* again = deck->getCard(std::string("b7"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->mCardStr, "b7");
  EXPECT_EQ(deck->mDeckTopPtr, 1);
  EXPECT_EQ(deck->getCard(std::string("g5")), nullptr);

  EXPECT_FALSE(deck->isEmpty());
  deck->getCard(false);
  EXPECT_TRUE(deck->isEmpty());  // exactly one undrawn card
  Card* last = deck->getCard(false);
  ASSERT_NE(last, nullptr);
  EXPECT_FALSE(last->GetGameObject().ActiveSelf());
  EXPECT_FALSE(deck->isEmpty());  // none left is not "empty"
  EXPECT_EQ(deck->getCard(true), nullptr);
  deck->addToDeck("y4");
  // All three cards were drawn, so the added one is the single undrawn card and isEmpty turns true
  // again.
  EXPECT_TRUE(deck->isEmpty());
  EXPECT_EQ(deck->getCard(true)->mCardStr, "y4");
}

TEST_F(DeckTest, FacesComeFromTheSkinsAssets) {
  auto* deck = root_->AddComponent<Deck>();
  deck->setDeck({"g+", "**", "y3"});
  Card* plus2 = deck->getCard(true);
  EXPECT_EQ(plus2->mFace.numTop, "rank_12");
  EXPECT_EQ(plus2->mFace.numCenter, "plus2_center");
  EXPECT_EQ(plus2->mFace.colorTint, deck->mCardAssetRef[0].green);
  Card* wild4 = deck->getCard(true);
  EXPECT_EQ(wild4->mFace.numCenter, "plus4_center");
  EXPECT_EQ(wild4->mFace.colorTint, (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(deck->getCard(true)->mFace.numCenter, "rank_3");
  // A card without a colour gets opaque red here, while the wild face above is tinted black.
  EXPECT_EQ(deck->getColor(CardColor::None), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(deck->getColor(std::string("b")), deck->mCardAssetRef[0].blue);
}

TEST_F(DeckTest, CreateDeckBuildsAFullShuffledList) {
  auto* deck = root_->AddComponent<Deck>();
  engine::Random r(3);
  deck->createDeck(r, 4);
  EXPECT_EQ(deck->mDeck.size(), 108u);
  EXPECT_EQ(deck->mDeckTopPtr, 0);
  // With four seats the guaranteed number card sits at 4 * 7 = 28.
  EXPECT_TRUE(deck_rules::isNumberCode(deck->mDeck[28]));
}

}  // namespace
}  // namespace ruvo
