// Sprites for the interface by name: the skin art's SVG catalogue rasterised at the size asked for,
// handed to the canvas as shared pictures. Without a catalogue (or for an unknown name) the answer is
// none, and images draw their flat shape.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/art/sprite_catalogue.h"
#include "platform/canvas/image.h"

namespace ZelkUiFramework {

class SpriteLibrary {
 public:
  static SpriteLibrary& Current();
  // Reads every SVG under the directory; false when it could not be read at all.
  bool LoadDirectory(const std::filesystem::path& dir);
  bool Has(const std::string& name) const { return catalogue_ && catalogue_->Has(name); }
  // The sprite at width x height pixels; none for an empty or unknown name.
  ruvo::canvas::SpritePtr Get(const std::string& name, int width, int height);

 private:
  std::unique_ptr<ruvo::art::SpriteCatalogue> catalogue_;
  std::map<std::tuple<std::string, int, int>, ruvo::canvas::SpritePtr> made_;
};

}  // namespace ZelkUiFramework
