#include "services/backend/input_rules.h"

namespace ruvo::backend {

bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string CheckCustomId(std::string_view id) {
  if (id.size() < kMinCustomIdBytes || id.size() > kMaxCustomIdBytes)
    return "customId must be 6 to 128 bytes long";
  if (HasControlCharacter(id)) return "customId must not contain control characters";
  return {};
}

std::string CheckDisplayName(std::string_view name) {
  const size_t length = Utf8Length(name);
  if (length < kMinDisplayNameChars || length > kMaxDisplayNameChars)
    return "displayName must be 3 to 25 characters long";
  if (HasControlCharacter(name)) return "displayName must not contain control characters";
  if (name.front() == ' ' || name.back() == ' ') return "displayName must not start or end with a space";
  return {};
}

std::string CheckDataKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes) return "data keys must be 1 to 128 bytes long";
  if (HasControlCharacter(key)) return "data keys must not contain control characters";
  return {};
}

std::string CheckAvatarUrl(std::string_view url) {
  if (url.size() > kMaxAvatarUrlBytes) return "avatarUrl must be at most 2048 bytes long";
  if (HasControlCharacter(url)) return "avatarUrl must not contain control characters";
  return {};
}

bool IsCounterKey(std::string_view key) {
  return key == kPlayerXpKey || IsGrowingCounterKey(key);
}

bool IsGrowingCounterKey(std::string_view key) {
  return key == kGamesPlayedKey || key == kGamesWonKey;
}

std::optional<int64_t> ParseCounterValue(std::string_view text, int64_t max) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

bool LooksLikePlayerId(std::string_view id) {
  if (id.size() != 16) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace ruvo::backend
