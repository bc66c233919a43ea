/*
 * Converts language codes between enumerator, short name and number, using the position in one
 * name table as the number.
 */
#include "common/localization/language_code.h"

#include <array>

namespace ZelkUiFramework {
namespace {

// The order must follow the enumerators, since both directions cast the index.
constexpr std::array<std::string_view, kLanguageCount> kLanguageNames = {"en", "fr", "de", "es", "it", "pt"};

}  // namespace

std::string_view ToString(LanguageCode code) {
  const int value = static_cast<int>(code);
  if (value < 0 || value >= kLanguageCount) return {};
  return kLanguageNames[value];
}

// The comparison is exact, so "EN" or "en-US" gives no value.
std::optional<LanguageCode> LanguageCodeFromString(std::string_view name) {
  for (int i = 0; i < kLanguageCount; ++i) {
    if (kLanguageNames[i] == name) return static_cast<LanguageCode>(i);
  }
  return std::nullopt;
}

std::optional<LanguageCode> LanguageCodeFromInt(int value) {
  if (value < 0 || value >= kLanguageCount) return std::nullopt;
  return static_cast<LanguageCode>(value);
}

}  // namespace ZelkUiFramework
