// Typed access to the fields of a request body. A field of the wrong type, or a missing required one,
// ends the request with InvalidParams naming the field.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "services/backend/api_error.h"

namespace ruvo::backend {

// Thrown inside the service only; Handle() turns it into the error response.
struct ApiFailure {
  ApiError error;
};

[[noreturn]] inline void Fail(ErrorCode code, std::string message) {
  throw ApiFailure{{code, std::move(message)}};
}

inline std::optional<std::string> OptionalString(const nlohmann::json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) Fail(ErrorCode::kInvalidParams, std::string(name) + " must be a string");
  return it->get<std::string>();
}

inline std::string RequiredString(const nlohmann::json& body, const char* name) {
  auto value = OptionalString(body, name);
  if (!value) Fail(ErrorCode::kInvalidParams, std::string(name) + " is required");
  return *value;
}

inline std::optional<int64_t> OptionalInteger(const nlohmann::json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_number_integer()) Fail(ErrorCode::kInvalidParams, std::string(name) + " must be an integer");
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    Fail(ErrorCode::kInvalidParams, std::string(name) + " is out of range");
  return it->get<int64_t>();
}

inline std::optional<bool> OptionalBool(const nlohmann::json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_boolean()) Fail(ErrorCode::kInvalidParams, std::string(name) + " must be true or false");
  return it->get<bool>();
}

// The form of the view ids "ads/start" hands out (32 lower-case hex digits): anything else names no view
// and is refused before the store is asked.
inline bool IsAdViewId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace ruvo::backend
