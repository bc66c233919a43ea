// Stored preferences are outside input: whatever bytes the file holds, loading must not crash and must
// leave a store that saves and loads again.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/engine/log.h"
#include "platform/engine/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  ruvo::engine::log::SetEnabled(false);
  static const fs::path dir = fs::temp_directory_path() / ("ruvo-prefs-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "preferences.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ruvo::engine::Preferences prefs(file);
  prefs.SetInt("probe", 1);
  if (!prefs.Save()) __builtin_trap();
  ruvo::engine::Preferences again(file);
  if (again.GetInt("probe") != 1) __builtin_trap();
  std::error_code ec;
  fs::remove(file.string() + ".corrupt", ec);
  return 0;
}
