// Checks of the shipped localisation sheet: every key has a text in all six languages, the sheet holds
// nothing but LKeys rows in LKeys order, and the texts fit the way the game joins them to other text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "common/localization/csv_reader.h"
#include "common/localization/localization_table.h"

namespace ZelkUiFramework {
namespace {

const std::string kSheetPath = std::string(RUVO_ASSET_DIR) + "/localization/ruvo.csv";

std::string ReadSheet() {
  std::ifstream in(kSheetPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LocalizationSheet, LoadsWithoutIssuesAndEveryKeyHasATextInEveryLanguage) {
  LocalizationTable table;
  const auto result = table.Load(kSheetPath);
  ASSERT_TRUE(result.fileRead) << kSheetPath;
  for (const auto& issue : result.issues)
    ADD_FAILURE() << issue.ToString();  // unknown or repeated keys land here
  EXPECT_EQ(result.keysLoaded, kLKeysCount);

  std::string missing;
  for (int k = 0; k < kLKeysCount; ++k) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
      const auto key = static_cast<LKeys>(k);
      const auto language = static_cast<LanguageCode>(lang);
      if (!table.HasText(key, language)) {
        missing.append(" ").append(ToString(key)).append("/").append(ToString(language));
      }
    }
  }
  EXPECT_TRUE(missing.empty()) << "keys without a text:" << missing;
}

TEST(LocalizationSheet, RowsAreTheKeysInOrder) {
  const ruvo::CsvDocument doc = ruvo::ParseCsv(ReadSheet());
  ASSERT_TRUE(doc.errors.empty()) << doc.errors.front().line << ": " << doc.errors.front().message;
  ASSERT_EQ(doc.records.size(), static_cast<size_t>(kLKeysCount) + 1);
  EXPECT_EQ(doc.records[0].fields, (std::vector<std::string>{"key", "en", "fr", "de", "es", "it", "pt"}));
  std::set<std::string> seen;
  for (int k = 0; k < kLKeysCount; ++k) {
    const auto& fields = doc.records[k + 1].fields;
    ASSERT_FALSE(fields.empty());
    EXPECT_TRUE(seen.insert(fields[0]).second) << "repeated key " << fields[0];
    EXPECT_EQ(fields[0], ToString(static_cast<LKeys>(k))) << "row on line " << doc.records[k + 1].line;
  }
}

// The game glues most texts to names, numbers or other texts with a blank of its own, so a text must not
// start or end with white space; the notification text is followed directly by the reward ("{0}{1}") and
// must end with a blank. The loader interprets no escapes, so a backslash would show on screen.
TEST(LocalizationSheet, TextsFitHowTheGameJoinsThem) {
  const ruvo::CsvDocument doc = ruvo::ParseCsv(ReadSheet());
  ASSERT_GT(doc.records.size(), 1u);
  const auto& header = doc.records[0].fields;
  for (size_t row = 1; row < doc.records.size(); ++row) {
    const auto& fields = doc.records[row].fields;
    const bool needsTrailingBlank = fields[0] == "LOCALNOTIFICATIONMESSAGE";
    for (size_t col = 1; col < fields.size(); ++col) {
      const std::string& text = fields[col];
      const std::string where = fields[0] + "/" + header[col];
      if (text.empty()) continue;  // reported by the completeness check
      EXPECT_EQ(text.find('\\'), std::string::npos) << where;
      EXPECT_EQ(text.find('\n'), std::string::npos) << where << ": the game adds its own line breaks";
      EXPECT_NE(text.front(), ' ') << where;
      if (needsTrailingBlank) {
        EXPECT_EQ(text.back(), ' ') << where;
        EXPECT_NE(text[text.size() - 2], ' ') << where;
      } else {
        EXPECT_NE(text.back(), ' ') << where;
      }
    }
  }
}

}  // namespace
}  // namespace ZelkUiFramework
