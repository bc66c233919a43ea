// A reader for RFC 4180 comma-separated text, as spreadsheets export it: fields may be quoted, a quote
// inside a quoted field is written twice, and quoted fields may hold commas and line breaks. Records end
// at LF, CRLF or a lone CR. The reader never throws: a record it cannot read is left out and reported
// with the line it starts on, and reading goes on with the next record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ruvo {

struct CsvRecord {
  int line = 0;  // 1-based line on which the record starts
  std::vector<std::string> fields;
};

struct CsvError {
  int line = 0;  // 1-based line of the fault
  std::string message;
};

struct CsvDocument {
  std::vector<CsvRecord> records;
  std::vector<CsvError> errors;
};

// Splits `text` into records. A leading UTF-8 byte order mark is skipped; blank lines are skipped; line
// breaks inside quoted fields come out as "\n" whatever the file used. Fields are returned exactly as
// written (no trimming). A record is refused when it has a quote inside an unquoted field, text after a
// closing quote, a quoted field that is never closed, invalid UTF-8, or control characters other than
// tab and line breaks.
CsvDocument ParseCsv(std::string_view text);

}  // namespace ruvo
