/*
 * Reads comma-separated text in a single forward pass, with one position and one line counter
 * shared by all the reading steps. ReadRecord gathers fields until a line break or the end, then
 * checks their content, and files either a record or an error. Syntax faults travel through
 * error_, which is reset for each record and makes the reader resume after the next line break.
 */
#include "common/localization/csv_reader.h"

#include <cstdint>
#include <optional>

namespace ruvo {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsLineBreak(char c) {
  return c == '\n' || c == '\r';
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<std::uint8_t>(s[i]);
    int extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence is at i + extra, so that index must be inside the text. A
    // two-byte character ending the text has 0 + 1 < 2 and passes.
    if (i + extra >= s.size()) return false;  // sequence cut off
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<std::uint8_t>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr std::uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    // The minimum for each length refuses overlong forms: C0 AF decodes to 0x2F, below the 0x80 a
    // two-byte sequence must reach.
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool HasForbiddenControl(std::string_view s) {
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t' && c != '\n') || u == 0x7F) return true;
  }
  return false;
}

class Parser {
 public:
  // Holds only a view, so the text must outlive the parser.
  explicit Parser(std::string_view text) : text_(text) {}

  CsvDocument Run() {
    if (text_.starts_with(kUtf8Bom)) pos_ = kUtf8Bom.size();
    // Each ReadRecord call consumes at least one byte, which is what ends this loop. A final line
    // break therefore adds no empty record.
    while (pos_ < text_.size())
      ReadRecord();
    return std::move(doc_);
  }

 private:
  void ReadRecord() {
    CsvRecord record;
    // Taken before any field is read, because quoted fields may move line_ on.
    record.line = line_;
    bool anyQuoted = false;
    error_.reset();
    while (true) {
      std::string field;
      // At the end of the text Peek gives '\0', which leads to the plain branch. So "a," yields
      // two fields, the second one empty.
      if (Peek() == '"') {
        anyQuoted = true;
        ReadQuotedField(field);
        if (!error_ && !AtFieldEnd()) Fail(line_, "text after the closing quote of a field");
      } else {
        ReadPlainField(field);
      }
      if (error_) break;
      record.fields.push_back(std::move(field));
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      ConsumeLineBreak();
      break;
    }
    if (error_) {
      // After an unclosed quote the position is already at the end of the text, so nothing is left
      // to resume with.
      SkipRestOfLine();
      doc_.errors.push_back(*error_);
      return;
    }
    // A line holding just "" is not blank: it was quoted, so it stays as a record with one empty
    // field.
    if (!anyQuoted && record.fields.size() == 1 && record.fields[0].empty()) return;  // blank line
    for (size_t i = 0; i < record.fields.size(); ++i) {
      const std::string& f = record.fields[i];
      // One bad field refuses the whole record, and only the first such field is reported, counted
      // from 1.
      if (!IsValidUtf8(f)) {
        doc_.errors.push_back({record.line, "field " + std::to_string(i + 1) + " is not valid UTF-8"});
        return;
      }
      if (HasForbiddenControl(f)) {
        doc_.errors.push_back({record.line, "field " + std::to_string(i + 1) + " holds a control character"});
        return;
      }
    }
    doc_.records.push_back(std::move(record));
  }

  void ReadQuotedField(std::string& field) {
    const int openLine = line_;
    ++pos_;  // opening quote
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        // A doubled quote stands for one and does not close the field: "a""b" reads as a"b.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          field += '"';
          pos_ += 2;
          continue;
        }
        ++pos_;
        return;
      }
      if (IsLineBreak(c)) {
        ConsumeLineBreak();
        field += '\n';
        continue;
      }
      field += c;
      ++pos_;
    }
    Fail(openLine, "a quoted field opened on this line is never closed");
  }

  void ReadPlainField(std::string& field) {
    while (!AtFieldEnd()) {
      if (text_[pos_] == '"') {
        Fail(
            line_,
            "a quote inside a field that does not start with a quote (quote the field and double the quote)");
        return;
      }
      field += text_[pos_++];
    }
  }

  bool AtFieldEnd() const { return pos_ >= text_.size() || text_[pos_] == ',' || IsLineBreak(text_[pos_]); }

  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  void ConsumeLineBreak() {
    if (pos_ >= text_.size()) return;
    if (text_[pos_] == '\r') {
      ++pos_;
      // CRLF is taken as a pair so that it counts as one line.
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      ++line_;
    } else if (text_[pos_] == '\n') {
      ++pos_;
      ++line_;
    }
  }

  void SkipRestOfLine() {
    while (pos_ < text_.size() && !IsLineBreak(text_[pos_]))
      ++pos_;
    ConsumeLineBreak();
  }

  void Fail(int line, std::string message) {
    // The first fault wins; later ones in the same record are dropped.
    if (!error_) error_ = CsvError{line, std::move(message)};
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  std::optional<CsvError> error_;
  CsvDocument doc_;
};

}  // namespace

CsvDocument ParseCsv(std::string_view text) {
  return Parser(text).Run();
}

}  // namespace ruvo
