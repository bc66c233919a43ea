// Lenient readers of the backend's texts (title data, player data records, avatar URLs). None throws; a
// text that does not parse gives nothing (or false).
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ZelkUiFramework {

// Decimal text (spaces and a '+' around it allowed) or a JSON integer within int's range.
std::optional<int> ParseLenientJsonInt(const nlohmann::json& value);
std::optional<int> ParseLenientInt(std::string_view text);
// true / "true" in any letter case; everything else false.
bool ParseLenientBool(const nlohmann::json& value);
// The avatar index kept in an account's avatar URL; 0 for a text that is not a number.
int AvatarIndexFromUrl(const std::string& avatarUrl);
// The round-trip ("O") date-time text, with Z, an offset or neither (read as UTC).
std::optional<std::chrono::system_clock::time_point> ParseRoundTripTime(const std::string& text);

}  // namespace ZelkUiFramework
