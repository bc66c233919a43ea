/*
 * Loads the localisation sheet into texts_, answers text lookups from it and tells listeners when
 * the language changes. Load checks and reads the file, then hands its contents to LoadFromText,
 * which maps header columns to languages and stores each accepted row, collecting problems as
 * issues instead of stopping at a bad row. The Get overloads go through TextOrNull, which checks
 * the ranges and treats an empty cell as no text. SetLanguage stores the new language before
 * Notify runs the callbacks, and notifyDepth_, hasRemovedListeners_ and changeSerial_ let those
 * callbacks change the listeners or the language again.
 */
#include "common/localization/localization_table.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/localization/csv_reader.h"

namespace ZelkUiFramework {
namespace {

// Far above any real sheet (ours is about 45 KB); a larger file is refused rather than read into memory.
constexpr std::uintmax_t kMaxSheetBytes = 16u * 1024u * 1024u;

// Strips spaces and tabs at both ends, so "  fr\t" becomes "fr" and an all-blank cell becomes
// empty. The result points into the caller's characters and must not outlive them. Used for header
// cells and key names, not for texts.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

std::string Quoted(std::string_view s) {
  std::string quoted;
  quoted.reserve(s.size() + 2);
  quoted.append(1, '"').append(s).append(1, '"');
  return quoted;
}

}  // namespace

std::string LocalizationIssue::ToString() const {
  if (line <= 0) return file + ": " + message;
  return file + ":" + std::to_string(line) + ": " + message;
}

LocalizationLoadResult LocalizationTable::Load(const std::filesystem::path& path) {
  // Cleared before the file is looked at, so each early return below leaves an empty table and not
  // the previous sheet.
  Clear();
  const std::string source = path.string();
  LocalizationLoadResult result;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    result.issues.push_back({source, 0, "cannot read the localisation sheet (" + ec.message() + ")"});
    return result;
  }
  // The size is checked before the read, so an oversized file never reaches memory.
  if (size > kMaxSheetBytes) {
    result.issues.push_back(
        {source, 0, "the localisation sheet is too large (" + std::to_string(size) + " bytes)"});
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An open that fails sets failbit without eofbit, which is the case caught here.
  if (!in && !in.eof()) {
    result.issues.push_back({source, 0, "cannot read the localisation sheet"});
    return result;
  }
  // fileRead is set in there, so it stays false on the failures above.
  return LoadFromText(text, source);
}

LocalizationLoadResult LocalizationTable::LoadFromText(std::string_view csvText,
                                                       std::string_view sourceName) {
  Clear();
  LocalizationLoadResult result;
  result.fileRead = true;
  const std::string source(sourceName);
  auto issue = [&](int line, std::string message) {
    result.issues.push_back({source, line, std::move(message)});
  };

  ruvo::CsvDocument doc = ruvo::ParseCsv(csvText);
  // Parse errors are only reported; the records the parser did deliver are still processed below.
  for (const auto& error : doc.errors)
    issue(error.line, error.message + "; row ignored");
  if (doc.records.empty()) {
    issue(0, "the sheet has no header row");
    return result;
  }

  // header, and the string_views taken from the records, point into doc, which therefore has to
  // stay alive and unchanged until the end of the method.
  const ruvo::CsvRecord& header = doc.records.front();
  if (TrimSpaces(header.fields.front()) != "key") {
    issue(header.line, "the first row must be the header: \"key\" followed by language codes");
    return result;
  }
  // Parallel to the header cells: the language each column feeds, or nothing for the key column,
  // an unknown name or a repeated language. A header "key,fr,xx,fr" gives nothing, fr, nothing,
  // nothing, so the first fr column wins.
  std::vector<std::optional<LanguageCode>> columnLanguage(header.fields.size());
  std::array<bool, kLanguageCount> haveColumn{};
  for (size_t col = 1; col < header.fields.size(); ++col) {
    const std::string_view name = TrimSpaces(header.fields[col]);
    const auto code = LanguageCodeFromString(name);
    if (!code) {
      issue(header.line,
            "unknown language column " + Quoted(name) + " ignored (expected en, fr, de, es, it, pt)");
    } else if (haveColumn[static_cast<int>(*code)]) {
      issue(header.line, "second column for language " + Quoted(name) + " ignored");
    } else {
      haveColumn[static_cast<int>(*code)] = true;
      columnLanguage[col] = code;
    }
  }
  // A missing column is an issue, so ok() turns false, but the rows are still loaded.
  for (int lang = 0; lang < kLanguageCount; ++lang) {
    if (!haveColumn[lang]) {
      issue(header.line, "no column for language " +
                             Quoted(ZelkUiFramework::ToString(static_cast<LanguageCode>(lang))) +
                             "; its texts fall back to English");
    }
  }

  // The line where each key was first accepted; 0 means not seen yet, which relies on record lines
  // counting from 1.
  std::vector<int> firstLineOfKey(kLKeysCount, 0);
  for (size_t row = 1; row < doc.records.size(); ++row) {
    const ruvo::CsvRecord& record = doc.records[row];
    const std::string_view name = TrimSpaces(record.fields.front());
    const auto key = LKeysFromString(name);
    if (!key) {
      issue(record.line, name.empty() ? std::string("row without a key ignored")
                                      : "unknown key " + Quoted(name) + "; row ignored");
      continue;
    }
    const int index = static_cast<int>(*key);
    // The first row of a key wins, and a later one cannot overwrite any of its texts.
    if (firstLineOfKey[index] != 0) {
      issue(record.line, "key " + Quoted(name) + " appears again (first on line " +
                             std::to_string(firstLineOfKey[index]) + "); row ignored");
      continue;
    }
    firstLineOfKey[index] = record.line;
    if (record.fields.size() != header.fields.size()) {
      issue(record.line, "row has " + std::to_string(record.fields.size()) + " cells, the header " +
                             std::to_string(header.fields.size()) +
                             (record.fields.size() > header.fields.size() ? "; extra cells ignored"
                                                                          : "; missing cells have no text"));
    }
    // Bounds the loop by both rows. With a header of 4 cells, a row of 6 stores columns 1 to 3,
    // and a row of 2 stores column 1 and leaves the other texts empty from Clear.
    const size_t cells = std::min(record.fields.size(), header.fields.size());
    for (size_t col = 1; col < cells; ++col) {
      if (columnLanguage[col]) texts_[index][static_cast<int>(*columnLanguage[col])] = record.fields[col];
    }
    // Rows with too few or too many cells count as loaded too.
    ++result.keysLoaded;
  }
  return result;
}

// Empties the strings but keeps one slot per key, because TextOrNull and the loader index texts_
// without checking its size.
void LocalizationTable::Clear() {
  for (auto& texts : texts_) {
    for (auto& text : texts)
      text.clear();
  }
}

bool LocalizationTable::SetLanguage(LanguageCode code) {
  // An enum variable can hold a number outside its members, for example after a cast from a stored
  // int, so the value is checked before it is kept.
  if (!LanguageCodeFromInt(static_cast<int>(code))) return false;
  if (code == current_) return true;
  // Set before Notify so that a listener calling Get already receives texts in the new language.
  current_ = code;
  Notify(code);
  return true;
}

std::string LocalizationTable::Get(LKeys key) const {
  return Get(key, current_);
}

std::string LocalizationTable::Get(std::string_view keyName) const {
  const auto key = LKeysFromString(keyName);
  if (!key) return std::string(keyName);
  return Get(*key, current_);
}

// A key value outside the enum gives an empty string, as it has no name to show. An invalid
// language is simply a miss in TextOrNull, so it ends in the English text or the key's name.
std::string LocalizationTable::Get(LKeys key, LanguageCode language) const {
  if (!LKeysFromInt(static_cast<int>(key))) return {};
  if (const std::string* text = TextOrNull(key, language)) return *text;
  if (const std::string* text = TextOrNull(key, LanguageCode::en)) return *text;
  return std::string(ZelkUiFramework::ToString(key));
}

bool LocalizationTable::HasText(LKeys key, LanguageCode language) const {
  return TextOrNull(key, language) != nullptr;
}

// The pointer leads into texts_ and is good only until the next load or Clear; the public Get
// methods return copies.
const std::string* LocalizationTable::TextOrNull(LKeys key, LanguageCode language) const {
  const int k = static_cast<int>(key);
  const int lang = static_cast<int>(language);
  if (k < 0 || k >= kLKeysCount || lang < 0 || lang >= kLanguageCount) return nullptr;
  const std::string& text = texts_[k][lang];
  return text.empty() ? nullptr : &text;
}

LocalizationTable::ListenerId LocalizationTable::AddLanguageChangedListener(
    LanguageChangedListener listener) {
  // An empty function would throw when called, so it is refused with id 0, which
  // RemoveLanguageChangedListener never accepts. Real ids count up from 1 and are not handed out
  // again.
  if (!listener) return kRemovedId;
  const ListenerId id = nextId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

bool LocalizationTable::RemoveLanguageChangedListener(ListenerId id) {
  if (id == kRemovedId) return false;
  const auto found =
      std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
  if (found == listeners_.end()) return false;
  if (notifyDepth_ > 0) {
    // The vector must keep its shape while a notification walks it; the slot is dropped afterwards.
    found->id = kRemovedId;
    hasRemovedListeners_ = true;
  } else {
    listeners_.erase(found);
  }
  return true;
}

// Calls the listeners with the new language. If A, the first of two listeners, reacts to de by
// setting fr, the nested Notify raises changeSerial_ and calls A and B with fr; back in the outer
// loop the serial no longer matches, so B is not called with the outdated de afterwards.
void LocalizationTable::Notify(LanguageCode code) {
  const std::uint64_t serial = ++changeSerial_;
  const size_t count = listeners_.size();  // listeners added from here on wait for the next change
  // Counts nested notifications and undoes the count even when a callback throws. Only the
  // outermost one erases the removed slots; an inner one doing so would shift the entries under
  // the outer loop's index.
  struct DepthGuard {
    LocalizationTable& table;
    explicit DepthGuard(LocalizationTable& t) : table(t) { ++table.notifyDepth_; }
    ~DepthGuard() {
      if (--table.notifyDepth_ == 0 && table.hasRemovedListeners_) {
        std::erase_if(table.listeners_, [](const Listener& l) { return l.id == kRemovedId; });
        table.hasRemovedListeners_ = false;
      }
    }
  } guard(*this);
  for (size_t i = 0; i < count && serial == changeSerial_; ++i) {
    if (listeners_[i].id == kRemovedId) continue;
    // A copy, because the listener may add listeners (moving the vector) or remove itself.
    const LanguageChangedListener callback = listeners_[i].callback;
    callback(code);
  }
}

}  // namespace ZelkUiFramework
