/*
 * Turns named catalogue art into canvas sprites and keeps each result in made_, so asking again
 * for the same name and size returns the same shared picture.
 */
#include "ui/sprite_library.h"

#include "platform/engine/log.h"

namespace ZelkUiFramework {

SpriteLibrary& SpriteLibrary::Current() {
  static SpriteLibrary library;
  return library;
}

bool SpriteLibrary::LoadDirectory(const std::filesystem::path& dir) {
  std::vector<std::string> problems;
  catalogue_ =
      std::make_unique<ruvo::art::SpriteCatalogue>(ruvo::art::SpriteCatalogue::LoadDirectory(dir, &problems));
  for (const auto& p : problems)
    ruvo::engine::log::Warn("Art: {}", p);
  // These pictures came from the previous catalogue and would hide the new art.
  made_.clear();
  return !catalogue_->Names().empty();
}

ruvo::canvas::SpritePtr SpriteLibrary::Get(const std::string& name, int width, int height) {
  // Has is false without a catalogue, which makes the use of catalogue_ below valid.
  if (name.empty() || !Has(name) || width <= 0 || height <= 0) return nullptr;
  // The size is part of the key: one name at 64x64 and at 128x128 is two pictures.
  const auto key = std::make_tuple(name, width, height);
  if (auto it = made_.find(key); it != made_.end()) return it->second;
  ruvo::art::Sprite art = catalogue_->Get(name, width, height);
  auto sprite = std::make_shared<ruvo::canvas::Sprite>();
  sprite->name = name;
  sprite->width = art.raster->width;
  sprite->height = art.raster->height;
  sprite->rgba = art.raster->rgba;
  made_[key] = sprite;
  return sprite;
}

}  // namespace ZelkUiFramework
