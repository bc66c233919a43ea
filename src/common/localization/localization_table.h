// The table behind every visible text: one text per key and language, read from the localisation sheet
// (assets/localization/*.csv). It knows nothing of stored preferences or the engine; whoever owns the
// table decides which language to start in and remembers the player's choice.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/localization/l_keys.h"
#include "common/localization/language_code.h"

namespace ZelkUiFramework {

struct LocalizationIssue {
  std::string file;
  int line = 0;  // 0 when the issue concerns the whole file
  std::string message;

  // "file:line: message", the form editors and build logs understand.
  std::string ToString() const;
};

struct LocalizationLoadResult {
  bool fileRead = false;
  int keysLoaded = 0;  // rows accepted
  std::vector<LocalizationIssue> issues;

  bool ok() const { return fileRead && issues.empty(); }
};

// Sheet format: RFC 4180 CSV in UTF-8. The first row is the header "key" followed by language codes (any
// order, any subset of en fr de es it pt); every further row is an LKeys name followed by its texts.
// Texts are taken exactly as written, spaces included; a line break is a real line break inside a quoted
// cell (no escape sequences are interpreted, so "\n" would show as a backslash and an n). An empty cell
// means "no text". Faulty rows are left out and reported; the rest of the sheet is still used.
class LocalizationTable {
 public:
  using ListenerId = std::uint64_t;
  using LanguageChangedListener = std::function<void(LanguageCode)>;

  LocalizationTable() = default;
  LocalizationTable(const LocalizationTable&) = delete;
  LocalizationTable& operator=(const LocalizationTable&) = delete;

  // Replaces every text with the sheet at `path`. A missing or unreadable file leaves the table empty
  // (every lookup then gives the key's name) and says so in the result. The language is unchanged and
  // no listener is called.
  LocalizationLoadResult Load(const std::filesystem::path& path);

  // The same for sheet text already in memory; `sourceName` names it in the issues.
  LocalizationLoadResult LoadFromText(std::string_view csvText, std::string_view sourceName);

  // Drops every text.
  void Clear();

  // Switches the language and, when it changed, calls every listener with the new one. Returns false
  // and changes nothing for a value that is not one of the six languages.
  bool SetLanguage(LanguageCode code);
  LanguageCode CurrentLanguage() const { return current_; }

  // The text of `key` in the current language; when it has none, the English text; when that is missing
  // too, the key's name, so a gap shows up on screen instead of an empty label.
  std::string Get(LKeys key) const;
  // The same by key name; a name that is no LKeys member comes back unchanged.
  std::string Get(std::string_view keyName) const;
  // The same rule for a given language.
  std::string Get(LKeys key, LanguageCode language) const;

  // Whether the sheet gave `key` a text in `language` (no fallback).
  bool HasText(LKeys key, LanguageCode language) const;

  // Listeners are called in the order they were added. A listener may add or remove listeners, itself
  // included, while being called: a removed listener is not called again, one added during a
  // notification is first called on the next change. When a listener switches the language again, the
  // newer notification reaches everyone and the older one stops.
  ListenerId AddLanguageChangedListener(LanguageChangedListener listener);
  // Returns false for an id that is not (or no longer) registered.
  bool RemoveLanguageChangedListener(ListenerId id);

 private:
  struct Listener {
    ListenerId id;  // kRemovedId once removed during a notification
    LanguageChangedListener callback;
  };
  static constexpr ListenerId kRemovedId = 0;

  void Notify(LanguageCode code);
  const std::string* TextOrNull(LKeys key, LanguageCode language) const;

  // texts_[key][language]; empty means no text.
  std::vector<std::array<std::string, kLanguageCount>> texts_ =
      std::vector<std::array<std::string, kLanguageCount>>(kLKeysCount);
  LanguageCode current_ = LanguageCode::en;

  std::vector<Listener> listeners_;
  ListenerId nextId_ = 1;
  int notifyDepth_ = 0;
  bool hasRemovedListeners_ = false;
  std::uint64_t changeSerial_ = 0;
};

}  // namespace ZelkUiFramework
