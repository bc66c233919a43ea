// Typed values of RPC arguments and properties. On the wire a list of values is a type string with one
// letter per value ("i" int32, "b" bool, "f" float, "s" string, "I" int array, "S" string array,
// "y" bytes, "n" none: a property being removed) and a MessagePack array of the values, so an empty
// string array stays a string array.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ruvo::wire {

using Bytes = std::vector<uint8_t>;
using Value =
    std::variant<int32_t, bool, float, std::string, std::vector<int32_t>, std::vector<std::string>, Bytes>;
using Values = std::vector<Value>;
using Properties = std::map<std::string, Value>;
// nullopt removes the key.
using PropertyUpdate = std::map<std::string, std::optional<Value>>;

struct ValueLimits {
  size_t maxValues = 1024;  // arguments of one RPC, entries of one property table
  size_t maxStringBytes = 256 << 10;
  size_t maxArrayItems = 4096;
  size_t maxKeyBytes = 64;
};

char TypeLetter(const Value& value);

// {"t": letters, "v": [values]} under the given keys of `body`.
void PutValues(nlohmann::json& body, const char* typesKey, const char* valuesKey, const Values& values);
bool GetValues(const nlohmann::json& body, const char* typesKey, const char* valuesKey,
               const ValueLimits& limits, Values* out, std::string* error);

// Property tables: keys under "k", types under "t", values under "v" inside the sub-object `key`.
nlohmann::json PropertiesToJson(const Properties& properties);
nlohmann::json UpdateToJson(const PropertyUpdate& update);
bool PropertiesFromJson(const nlohmann::json& table, const ValueLimits& limits, Properties* out,
                        std::string* error);
bool UpdateFromJson(const nlohmann::json& table, const ValueLimits& limits, PropertyUpdate* out,
                    std::string* error);

// Applies an update; returns the entries that actually changed (removals of absent keys and writes of an
// equal value are not changes).
PropertyUpdate ApplyUpdate(Properties& properties, const PropertyUpdate& update);

size_t ApproximateBytes(const Value& value);

}  // namespace ruvo::wire
