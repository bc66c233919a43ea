/*
 * Opens DejaVu fonts on demand and measures text with them. The constructor starts SDL_ttf and
 * finds the folder; only when both succeed does Get open files, and it caches each result by
 * family, style and pixel size. The measuring methods go through Get as well and scale its pixel
 * metrics back to the requested size, returning zero or an estimate when there is no font.
 */
#include "platform/sdl/fonts.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine/log.h"

namespace ruvo::sdl {

std::optional<std::filesystem::path> FindFontDir() {
  std::vector<std::filesystem::path> dirs;
  if (const char* env = std::getenv("RUVO_FONT_DIR")) dirs.emplace_back(env);
  dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
  dirs.emplace_back("/usr/share/fonts/dejavu");
  dirs.emplace_back("/usr/local/share/fonts/dejavu");
  dirs.emplace_back("/usr/share/fonts/TTF");
  // With an error_code, exists() reports an unreadable folder as not found instead of throwing, so
  // the search goes on.
  std::error_code ec;
  for (const auto& d : dirs)
    if (std::filesystem::exists(d / "DejaVuSans.ttf", ec)) return d;
  return std::nullopt;
}

FontLibrary::FontLibrary() {
  // SDL_ttf may already be running; ttfInit_ then stays false and the destructor does not shut it
  // down.
  if (TTF_WasInit() == 0) {
    if (TTF_Init() != 0) {
      engine::log::Error("Fonts: SDL_ttf did not start ({}); text is not drawn", TTF_GetError());
      return;
    }
    ttfInit_ = true;
  }
  auto dir = FindFontDir();
  if (!dir) {
    engine::log::Error("Fonts: DejaVuSans.ttf not found; install fonts-dejavu-core or set RUVO_FONT_DIR");
    return;
  }
  dir_ = *dir;
  ok_ = true;
}

FontLibrary::~FontLibrary() {
  // Fonts must be closed while SDL_ttf is still up; failed opens are in the map as null.
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfInit_) TTF_Quit();
}

std::filesystem::path FontLibrary::FileFor(const canvas::FontSpec& font) const {
  std::string base = font.family.empty() ? "DejaVuSans" : font.family;
  std::string suffix;
  if (font.bold && font.italic)
    suffix = base.find("Serif") != std::string::npos ? "-BoldItalic" : "-BoldOblique";
  else if (font.bold)
    suffix = "-Bold";
  else if (font.italic)
    suffix = base.find("Serif") != std::string::npos ? "-Italic" : "-Oblique";
  std::error_code ec;
  // Bold italic DejaVuSerif gives DejaVuSerif-BoldItalic.ttf; if that is absent, the plain family
  // file is tried, then DejaVuSans.ttf.
  auto p = dir_ / (base + suffix + ".ttf");
  if (std::filesystem::exists(p, ec)) return p;
  p = dir_ / (base + ".ttf");
  if (std::filesystem::exists(p, ec)) return p;
  return dir_ / "DejaVuSans.ttf";
}

TTF_Font* FontLibrary::Get(const canvas::FontSpec& font, int pixelSize) {
  if (!ok_) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  const Key key{font.family, font.bold, font.italic, pixelSize};
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(FileFor(font).c_str(), pixelSize);
  if (!f) engine::log::Warn("Fonts: cannot open {} ({})", FileFor(font).string(), TTF_GetError());
  // A failure is cached too, so a missing file is tried and logged once per key.
  fonts_[key] = f;
  return f;
}

// Measures at a size of at least 32 px and scales back, so small labels keep their proportions.
static int MeasureSize(float size) {
  return std::max(32, int(std::lround(size)));
}

float FontLibrary::Width(std::string_view utf8, const canvas::FontSpec& font) {
  const int px = MeasureSize(font.size);
  TTF_Font* f = Get(font, px);
  if (!f || utf8.empty()) return 0;
  int w = 0, h = 0;
  const std::string s(utf8);
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  // Size 12 is measured at 32 px, so 80 pixels wide becomes 80 * 12 / 32 = 30.
  return float(w) * font.size / float(px);
}

float FontLibrary::LineHeight(const canvas::FontSpec& font) {
  const int px = MeasureSize(font.size);
  TTF_Font* f = Get(font, px);
  return f ? float(TTF_FontHeight(f)) * font.size / float(px) : font.size * 1.17f;
}

float FontLibrary::Ascent(const canvas::FontSpec& font) {
  const int px = MeasureSize(font.size);
  TTF_Font* f = Get(font, px);
  return f ? float(TTF_FontAscent(f)) * font.size / float(px) : font.size * 0.93f;
}

}  // namespace ruvo::sdl
