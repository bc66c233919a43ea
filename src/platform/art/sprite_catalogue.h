// Sprite names ("card_r7", "card_back", "avatar_3", "icon_pause", ...) mapped to the SVG files under
// assets/art. A sprite's name is its file stem; subfolders only group files. Rasters are made on demand
// at the size asked for and cached. A missing or broken sprite never crashes: Get() returns a visible
// placeholder and says why, once per sprite in the log and every time in the result.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/art/raster.h"
#include "platform/art/raster_cache.h"

namespace ruvo::art {

struct Sprite {
  std::shared_ptr<const Raster> raster;  // never null
  bool placeholder = false;              // true when the art was missing or broken
  std::string error;                     // why, when placeholder
};

class SpriteCatalogue {
 public:
  SpriteCatalogue() = default;

  // Reads every *.svg under dir (recursively). Problems (unreadable directory or file, two files with
  // the same stem) are appended to *problems; the catalogue holds whatever could be read.
  static SpriteCatalogue LoadDirectory(const std::filesystem::path& dir, std::vector<std::string>* problems);

  // Adds or replaces one sprite from SVG text (tests, code-drawn art).
  void Add(const std::string& name, std::string svg);

  bool Has(const std::string& name) const { return sources_.count(name) != 0; }
  std::vector<std::string> Names() const;
  const std::string* Source(const std::string& name) const;

  // The size the sprite is drawn for, from its width/height or viewBox; nothing when missing or broken.
  std::optional<SvgSize> NaturalSize(const std::string& name) const;

  // The sprite rasterised at width x height (clamped to 1..kMaxRasterSide), cached by (name, size).
  Sprite Get(const std::string& name, int width, int height);

  RasterCache& Cache() { return cache_; }

 private:
  void Complain(const std::string& name, const std::string& error);

  std::map<std::string, std::string> sources_;
  RasterCache cache_;
  std::map<std::string, std::string> broken_;  // name -> why it cannot be drawn
  mutable std::map<std::string, std::optional<SvgSize>> naturalSizes_;  // parsed once per sprite
  std::set<std::string> complainedAbout_;
};

}  // namespace ruvo::art
