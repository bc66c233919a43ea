/*
 * Converts typed values and property tables to and from JSON, merges property updates and
 * estimates value sizes. A list travels as a string with one type letter per value beside an array
 * of the values, and a property table adds a parallel array of keys. ReadTyped and ReadKeys do the
 * checking for GetValues, PropertiesFromJson and UpdateFromJson, which collect into locals and
 * touch the caller's container only once the whole input has passed.
 */
#include "platform/wire/value.h"

#include <cmath>
#include <limits>

namespace ruvo::wire {

using nlohmann::json;

namespace {

json ValueToJson(const Value& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        // Bytes must be marked as binary, because json's ordinary constructor would turn a byte
        // vector into an array of numbers.
        if constexpr (std::is_same_v<T, Bytes>) {
          return json::binary(v);
        } else {
          return json(v);
        }
      },
      value);
}

bool InInt32(const json& j) {
  // Unsigned numbers are tested first because is_number_integer is true for them too. Read as
  // int64_t, 2^64 - 1 would come out as -1 and pass the range check below.
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
  if (j.is_number_integer()) {
    const int64_t n = j.get<int64_t>();
    return n >= INT32_MIN && n <= INT32_MAX;
  }
  return false;
}

// One value of the given letter; letter 'n' is handled by the callers that allow it.
bool ValueFromJson(char letter, const json& j, const ValueLimits& limits, Value* out, std::string* error) {
  auto fail = [&](const char* what) {
    *error = std::string("value of type '") + letter + "': " + what;
    return false;
  };
  switch (letter) {
    case 'i':
      if (!InInt32(j)) return fail("not a 32-bit integer");
      *out = static_cast<int32_t>(j.get<int64_t>());
      return true;
    case 'b':
      if (!j.is_boolean()) return fail("not a boolean");
      *out = j.get<bool>();
      return true;
    case 'f':
      // Integers count as numbers too, so a 3 is accepted for 'f' and stored as 3.0.
      if (!j.is_number()) return fail("not a number");
      // Only finite values are held to float's range, since casting a larger one is undefined. NaN
      // and the infinities go through.
      if (std::isfinite(j.get<double>()) && std::fabs(j.get<double>()) > std::numeric_limits<float>::max()) {
        return fail("out of float range");
      }
      *out = static_cast<float>(j.get<double>());
      return true;
    case 's':
      if (!j.is_string()) return fail("not a string");
      // Measured through a reference, so an oversized string is refused before it is copied.
      if (j.get_ref<const std::string&>().size() > limits.maxStringBytes) return fail("string too long");
      *out = j.get<std::string>();
      return true;
    case 'I': {
      if (!j.is_array()) return fail("not an array");
      if (j.size() > limits.maxArrayItems) return fail("array too long");
      std::vector<int32_t> items;
      items.reserve(j.size());
      for (const auto& item : j) {
        if (!InInt32(item)) return fail("item not a 32-bit integer");
        items.push_back(static_cast<int32_t>(item.get<int64_t>()));
      }
      *out = std::move(items);
      return true;
    }
    case 'S': {
      if (!j.is_array()) return fail("not an array");
      if (j.size() > limits.maxArrayItems) return fail("array too long");
      std::vector<std::string> items;
      items.reserve(j.size());
      for (const auto& item : j) {
        if (!item.is_string()) return fail("item not a string");
        if (item.get_ref<const std::string&>().size() > limits.maxStringBytes) return fail("item too long");
        items.push_back(item.get<std::string>());
      }
      *out = std::move(items);
      return true;
    }
    case 'y':
      if (!j.is_binary()) return fail("not bytes");
      if (j.get_binary().size() > limits.maxStringBytes) return fail("bytes too long");
      *out = Bytes(j.get_binary().begin(), j.get_binary().end());
      return true;
    // 'n' arrives here when the caller does not allow absent values, and is refused like an
    // unknown letter.
    default:
      *error = std::string("unknown value type '") + letter + "'";
      return false;
  }
}

// Reads a letter string and its parallel array into optionals, where nullopt stands for 'n'. On
// failure `out` may hold the values read so far, so callers pass a local vector and drop it.
bool ReadTyped(const json& table, const char* typesKey, const char* valuesKey, const ValueLimits& limits,
               bool allowNone, std::vector<std::optional<Value>>* out, std::string* error) {
  if (!table.is_object()) {
    *error = "value table is not a map";
    return false;
  }
  auto types = table.find(typesKey);
  auto values = table.find(valuesKey);
  if (types == table.end() && values == table.end()) return true;  // empty list
  if (types == table.end() || values == table.end() || !types->is_string() || !values->is_array()) {
    *error = "value list needs a type string and an array";
    return false;
  }
  const std::string& letters = types->get_ref<const std::string&>();
  // Each letter describes the value at the same index, so "ib" with [7, true] fits and "ib" with
  // [7] does not.
  if (letters.size() != values->size()) {
    *error = "value list: type string and array differ in length";
    return false;
  }
  if (letters.size() > limits.maxValues) {
    *error = "value list too long";
    return false;
  }
  out->reserve(letters.size());
  for (size_t i = 0; i < letters.size(); ++i) {
    if (letters[i] == 'n' && allowNone) {
      if (!(*values)[i].is_null()) {
        *error = "value of type 'n' must be nil";
        return false;
      }
      // An absent value still takes a slot, which keeps the indexes in step with the keys.
      out->emplace_back(std::nullopt);
      continue;
    }
    Value value;
    if (!ValueFromJson(letters[i], (*values)[i], limits, &value, error)) return false;
    out->emplace_back(std::move(value));
  }
  return true;
}

// Runs after ReadTyped, which has made sure that the table is a map and supplies the count. With
// no values "k" may be absent, but if it is there it must be an empty array.
bool ReadKeys(const json& table, size_t count, const ValueLimits& limits, std::vector<std::string>* keys,
              std::string* error) {
  if (count == 0 && !table.contains("k")) return true;
  auto it = table.find("k");
  if (it == table.end() || !it->is_array() || it->size() != count) {
    *error = "property table: keys and values differ in number";
    return false;
  }
  for (const auto& key : *it) {
    if (!key.is_string() || key.get_ref<const std::string&>().empty() ||
        key.get_ref<const std::string&>().size() > limits.maxKeyBytes) {
      *error = "property key must be a string of 1 to " + std::to_string(limits.maxKeyBytes) + " bytes";
      return false;
    }
    keys->push_back(key.get<std::string>());
  }
  return true;
}

}  // namespace

char TypeLetter(const Value& value) {
  // Indexed by the position of the alternative in Value, so the order here must follow the
  // variant's. Changing a letter also means changing the cases in ValueFromJson and in the relay
  // codec's ReadValue.
  static constexpr char kLetters[] = {'i', 'b', 'f', 's', 'I', 'S', 'y'};
  return kLetters[value.index()];
}

void PutValues(json& body, const char* typesKey, const char* valuesKey, const Values& values) {
  // Neither key is written for an empty list, and ReadTyped takes the absence of both as empty.
  if (values.empty()) return;
  std::string letters;
  json array = json::array();
  for (const auto& value : values) {
    letters.push_back(TypeLetter(value));
    array.push_back(ValueToJson(value));
  }
  body[typesKey] = std::move(letters);
  body[valuesKey] = std::move(array);
}

bool GetValues(const json& body, const char* typesKey, const char* valuesKey, const ValueLimits& limits,
               Values* out, std::string* error) {
  std::vector<std::optional<Value>> read;
  if (!ReadTyped(body, typesKey, valuesKey, limits, false, &read, error)) return false;
  out->clear();
  // The optionals can be dereferenced because ReadTyped was told not to allow 'n', so each holds a
  // value.
  for (auto& value : read)
    out->push_back(std::move(*value));
  return true;
}

json PropertiesToJson(const Properties& properties) {
  json table = json::object();
  // An empty table is a plain empty map, which ReadTyped and ReadKeys both accept.
  if (properties.empty()) return table;
  json keys = json::array();
  std::string letters;
  json values = json::array();
  for (const auto& [key, value] : properties) {
    keys.push_back(key);
    letters.push_back(TypeLetter(value));
    values.push_back(ValueToJson(value));
  }
  table["k"] = std::move(keys);
  table["t"] = std::move(letters);
  table["v"] = std::move(values);
  return table;
}

json UpdateToJson(const PropertyUpdate& update) {
  json table = json::object();
  if (update.empty()) return table;
  json keys = json::array();
  std::string letters;
  json values = json::array();
  for (const auto& [key, value] : update) {
    keys.push_back(key);
    // A removal is sent as the letter 'n' with a null in the value array, so the three lists stay
    // equally long.
    letters.push_back(value ? TypeLetter(*value) : 'n');
    values.push_back(value ? ValueToJson(*value) : json(nullptr));
  }
  table["k"] = std::move(keys);
  table["t"] = std::move(letters);
  table["v"] = std::move(values);
  return table;
}

bool PropertiesFromJson(const json& table, const ValueLimits& limits, Properties* out, std::string* error) {
  std::vector<std::optional<Value>> values;
  std::vector<std::string> keys;
  if (!ReadTyped(table, "t", "v", limits, false, &values, error)) return false;
  if (!ReadKeys(table, values.size(), limits, &keys, error)) return false;
  out->clear();
  // Repeated keys are not refused: the later value replaces the earlier one.
  for (size_t i = 0; i < keys.size(); ++i)
    (*out)[keys[i]] = std::move(*values[i]);
  return true;
}

bool UpdateFromJson(const json& table, const ValueLimits& limits, PropertyUpdate* out, std::string* error) {
  std::vector<std::optional<Value>> values;
  std::vector<std::string> keys;
  // Passing true lets 'n' through, so a key can be marked for removal.
  if (!ReadTyped(table, "t", "v", limits, true, &values, error)) return false;
  if (!ReadKeys(table, values.size(), limits, &keys, error)) return false;
  out->clear();
  for (size_t i = 0; i < keys.size(); ++i)
    (*out)[keys[i]] = std::move(values[i]);
  return true;
}

// Applies the update in place and returns only what really changed. With {a: 1, b: 2} and the
// update {a: 1, b: none, c: 3}, the result is {b: none, c: 3}.
PropertyUpdate ApplyUpdate(Properties& properties, const PropertyUpdate& update) {
  PropertyUpdate changed;
  for (const auto& [key, value] : update) {
    // Values are equal only when their types match too, so replacing the integer 1 with the float
    // 1.0 counts as a change. A NaN differs from itself and is reported each time it is set.
    auto it = properties.find(key);
    if (!value) {
      if (it == properties.end()) continue;
      properties.erase(it);
      changed[key] = std::nullopt;
    } else if (it == properties.end() || !(it->second == *value)) {
      properties[key] = *value;
      changed[key] = value;
    }
  }
  return changed;
}

// An estimate from fixed allowances, not an exact size: three integers count 3 * 5 + 8 = 23, and
// the strings "ab" and "cde" count 8 + 6 + 7 = 21.
size_t ApproximateBytes(const Value& value) {
  return std::visit(
      [](const auto& v) -> size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Bytes>) {
          return v.size() + 8;
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
          return v.size() * 5 + 8;
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          size_t n = 8;
          for (const auto& s : v)
            n += s.size() + 4;
          return n;
        } else {
          return 8;
        }
      },
      value);
}

}  // namespace ruvo::wire
