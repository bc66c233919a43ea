// Whether a player name holds an offensive word from the built-in list. Each entry matches as a whole
// word, ignoring case; entries may use "*" (any run of characters) and "?" (any one character).
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo {

class ProfanityFilter {
 public:
  explicit ProfanityFilter(std::vector<std::string> blackListWords);
  // True when an entry matches; nothing (and "Text is required" in *error) for an empty text.
  std::optional<bool> ContainsBadWord(std::string_view text, std::string* error = nullptr) const;
  const std::vector<std::string>& BlackListWords() const { return BlackListWords_; }

  // Escapes the entry, turns "*" into ".*?" and "?" into ".", and wraps it in word boundaries.
  static std::string ToRegexPattern(std::string_view entry);

 private:
  std::vector<std::string> BlackListWords_;
  std::vector<std::regex> patterns_;
};

class BadWordFilter {
 public:
  static const ProfanityFilter& profanityFilter();
  static std::optional<bool> ContainsBadWord(std::string_view text, std::string* error = nullptr) {
    return profanityFilter().ContainsBadWord(text, error);
  }
  static const std::vector<std::string>& builtInList();
};

}  // namespace ruvo
