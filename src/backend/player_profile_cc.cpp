/*
 * Converts the profile record to and from a positional five-element JSON array, so the order of
 * the fields in toJson() and fromJson() must stay the same.
 */
#include "backend/player_profile_cc.h"

namespace ruvo {

nlohmann::json PlayerProfileCC::toJson() const {
  return nlohmann::json::array({_playerName, _backendID, _avatarID, _totalCoins, _betAmount});
}

std::optional<PlayerProfileCC> PlayerProfileCC::fromJson(const nlohmann::json& j) {
  if (!j.is_array() || j.size() != 5) return std::nullopt;
  if (!j[0].is_string() || !j[1].is_string()) return std::nullopt;
  for (int i = 2; i < 5; ++i)
    if (!j[i].is_number_integer()) return std::nullopt;
  // The unsigned test must come first: 18446744073709551615 read as a signed 64-bit value would
  // turn into -1 and pass the range check below.
  auto toInt = [](const nlohmann::json& v) -> std::optional<int> {
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(INT32_MAX))
      return std::nullopt;
    const auto n = v.get<long long>();
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<int>(n);
  };
  // `c` is the coins at index 3 and `b` the stake at index 4, which is the order the constructor
  // takes.
  auto a = toInt(j[2]), c = toInt(j[3]), b = toInt(j[4]);
  if (!a || !c || !b) return std::nullopt;
  return PlayerProfileCC(j[0].get<std::string>(), j[1].get<std::string>(), *a, *c, *b);
}

}  // namespace ruvo
