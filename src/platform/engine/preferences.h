// The device's persistent key-value preferences: ints, floats and strings under text keys. Save()
// writes the whole store atomically (a temporary file, flushed, then renamed over the old one). A file
// that cannot be read back (corrupt, truncated, not ours) is moved aside with one log line and the store
// starts empty: stored preferences never stop the game from starting.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace ruvo::engine {

class Preferences {
 public:
  // An in-memory store that Save() does not write anywhere.
  Preferences() = default;
  // Loads `file` if it exists.
  explicit Preferences(std::filesystem::path file);

  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the store if it changed since the last save. False (with a log line) when the file could not
  // be written; the values stay in memory.
  bool Save();
  bool Dirty() const { return dirty_; }
  const std::filesystem::path& File() const { return file_; }

  // The default file: $XDG_CONFIG_HOME/ruvo/preferences.json, or ~/.config/ruvo/preferences.json.
  static std::filesystem::path DefaultFile();

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();

  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
};

}  // namespace ruvo::engine
