/*
 * Chooses the table that localised texts are read from. An installed table wins; otherwise a sheet
 * is loaded once, on first need, and kept.
 */
#include <memory>

#include "cards/game.h"
#include "common/localization/localization_table.h"
#include "platform/engine/log.h"

namespace ruvo {

namespace {
// Not owned: the installer must keep the table alive, or pass null before destroying it, which
// brings back the fallback.
ZelkUiFramework::LocalizationTable* installed = nullptr;
}

void Game::setLocalizationTable(ZelkUiFramework::LocalizationTable* table) {
  installed = table;
}

ZelkUiFramework::LocalizationTable& Game::localization() {
  if (installed) return *installed;
  static std::unique_ptr<ZelkUiFramework::LocalizationTable> own = [] {
    auto table = std::make_unique<ZelkUiFramework::LocalizationTable>();
    // Read only once, so assetDir must be set before the first text is requested.
    const std::string dir = assetDir.empty() ? std::string(RUVO_DEFAULT_ASSET_DIR) : assetDir;
    const auto result = table->Load(dir + "/localization/ruvo.csv");
    if (!result.fileRead)
      engine::log::Warn("localisation sheet not found under {}; texts show their keys", dir);
    return table;
  }();
  return *own;
}

std::string Game::GetLocTxt(LKeys key) {
  return localization().Get(key);
}

}  // namespace ruvo
