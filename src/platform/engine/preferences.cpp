/*
 * Holds typed values in memory and stores them as one JSON document. The constructor loads the
 * file once; from then on getters and setters work on values_ alone, and the setters raise dirty_
 * so that Save knows there is something to write. Save sorts the entries into one section per type
 * and Load reads the same sections back, which is how a value keeps its type between runs.
 */
#include "platform/engine/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/json.h"
#include "platform/engine/log.h"

namespace ruvo::engine {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFormatKey = "ruvoPreferences";
constexpr int kFormatVersion = 1;

// Writes the text to a neighbouring temporary file and renames it over the target as the last
// step, so a failure before that leaves the old file as it was.
bool WriteFileAtomically(const fs::path& file, const std::string& text) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  const fs::path temp = file.string() + ".tmp";
  // O_TRUNC empties a temporary file left by an interrupted save, and mode 0600 creates it
  // readable and writable by its owner alone.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < text.size()) {
    // write may take only part of the data: if 60 of 100 bytes go out, the next pass continues at
    // offset 60 with the remaining 40.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) {
      ::close(fd);
      fs::remove(temp, ec);
      return false;
    }
    written += static_cast<size_t>(n);
  }
  // The data has to reach the disk before the rename, or a power loss could leave the final name
  // on incomplete contents.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) {
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, file, ec);
  return !ec;
}
}  // namespace

Preferences::Preferences(fs::path file) : file_(std::move(file)) { Load(); }

fs::path Preferences::DefaultFile() {
  // A variable that is set but empty counts as unset. With neither variable usable, the file is
  // relative to the working directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "ruvo" / "preferences.json";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".config" / "ruvo" / "preferences.json";
  return fs::path("ruvo-preferences.json");
}

void Preferences::Load() {
  std::error_code ec;
  // No file is the normal first start, so the store stays empty without a warning.
  if (!fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();

  auto parsed = ParseJson(buffer.str());
  bool ok = parsed && parsed->is_object() && parsed->value(kFormatKey, 0) == kFormatVersion;
  // Entries gather here first, so a file rejected halfway leaves nothing in values_.
  std::map<std::string, Value> values;
  if (ok) {
    auto section = [&](const char* name) -> const Json* {
      auto it = parsed->find(name);
      return it != parsed->end() && it->is_object() ? &*it : nullptr;
    };
    const Json* ints = section("ints");
    const Json* floats = section("floats");
    const Json* strings = section("strings");
    ok = ints && floats && strings;
    if (ok)
      for (auto& [k, v] : ints->items()) {
        if (!v.is_number_integer()) ok = false;
        else values[k] = v.get<int>();
      }
    if (ok)
      for (auto& [k, v] : floats->items()) {
        // Whole numbers are accepted as well, so a 2 in this section loads as 2.0.
        if (!v.is_number()) ok = false;
        else values[k] = v.get<float>();
      }
    if (ok)
      for (auto& [k, v] : strings->items()) {
        if (!v.is_string()) ok = false;
        else values[k] = v.get<std::string>();
      }
  }
  if (!ok) {
    const fs::path aside = file_.string() + ".corrupt";
    fs::rename(file_, aside, ec);
    log::Warn("Preferences file {} could not be read; moved aside to {} and starting with defaults", file_.string(),
              aside.string());
    return;
  }
  values_ = std::move(values);
}

// Types are not converted: a key that holds the float 2.5 gives the default here. The other
// getters work the same way.
int Preferences::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) {
  // Replaces the old value whatever its type, and marks the store dirty even when the value is the
  // same.
  values_[key] = value;
  dirty_ = true;
}
void Preferences::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  dirty_ = true;
}
void Preferences::SetString(const std::string& key, std::string value) {
  values_[key] = std::move(value);
  dirty_ = true;
}
void Preferences::DeleteKey(const std::string& key) {
  // erase returns 0 for an unknown key, which leaves the store unchanged and needs no save.
  if (values_.erase(key)) dirty_ = true;
}
void Preferences::DeleteAll() {
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

bool Preferences::Save() {
  // A store without a file reports success here and stays dirty.
  if (!dirty_ || file_.empty()) return true;
  // All three start as objects, not null, because Load rejects a document in which a section is
  // absent, even an empty one.
  Json ints = Json::object(), floats = Json::object(), strings = Json::object();
  for (const auto& [k, v] : values_) {
    if (auto* i = std::get_if<int>(&v)) ints[k] = *i;
    else if (auto* f = std::get_if<float>(&v)) floats[k] = *f;
    else strings[k] = std::get<std::string>(v);
  }
  Json doc = {{kFormatKey, kFormatVersion}, {"ints", ints}, {"floats", floats}, {"strings", strings}};
  // Invalid UTF-8 in a stored string is replaced rather than failing the whole save.
  const std::string text = doc.dump(1, ' ', false, Json::error_handler_t::replace);
  if (!WriteFileAtomically(file_, text)) {
    log::Error("Could not save preferences to {}", file_.string());
    return false;
  }
  // Cleared only after a successful write, so a failed save is tried again by the next call.
  dirty_ = false;
  return true;
}

}  // namespace ruvo::engine
