// The languages of the localisation sheet; the value is what the game stores as the chosen language.
#pragma once

#include <optional>
#include <string_view>

namespace ZelkUiFramework {

enum class LanguageCode : int { en = 0, fr = 1, de = 2, es = 3, it = 4, pt = 5 };

inline constexpr int kLanguageCount = 6;

// The member's name ("en", "fr", ...), which is also the sheet's column name; empty for a value outside 0..5.
std::string_view ToString(LanguageCode code);

// The language with exactly this name; nothing otherwise.
std::optional<LanguageCode> LanguageCodeFromString(std::string_view name);

// The language with this value, for numbers read back from storage; nothing outside 0..5.
std::optional<LanguageCode> LanguageCodeFromInt(int value);

}  // namespace ZelkUiFramework
