/*
 * Checks that the word filter finds whole words in any case, refuses empty text with an error and
 * supports wildcards in its entries. BadWordFilter uses a built-in list, ProfanityFilter the list
 * it is given.
 */
#include "common/bad_word_filter.h"

#include <gtest/gtest.h>

namespace ruvo {
namespace {

TEST(BadWordFilterTest, WholeWordsIgnoringCase) {
  // Digits and underscores are word characters, so "hell2" and "hell_" have no word boundary after
  // the entry and pass. A phrase matches only with its exact blanks, so a doubled one passes.
  const std::pair<const char*, bool> cases[] = {
      {"Hello", false},      {"hell", true},     {"HeLL", true},    {"Hell yes", true},
      {"go to HELL", true},  {"shell", false},   {"hell2", false},  {"hell_", false},
      {"Bloody Mary", true}, {"Jerkins", false}, {"s h i t", true}, {"s  h i t", false},
      {"Scunthorpe", false}, {"Ava", false},
  };
  for (const auto& [name, bad] : cases)
    EXPECT_EQ(BadWordFilter::ContainsBadWord(name), std::optional<bool>(bad)) << name;
}

TEST(BadWordFilterTest, EmptyTextIsRefusedWithAnError) {
  std::string error;
  EXPECT_FALSE(BadWordFilter::ContainsBadWord("", &error).has_value());
  EXPECT_EQ(error, "Text is required");
}

TEST(BadWordFilterTest, BuiltInListShape) {
  const auto& list = BadWordFilter::builtInList();
  EXPECT_EQ(list.size(), 79u);
  int phrases = 0;
  for (const auto& w : list) {
    EXPECT_GE(w.size(), 3u) << w;
    EXPECT_LE(w.size(), 12u) << w;
    phrases += w.find(' ') != std::string::npos;
  }
  EXPECT_EQ(phrases, 7);
}

TEST(BadWordFilterTest, WildcardsAndEscaping) {
  EXPECT_EQ(ProfanityFilter::ToRegexPattern("a.b"), "\\ba\\.b\\b");
  // A question mark stands for exactly one character and an asterisk for a run of them, while the
  // plus signs are literal.
  ProfanityFilter f({"da?n", "bad*word", "c++"});
  EXPECT_TRUE(*f.ContainsBadWord("darn it"));
  EXPECT_FALSE(*f.ContainsBadWord("daarn"));
  EXPECT_TRUE(*f.ContainsBadWord("badxxword"));
  EXPECT_FALSE(*f.ContainsBadWord("cpp"));
}

}  // namespace
}  // namespace ruvo
