// DejaVu fonts from fonts-dejavu-core, found at run time, opened at the pixel sizes the renderer needs,
// and the text measurer the layout uses while a window (or an offscreen target) is up.
#pragma once

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/canvas/text_layout.h"

namespace ruvo::sdl {

// The folder holding DejaVuSans.ttf: $RUVO_FONT_DIR, then the usual system folders.
std::optional<std::filesystem::path> FindFontDir();

class FontLibrary : public canvas::TextMeasurer {
 public:
  FontLibrary();
  ~FontLibrary() override;
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  bool Ok() const { return ok_; }
  // A font of the family and style at an integer pixel size; null when no file could be opened.
  TTF_Font* Get(const canvas::FontSpec& font, int pixelSize);

  float Width(std::string_view utf8, const canvas::FontSpec& font) override;
  float LineHeight(const canvas::FontSpec& font) override;
  float Ascent(const canvas::FontSpec& font) override;

 private:
  std::filesystem::path FileFor(const canvas::FontSpec& font) const;
  using Key = std::tuple<std::string, bool, bool, int>;
  std::map<Key, TTF_Font*> fonts_;
  std::filesystem::path dir_;
  bool ok_ = false;
  bool ttfInit_ = false;
};

}  // namespace ruvo::sdl
