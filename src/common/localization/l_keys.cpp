/*
 * Converts localization keys between enumerator, name and number. A key's number is its index in
 * kKeyNames, so the conversions depend on the list order matching the enumeration.
 */
#include "common/localization/l_keys.h"

#include <array>
#include <unordered_map>

namespace ZelkUiFramework {
namespace {

constexpr std::array<std::string_view, kLKeysCount> kKeyNames = {
#define ZELK_LKEYS_NAME(name) #name,
    ZELK_LKEYS_LIST(ZELK_LKEYS_NAME)
#undef ZELK_LKEYS_NAME
};

// Spot checks that the list still matches the numbers of the sheet.
static_assert(kLKeysCount == 283);
// Adding or removing an entry shifts all later numbers and trips the next check; a swap between
// two checked keys goes unnoticed.
static_assert(static_cast<int>(LKeys::TITLE) == 0);
static_assert(static_cast<int>(LKeys::ALERT) == 20);
static_assert(static_cast<int>(LKeys::RESERVED52) == 52);
static_assert(static_cast<int>(LKeys::CHECKCONNECTION) == 90);
static_assert(static_cast<int>(LKeys::RESERVED146) == 146);
static_assert(static_cast<int>(LKeys::YES) == 168);
static_assert(static_cast<int>(LKeys::TIMEOUTLEAVEMSG) == 261);

// Built on the first lookup and then reused. The map's views point at string literals, so they
// stay valid for the whole run.
const std::unordered_map<std::string_view, LKeys>& KeysByName() {
  static const std::unordered_map<std::string_view, LKeys> byName = [] {
    std::unordered_map<std::string_view, LKeys> map;
    map.reserve(kKeyNames.size());
    for (int i = 0; i < kLKeysCount; ++i)
      map.emplace(kKeyNames[i], static_cast<LKeys>(i));
    return map;
  }();
  return byName;
}

}  // namespace

std::string_view ToString(LKeys key) {
  const int value = static_cast<int>(key);
  if (value < 0 || value >= kLKeysCount) return {};
  return kKeyNames[value];
}

std::optional<LKeys> LKeysFromString(std::string_view name) {
  const auto& byName = KeysByName();
  const auto found = byName.find(name);
  if (found == byName.end()) return std::nullopt;
  return found->second;
}

std::optional<LKeys> LKeysFromInt(int value) {
  if (value < 0 || value >= kLKeysCount) return std::nullopt;
  return static_cast<LKeys>(value);
}

bool IsReserved(LKeys key) {
  // An out-of-range key has an empty name and so counts as not reserved.
  return ToString(key).starts_with("RESERVED");
}

}  // namespace ZelkUiFramework
