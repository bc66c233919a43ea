// The input rules of the backend API. Each check returns an empty string when the value is acceptable,
// otherwise the message the client gets with InvalidParams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ruvo::backend {

inline constexpr size_t kMinCustomIdBytes = 6;
inline constexpr size_t kMaxCustomIdBytes = 128;
inline constexpr size_t kMinDisplayNameChars = 3;
inline constexpr size_t kMaxDisplayNameChars = 25;
inline constexpr size_t kMaxKeysPerWrite = 10;
inline constexpr size_t kMaxKeyBytes = 128;
inline constexpr size_t kMaxKeysPerRead = 100;
inline constexpr size_t kMaxAvatarUrlBytes = 2048;
inline constexpr int kMaxLeaderboardPage = 100;
inline constexpr int kMaxNewsItems = 100;
inline constexpr int64_t kMaxCurrencyAmount = 2147483647;

// Request bodies, counted as sent: a JSON string may spell every byte as a six-byte \u escape, so each
// limit is six times the largest legal text it carries, plus room for the names around it.
inline constexpr size_t kMaxEscapedBytesPerByte = 6;
inline constexpr size_t kSmallBodyBytes = 16 << 10;  // a 2048-byte avatar URL, escaped, is the largest
// A list of up to 100 keys (player-data/get, title-data/get).
inline constexpr size_t kKeyListBodyBytes =
    kMaxKeysPerRead * (kMaxEscapedBytesPerByte * kMaxKeyBytes + 3) + 1024;
// player-data/update with ten entries of the largest key and value.
inline constexpr size_t DataWriteBodyBytes(size_t maxValueBytes) {
  return kMaxKeysPerWrite * (kMaxEscapedBytesPerByte * (kMaxKeyBytes + maxValueBytes) + 8) + 1024;
}

// Player data records the game keeps as decimal counters. All three must be whole numbers in range;
// "gamesPlayed" and "gamesWon" only ever grow, in plausible steps.
inline constexpr const char* kPlayerXpKey = "playerXP";
inline constexpr const char* kGamesPlayedKey = "gamesPlayed";
inline constexpr const char* kGamesWonKey = "gamesWon";
bool IsCounterKey(std::string_view key);
bool IsGrowingCounterKey(std::string_view key);
// Records only the backend writes (the daily reward's last claim); player-data/update refuses them.
bool IsServerOwnedKey(std::string_view key);
// The value of a counter record: decimal digits only, at most `max`; nullopt otherwise.
std::optional<int64_t> ParseCounterValue(std::string_view text, int64_t max);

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
