// The input rules of the backend API. Each check returns an empty string when the value is acceptable,
// otherwise the message the client gets with InvalidParams.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ruvo::backend {

inline constexpr size_t kMinCustomIdBytes = 6;
inline constexpr size_t kMaxCustomIdBytes = 128;
inline constexpr size_t kMinDisplayNameChars = 3;
inline constexpr size_t kMaxDisplayNameChars = 25;
inline constexpr size_t kMaxKeysPerWrite = 10;
inline constexpr size_t kMaxKeyBytes = 128;
inline constexpr size_t kMaxValueBytes = 300000;
inline constexpr size_t kMaxAvatarUrlBytes = 2048;
inline constexpr int kMaxLeaderboardPage = 100;
inline constexpr int kMaxNewsItems = 100;
inline constexpr size_t kMaxBodyBytes = 4 * 1024 * 1024;  // ten full values, escaped, fit comfortably
inline constexpr int64_t kMaxCurrencyAmount = 2147483647;

bool HasControlCharacter(std::string_view text);
// Number of code points of valid UTF-8 text (text from the JSON parser is always valid).
size_t Utf8Length(std::string_view text);

std::string CheckCustomId(std::string_view id);
std::string CheckDisplayName(std::string_view name);
std::string CheckDataKey(std::string_view key);
std::string CheckAvatarUrl(std::string_view url);
// Player ids as this backend issues them: 16 upper-case hex digits.
bool LooksLikePlayerId(std::string_view id);

}  // namespace ruvo::backend
