// JSON helpers for plain records (nlohmann::json). Records declare their fields with
// NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT, so a field missing from the text keeps its default.
// Parsing outside text never throws: it returns nothing.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ruvo::engine {

using Json = nlohmann::json;

template <class T>
std::string ToJson(const T& record) {
  return Json(record).dump();
}

inline std::optional<Json> ParseJson(std::string_view text) {
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

template <class T>
std::optional<T> FromJson(std::string_view text) {
  auto j = ParseJson(text);
  if (!j || !j->is_object()) return std::nullopt;
  try {
    return j->get<T>();
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// Overwrites the fields of `record` that the text holds; false (record untouched) when it is not JSON of
// the right shape.
template <class T>
bool FromJsonOverwrite(std::string_view text, T& record) {
  auto parsed = FromJson<T>(text);
  if (!parsed) return false;
  record = std::move(*parsed);
  return true;
}

}  // namespace ruvo::engine
