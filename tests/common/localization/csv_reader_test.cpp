/*
 * Runs ParseCsv over a table of inputs and compares the fields, the line on which each record
 * starts and the lines of the errors. Each CsvCase becomes a test of its own, named after the
 * case. A faulty record is left out and reported, and reading goes on with the next one.
 */
#include "common/localization/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvo {
namespace {

struct CsvCase {
  const char* name;
  std::string input;
  std::vector<std::vector<std::string>> records;
  // Counted from 1. Left empty, the lines are not compared, which keeps cases about field contents
  // short.
  std::vector<int> recordLines;
  // Always compared, so an empty list means that no error may be reported.
  std::vector<int> errorLines;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const CsvCase& c, std::ostream* os) {
  *os << c.name;
}

class CsvReaderCase : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvReaderCase, ReadsRecordsAndReportsFaultyOnes) {
  const CsvCase& c = GetParam();
  const CsvDocument doc = ParseCsv(c.input);

  std::vector<std::vector<std::string>> records;
  std::vector<int> recordLines;
  for (const auto& r : doc.records) {
    records.push_back(r.fields);
    recordLines.push_back(r.line);
  }
  EXPECT_EQ(records, c.records);
  if (!c.recordLines.empty()) {
    EXPECT_EQ(recordLines, c.recordLines);
  }
  std::vector<int> errorLines;
  for (const auto& e : doc.errors) {
    errorLines.push_back(e.line);
    EXPECT_FALSE(e.message.empty());
  }
  EXPECT_EQ(errorLines, c.errorLines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReaderCase,
    testing::Values(
        CsvCase{"Plain", "a,b,c\nd,e,f\n", {{"a", "b", "c"}, {"d", "e", "f"}}, {1, 2}, {}},
        CsvCase{"CommaInsideQuotes", "k,\"x, y\",z\n", {{"k", "x, y", "z"}}, {}, {}},
        CsvCase{"DoubledQuoteIsOneQuote", "k,\"say \"\"hi\"\"\"\n", {{"k", "say \"hi\""}}, {}, {}},
        CsvCase{"OnlyAQuote", "k,\"\"\"\"\n", {{"k", "\""}}, {}, {}},
        CsvCase{
            "LineBreakInsideQuotes", "k,\"one\ntwo\"\nk2,v\n", {{"k", "one\ntwo"}, {"k2", "v"}}, {1, 3}, {}},
        CsvCase{"CrlfEndsRecordsAndBecomesLfInsideQuotes",
                "a,b\r\nc,\"x\r\ny\"\r\nd,e\r\n",
                {{"a", "b"}, {"c", "x\ny"}, {"d", "e"}},
                {1, 2, 4},
                {}},
        CsvCase{"LoneCrEndsRecords", "a\rb\r", {{"a"}, {"b"}}, {1, 2}, {}},
        CsvCase{"EmptyFields", "a,,\nb,\"\"\n", {{"a", "", ""}, {"b", ""}}, {}, {}},
        CsvCase{"NoFinalLineBreak", "a,b", {{"a", "b"}}, {}, {}},
        CsvCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFkey,en\n", {{"key", "en"}}, {}, {}},
        CsvCase{"BlankLinesSkipped", "a\n\n\nb\n", {{"a"}, {"b"}}, {1, 4}, {}},
        CsvCase{"SpacesKept", "k, padded ,\" quoted \"\n", {{"k", " padded ", " quoted "}}, {}, {}},
        CsvCase{"Utf8Kept", "k,Größe ñ 你好 …\n", {{"k", "Größe ñ 你好 …"}}, {}, {}},
        CsvCase{"QuoteNeverClosed", "a,b\nk,\"never closed\nmore\n", {{"a", "b"}}, {}, {2}},
        CsvCase{"TextAfterClosingQuote", "k,\"x\"y,z\nok,1\n", {{"ok", "1"}}, {2}, {1}},
        CsvCase{"TextAfterMultiLineQuoteReportsItsLine", "k,\"x\ny\"z\nok,1\n", {{"ok", "1"}}, {3}, {2}},
        CsvCase{"StrayQuoteInPlainField", "k,ab\"c\nok,1\n", {{"ok", "1"}}, {2}, {1}},
        CsvCase{"InvalidUtf8", "k,\xC3\x28\nok,1\n", {{"ok", "1"}}, {}, {1}},
        CsvCase{"OverlongUtf8", "k,\xC0\xAF\n", {}, {}, {1}},
        CsvCase{"Utf8CutOffAtEnd", "k,\xE2\x80", {}, {}, {1}},
        CsvCase{"ControlCharacter",
                "k,a\x01"
                "b\nok,1\n",
                {{"ok", "1"}},
                {},
                {1}},
        CsvCase{"EmptyInput", "", {}, {}, {}}),
    [](const testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ruvo
