// SVG text to pixels. Rasters are straight (not premultiplied) RGBA8, row-major, tightly packed
// (stride = 4 * width), top row first: the layout SDL_PIXELFORMAT_RGBA32 expects. Fully transparent
// pixels within 2 px of drawn ones carry their neighbours' colour (alpha 0), so linear filtering
// when the renderer scales or turns a sprite does not darken its edges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::art {

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // straight alpha, 4 bytes per pixel

  const uint8_t* Pixel(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Largest side we rasterise; larger requests are refused rather than allocating gigabytes.
inline constexpr int kMaxRasterSide = 8192;

// Renders the whole SVG document into a width x height raster. The document is scaled to fit,
// keeping its aspect ratio and centred, unless its root says preserveAspectRatio="none" (then it
// stretches). External references are not followed. Returns nothing, with a reason in *error when
// given, for malformed SVG, empty input or a size outside 1..kMaxRasterSide.
std::optional<Raster> RasterizeSvg(std::string_view svg, int width, int height, std::string* error = nullptr);

// Size the document asks for (width/height attributes, else its viewBox), in pixels.
struct SvgSize {
  double width = 0;
  double height = 0;
};
std::optional<SvgSize> IntrinsicSvgSize(std::string_view svg, std::string* error = nullptr);

// A raster that cannot be mistaken for art: magenta and black checks with a cross, so a missing or
// broken sprite is visible on screen instead of crashing or drawing nothing.
Raster PlaceholderRaster(int width, int height);

// Writes the raster as a PNG file (for tools and test artefacts).
bool WritePng(const Raster& raster, const std::string& path, std::string* error = nullptr);

// Pastes src onto dst at (x, y) with source-over blending (straight alpha); clipped to dst.
void Blit(const Raster& src, Raster& dst, int x, int y);

}  // namespace ruvo::art
