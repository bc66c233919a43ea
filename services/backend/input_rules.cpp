#include "services/backend/input_rules.h"

#include "platform/wire/daily_rewards.h"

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

namespace {

// The code points of valid UTF-8 text (the JSON parser lets no other through).
std::u32string CodePoints(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Control characters of every plane a name could carry: C0, DEL, C1 (U+0085 is a line break) and the
// line and paragraph separators.
bool IsNameControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// Spaces and the invisible characters that show as nothing: a name may not start or end with one, so a
// name made of them alone (say, three no-break spaces) is refused like one of plain spaces.
bool IsBlank(char32_t cp) {
  return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200D) || cp == 0x202F ||
         cp == 0x205F || cp == 0x2060 || cp == 0x3000 || cp == 0xFEFF || cp == 0x180E;
}

}  // namespace

std::string CheckDisplayName(std::string_view name) {
  const std::u32string points = CodePoints(name);
  if (points.size() < kMinDisplayNameChars || points.size() > kMaxDisplayNameChars)
    return "displayName must be 3 to 25 characters long";
  for (char32_t cp : points)
    if (IsNameControl(cp)) return "displayName must not contain control characters";
  if (IsBlank(points.front()) || IsBlank(points.back()))
    return "displayName must not start or end with a space";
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

bool IsServerOwnedKey(std::string_view key) {
  return key == wire::kLastRewardKey || key == wire::kLastRewardTimeKey;
}

}  // namespace ruvo::backend
