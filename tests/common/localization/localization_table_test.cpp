/*
 * Checks the way from a CSV sheet to the text on screen. Load reads a file and LoadFromText takes
 * the text itself; both collect an issue for each fault and keep the rows they can use. A lookup
 * tries the wanted language, then English, then the key's own name, so a poor sheet still gives
 * something to show. Listeners hear of a language change in the order they were added, and they
 * may add, remove or switch languages while being called.
 */
#include "common/localization/localization_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ZelkUiFramework {
namespace {

// Reduces issues to their lines in the order reported, so the tests do not depend on the wording
// of messages.
std::vector<int> IssueLines(const LocalizationLoadResult& result) {
  std::vector<int> lines;
  for (const auto& issue : result.issues)
    lines.push_back(issue.line);
  return lines;
}

// The members run without gaps from 0 to kLKeysCount - 1. Each needs a name of its own, because
// two keys with one name could not both come back from LKeysFromString.
TEST(LKeysNames, EveryMemberRoundTripsThroughItsName) {
  for (int i = 0; i < kLKeysCount; ++i) {
    const auto key = static_cast<LKeys>(i);
    const std::string_view name = ToString(key);
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_EQ(LKeysFromString(name), key) << name;
  }
  EXPECT_EQ(ToString(LKeys::TIMEOUTLEAVEMSG), "TIMEOUTLEAVEMSG");
  EXPECT_TRUE(IsReserved(LKeys::RESERVED126));
  EXPECT_FALSE(IsReserved(LKeys::OK));
  // Names are matched with their exact case, for keys as well as for languages.
  EXPECT_EQ(LKeysFromString("ok"), std::nullopt);
  EXPECT_EQ(LKeysFromString(""), std::nullopt);
  EXPECT_EQ(ToString(static_cast<LKeys>(kLKeysCount)), "");
  EXPECT_EQ(LKeysFromInt(-1), std::nullopt);
  EXPECT_EQ(LanguageCodeFromString("de"), LanguageCode::de);
  EXPECT_EQ(LanguageCodeFromString("DE"), std::nullopt);
  // The six languages have the values 0 to 5, so 6 is the first one outside.
  EXPECT_EQ(LanguageCodeFromInt(6), std::nullopt);
  EXPECT_EQ(ToString(LanguageCode::pt), "pt");
}

TEST(LocalizationTable, MissingFileGivesAnEmptyTableThatShowsKeyNames) {
  LocalizationTable table;
  const std::filesystem::path path = "/nonexistent/ruvo/missing.csv";
  const auto result = table.Load(path);
  EXPECT_FALSE(result.fileRead);
  EXPECT_FALSE(result.ok());
  // The missing file is one issue, not one for each absent text.
  ASSERT_EQ(result.issues.size(), 1u);
  EXPECT_EQ(result.issues[0].file, path.string());
  EXPECT_EQ(table.Get(LKeys::CHECKCONNECTION), "CHECKCONNECTION");
  EXPECT_EQ(table.Get("ALERT"), "ALERT");
  // A language can be chosen even when nothing is loaded.
  EXPECT_TRUE(table.SetLanguage(LanguageCode::it));
  EXPECT_EQ(table.Get(LKeys::OK), "OK");
}

TEST(LocalizationTable, LoadingAMissingFileDropsTheTextsOfAnEarlierLoad) {
  LocalizationTable table;
  // The second argument is only a name for use in issues; no such file is opened, and fileRead is
  // true all the same.
  ASSERT_TRUE(table.LoadFromText("key,en\nOK,Fine\n", "first.csv").fileRead);
  EXPECT_EQ(table.Get(LKeys::OK), "Fine");
  // A failed load also empties the table, so OK falls back to its name instead of keeping "Fine".
  table.Load("/nonexistent/ruvo/missing.csv");
  EXPECT_EQ(table.Get(LKeys::OK), "OK");
}

// en/de/fr columns only; pt has none. Each case: key, language → expected text.
constexpr std::string_view kFallbackSheet =
    "key,en,de,fr\n"
    "OK,Okay,,\n"           // English only
    "CANCEL,,Abbrechen,\n"  // German only
    "YES,Yes,Ja,Oui\n"      // all three
    "NO,No,\"\",Non\n";     // German empty though quoted

struct FallbackCase {
  LKeys key;
  LanguageCode language;
  const char* expected;
};

class LocalizationFallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(LocalizationFallback, UsesTheLanguageThenEnglishThenTheKeyName) {
  LocalizationTable table;
  ASSERT_TRUE(table.LoadFromText(kFallbackSheet, "fallback.csv").fileRead);
  const FallbackCase& c = GetParam();
  ASSERT_TRUE(table.SetLanguage(c.language));
  // The lookups by key, by name and with an explicit language must all follow the same fallback.
  EXPECT_EQ(table.Get(c.key), c.expected);
  EXPECT_EQ(table.Get(ToString(c.key)), c.expected);
  EXPECT_EQ(table.Get(c.key, c.language), c.expected);
}

// A language without a column (pt) and an empty cell, quoted or not, both fall back to English.
// CANCEL has only a German text, which is not lent to other languages, so French and even English
// show the key name. TITLE has no row at all.
INSTANTIATE_TEST_SUITE_P(Cases, LocalizationFallback,
                         testing::Values(FallbackCase{LKeys::YES, LanguageCode::de, "Ja"},
                                         FallbackCase{LKeys::YES, LanguageCode::fr, "Oui"},
                                         FallbackCase{LKeys::YES, LanguageCode::pt, "Yes"},
                                         FallbackCase{LKeys::OK, LanguageCode::de, "Okay"},
                                         FallbackCase{LKeys::NO, LanguageCode::de, "No"},
                                         FallbackCase{LKeys::CANCEL, LanguageCode::de, "Abbrechen"},
                                         FallbackCase{LKeys::CANCEL, LanguageCode::fr, "CANCEL"},
                                         FallbackCase{LKeys::CANCEL, LanguageCode::en, "CANCEL"},
                                         FallbackCase{LKeys::TITLE, LanguageCode::es, "TITLE"}));

TEST(LocalizationTable, UnknownNamesAndValuesDoNotCrash) {
  LocalizationTable table;
  table.LoadFromText(kFallbackSheet, "fallback.csv");
  // An unknown name is returned as it is, but a key value out of range has no name to show and
  // gives empty text.
  EXPECT_EQ(table.Get("NOT_A_KEY"), "NOT_A_KEY");
  EXPECT_EQ(table.Get(static_cast<LKeys>(-3)), "");
  EXPECT_EQ(table.Get(static_cast<LKeys>(kLKeysCount)), "");
  EXPECT_FALSE(table.HasText(static_cast<LKeys>(9999), LanguageCode::en));
  EXPECT_FALSE(table.HasText(LKeys::YES, static_cast<LanguageCode>(17)));
  // A language out of range is treated like one without a text and falls back to English.
  EXPECT_EQ(table.Get(LKeys::YES, static_cast<LanguageCode>(17)), "Yes");
}

TEST(LocalizationTable, TextsKeepTheirSpacesQuotesCommasAndLineBreaks) {
  LocalizationTable table;
  const auto result = table.LoadFromText(
      "key,en\n"
      "LOCALNOTIFICATIONMESSAGE,\"Collect \"\n"
      "SHAREBODY4,\"Open it, then type \"\"1234\"\"\"\n"
      "AIPLAYS,\"Two\nlines\"\n"
      "HEY,Back\\nslash\n",
      "texts.csv");
  EXPECT_EQ(IssueLines(result), (std::vector<int>{1, 1, 1, 1, 1}));  // only the five missing language columns
  EXPECT_EQ(table.Get(LKeys::LOCALNOTIFICATIONMESSAGE), "Collect ");
  // Doubled quotes inside a quoted cell stand for one quote each.
  EXPECT_EQ(table.Get(LKeys::SHAREBODY4), "Open it, then type \"1234\"");
  EXPECT_EQ(table.Get(LKeys::AIPLAYS), "Two\nlines");
  EXPECT_EQ(table.Get(LKeys::HEY), "Back\\nslash");  // no escape sequences
}

TEST(LocalizationTable, FaultyRowsAreReportedWithFileAndLineAndTheRestIsUsed) {
  LocalizationTable table;
  const auto result = table.LoadFromText(
      "key,en,de,fr,es,it,pt\n"
      "OK,OK,OK,OK,Aceptar,OK,OK\n"                        // 2: fine
      "NOTAKEY,a,b,c,d,e,f\n"                              // 3: unknown key
      "YES,\"Yes\"!,Ja,Oui,Sí,Sì,Sim\n"                    // 4: text after a closing quote
      "OK,again,,,,,\n"                                    // 5: duplicate
      " NO ,No,Nein,Non,No,No,Não\n"                       // 6: fine, key trimmed
      "CANCEL,Cancel,Abbrechen\n"                          // 7: too few cells, still used
      "QUIT,Quit,Beenden,Quitter,Salir,Esci,Sair,extra\n"  // 8: too many cells, still used
      ",x,y,z,,,\n",                                       // 9: no key
      "assets/localization/test.csv");
  EXPECT_TRUE(result.fileRead);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(IssueLines(result), (std::vector<int>{4, 3, 5, 7, 8, 9}));
  for (const auto& issue : result.issues)
    EXPECT_EQ(issue.file, "assets/localization/test.csv");
  EXPECT_NE(result.issues[0].ToString().find("assets/localization/test.csv:4: "), std::string::npos);
  EXPECT_NE(result.issues[2].ToString().find("line 2"), std::string::npos)
      << "duplicate names the first line";
  // OK, NO, CANCEL and QUIT. The duplicate adds nothing, and the row for YES was lost to its CSV
  // fault.
  EXPECT_EQ(result.keysLoaded, 4);

  table.SetLanguage(LanguageCode::de);
  EXPECT_EQ(table.Get(LKeys::OK), "OK");  // the first row wins over the duplicate
  EXPECT_EQ(table.Get(LKeys::NO), "Nein");
  EXPECT_EQ(table.Get(LKeys::CANCEL), "Abbrechen");
  EXPECT_EQ(table.Get(LKeys::QUIT), "Beenden");
  EXPECT_EQ(table.Get(LKeys::YES), "YES");  // its row was refused
  table.SetLanguage(LanguageCode::fr);
  // The short row ends after its German cell, so French falls back to English.
  EXPECT_EQ(table.Get(LKeys::CANCEL), "Cancel");
}

TEST(LocalizationTable, HeaderFaults) {
  LocalizationTable table;
  auto result = table.LoadFromText("TITLE,Ruvo\nOK,OK\n", "noheader.csv");
  // The first row must start with the key column. Without it there is one issue and no row is
  // used, which TITLE shows by giving its name instead of "Ruvo"; for OK the text and the name are
  // the same.
  EXPECT_EQ(IssueLines(result), std::vector<int>{1});
  EXPECT_EQ(table.Get(LKeys::OK), "OK");
  EXPECT_EQ(table.Get(LKeys::TITLE), "TITLE");

  result = table.LoadFromText("", "empty.csv");
  EXPECT_EQ(result.issues.size(), 1u);

  result = table.LoadFromText("\n\nkey,en,xx,de,de,fr,es,it,pt\n\nYES,Yes,?,Ja,Jawohl,Oui,Sí,Sì,Sim\n",
                              "columns.csv");
  EXPECT_EQ(IssueLines(result), (std::vector<int>{3, 3}));  // unknown "xx", second "de"
  table.SetLanguage(LanguageCode::de);
  // The first "de" column wins over "Jawohl" in the second, and skipping "xx" does not shift the
  // cells after it.
  EXPECT_EQ(table.Get(LKeys::YES), "Ja");
}

TEST(LocalizationTable, LoadsFromDiskAndReportsTheFilePath) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "ruvo_localization_test";
  std::filesystem::create_directories(dir);
  const auto path = dir / "sheet.csv";
  {
    // The inner scope closes the stream, so the text is on disk before Load opens the file.
    std::ofstream out(path, std::ios::binary);
    // Starts with a byte order mark, uses CRLF line ends and leaves the last quote open.
    out << "\xEF\xBB\xBF"
           "key,en,fr,de,es,it,pt\r\nOK,OK,OK,OK,Aceptar,OK,OK\r\nYES,\"Yes\r\n";
  }
  LocalizationTable table;
  const auto result = table.Load(path);
  EXPECT_TRUE(result.fileRead);
  ASSERT_EQ(result.issues.size(), 1u);
  EXPECT_EQ(result.issues[0].file, path.string());
  EXPECT_EQ(result.issues[0].line, 3);
  table.SetLanguage(LanguageCode::es);
  EXPECT_EQ(table.Get(LKeys::OK), "Aceptar");
  std::filesystem::remove_all(dir);
}

// Gives each test a new table and one list in which all its listeners log their calls, so the
// order across listeners can be compared.
class LanguageListeners : public testing::Test {
 protected:
  LocalizationTable table;
  std::vector<std::string> calls;

  LocalizationTable::ListenerId Record(const std::string& name) {
    // The name is captured by copy, because the argument may be gone when the language changes.
    // Each call is logged as the name, a colon and the code, such as "a:de".
    return table.AddLanguageChangedListener(
        [this, name](LanguageCode code) { calls.push_back(name + ":" + std::string(ToString(code))); });
  }
};

TEST_F(LanguageListeners, CalledInOrderOnlyWhenTheLanguageChanges) {
  Record("a");
  Record("b");
  // Choosing the current language succeeds without calling anyone.
  EXPECT_TRUE(table.SetLanguage(LanguageCode::en));  // already current
  EXPECT_TRUE(calls.empty());
  // A refused value keeps the language and, as the final list shows, calls no listener either.
  EXPECT_FALSE(table.SetLanguage(static_cast<LanguageCode>(6)));
  EXPECT_EQ(table.CurrentLanguage(), LanguageCode::en);
  EXPECT_TRUE(table.SetLanguage(LanguageCode::de));
  EXPECT_EQ(table.CurrentLanguage(), LanguageCode::de);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:de", "b:de"}));
}

TEST_F(LanguageListeners, RemovingDuringNotificationIsSafe) {
  // The ids are declared first and captured by reference, because the callback needs values that
  // are known only after it has been added.
  LocalizationTable::ListenerId self = 0, later = 0;
  Record("first");
  self = table.AddLanguageChangedListener([&](LanguageCode) {
    calls.push_back("self");
    EXPECT_TRUE(table.RemoveLanguageChangedListener(self));
    EXPECT_TRUE(table.RemoveLanguageChangedListener(later));
    EXPECT_FALSE(table.RemoveLanguageChangedListener(later));  // already gone
  });
  later = Record("later");
  Record("last");

  table.SetLanguage(LanguageCode::fr);
  // "later" was still registered when the notification began, but it was removed before its turn
  // and is not called. "last" must not be skipped because of the two removals ahead of it.
  EXPECT_EQ(calls, (std::vector<std::string>{"first:fr", "self", "last:fr"}));
  calls.clear();
  table.SetLanguage(LanguageCode::es);
  EXPECT_EQ(calls, (std::vector<std::string>{"first:es", "last:es"}));
  EXPECT_FALSE(table.RemoveLanguageChangedListener(self));
}

TEST_F(LanguageListeners, AddedDuringNotificationWaitsForTheNextChange) {
  // Without this flag the second change would add another 64 listeners.
  bool added = false;
  table.AddLanguageChangedListener([&](LanguageCode) {
    calls.push_back("adder");
    if (!added) {
      added = true;
      // Enough new listeners to move the vector while the notification walks it.
      for (int i = 0; i < 64; ++i)
        Record("new" + std::to_string(i));
    }
  });
  table.SetLanguage(LanguageCode::it);
  // None of the new listeners hears of the change during which it was added.
  EXPECT_EQ(calls, std::vector<std::string>{"adder"});
  calls.clear();
  table.SetLanguage(LanguageCode::pt);
  // The adder and its 64 new listeners make 65 calls, with the adder at index 0.
  ASSERT_EQ(calls.size(), 65u);
  EXPECT_EQ(calls[1], "new0:pt");
}

TEST_F(LanguageListeners, ASwitchInsideANotificationSupersedesIt) {
  table.AddLanguageChangedListener([&](LanguageCode code) {
    calls.push_back("switcher:" + std::string(ToString(code)));
    // The check for de ends the recursion: the nested change to fr calls this listener again, and
    // then it switches no further.
    if (code == LanguageCode::de) table.SetLanguage(LanguageCode::fr);
  });
  Record("other");
  table.SetLanguage(LanguageCode::de);
  // The nested change notifies everyone of fr, and then the outer round for de stops. If it went
  // on, "other" would hear de after fr and be left with a language that is no longer current.
  EXPECT_EQ(calls, (std::vector<std::string>{"switcher:de", "switcher:fr", "other:fr"}));
  EXPECT_EQ(table.CurrentLanguage(), LanguageCode::fr);
}

TEST_F(LanguageListeners, EmptyListenerIsRefused) {
  // The id 0 means that nothing was added, so it can never name a real listener.
  EXPECT_EQ(table.AddLanguageChangedListener({}), 0u);
  EXPECT_FALSE(table.RemoveLanguageChangedListener(0));
  // Had the empty function been stored, this change would call it and throw
  // std::bad_function_call.
  EXPECT_TRUE(table.SetLanguage(LanguageCode::de));
}

}  // namespace
}  // namespace ZelkUiFramework
