/*
 * Turns SVG text into straight-alpha pixels through librsvg and cairo, and pixels back into PNG
 * files. Rendering and measuring both start in ParseSvg. Cairo works in premultiplied words, so
 * colours are divided by alpha after drawing and multiplied by it again before a PNG is written.
 * Failures come back as an empty optional or false, with the reason passed through SetError, and
 * the deleters release the C objects on early returns. The placeholder and blit routines work on
 * Raster bytes directly and report no errors.
 */
#include "platform/art/raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <memory>

namespace ruvo::art {
namespace {

struct HandleDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
// Also runs on failed surfaces: cairo hands back an object with an error status rather than null,
// and that object may be destroyed like any other.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
// A cairo context holds its own reference to the surface it draws on, so either may be released
// first.
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, HandleDeleter>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

void SetError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// Takes ownership of gerr. The text is copied before the free because it belongs to the GError;
// the caller's pointer must not be used afterwards. A null error, or one without text, gives the
// fallback.
std::string TakeGError(GError* gerr, const char* fallback) {
  std::string message = gerr && gerr->message ? gerr->message : fallback;
  if (gerr) g_error_free(gerr);
  return message;
}

HandlePtr ParseSvg(std::string_view svg, std::string* error) {
  // Refused before parsing, so librsvg is not handed the null pointer that an empty view may
  // carry.
  if (svg.empty()) {
    SetError(error, "empty SVG document");
    return nullptr;
  }
  GError* gerr = nullptr;
  // Default flags keep librsvg's XML size limits; without a base file, external hrefs resolve to nothing.
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerr);
  if (!handle) {
    SetError(error, "malformed SVG: " + TakeGError(gerr, "unknown parse error"));
    return nullptr;
  }
  return HandlePtr(handle);
}

// Gives fully transparent pixels next to drawn ones the average colour of those neighbours (alpha
// stays 0), `passes` pixels deep. With straight alpha a transparent pixel's colour still takes part
// in bilinear filtering; black there would darken every scaled or rotated edge.
void BleedIntoTransparent(Raster& r, int passes) {
  const int w = r.width, h = r.height;
  // One flag per pixel, kept apart from alpha: a filled pixel still has alpha 0 but must count as
  // a colour source in the next pass.
  std::vector<uint8_t> coloured(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < coloured.size(); ++i)
    coloured[i] = r.rgba[i * 4 + 3] != 0;
  std::vector<size_t> filled;
  for (int pass = 0; pass < passes; ++pass) {
    filled.clear();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (coloured[i]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        // Only the four direct neighbours count. A pixel diagonal to a drawn one is therefore
        // reached in the second pass, through the neighbours filled in the first.
        const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
          if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
          const size_t j = static_cast<size_t>(ny[k]) * w + nx[k];
          if (!coloured[j]) continue;
          for (int c = 0; c < 3; ++c)
            sum[c] += r.rgba[j * 4 + c];
          ++n;
        }
        // Too far from any colour for this pass; skipping it also avoids dividing by zero below.
        if (n == 0) continue;
        for (int c = 0; c < 3; ++c)
          r.rgba[i * 4 + c] = static_cast<uint8_t>(sum[c] / n);
        // Flags are set only after the whole scan. Set here, they would let colour run right and
        // down across the image in a single pass; deferred, a drawn pixel at x = 0 fills x = 1 in
        // the first pass and x = 2 in the second.
        filled.push_back(i);
      }
    }
    // The image is wholly transparent or has no gaps left, so further passes would change nothing.
    if (filled.empty()) break;
    for (size_t i : filled)
      coloured[i] = 1;
  }
}

}  // namespace

std::optional<Raster> RasterizeSvg(std::string_view svg, int width, int height, std::string* error) {
  if (width < 1 || height < 1 || width > kMaxRasterSide || height > kMaxRasterSide) {
    SetError(error, "raster size " + std::to_string(width) + "x" + std::to_string(height) + " outside 1.." +
                        std::to_string(kMaxRasterSide));
    return std::nullopt;
  }
  HandlePtr handle = ParseSvg(svg, error);
  if (!handle) return std::nullopt;

  // A new image surface starts fully transparent, so whatever the drawing does not cover ends up
  // with alpha 0.
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    SetError(error, "cannot allocate a " + std::to_string(width) + "x" + std::to_string(height) + " surface");
    return std::nullopt;
  }
  {
    // The inner block ends the context before the pixels are read.
    ContextPtr cr(cairo_create(surface.get()));
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* gerr = nullptr;
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &gerr)) {
      SetError(error, "SVG cannot be drawn: " + TakeGError(gerr, "unknown render error"));
      return std::nullopt;
    }
  }
  // Finishes any pending drawing, which cairo requires before its pixel memory is read directly.
  cairo_surface_flush(surface.get());

  Raster raster;
  raster.width = width;
  raster.height = height;
  raster.rgba.resize(static_cast<size_t>(width) * height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  // Cairo chooses the row length in bytes, so source rows advance by stride while output rows are
  // tightly packed.
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    // Cairo's ARGB32 is premultiplied, one native-endian 32-bit word per pixel.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    uint8_t* out = raster.rgba.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      // Undoes the premultiplication, with a / 2 added to round to nearest: 100 at alpha 128 gives
      // (25500 + 64) / 128 = 199. Opaque pixels need no change, and alpha 0 would divide by zero.
      // The cap covers a component slightly above its alpha: 129 at alpha 128 would come to 257.
      if (a != 0 && a != 255) {
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
      } else if (a == 0) {
        r = g = b = 0;
      }
      out[x * 4 + 0] = static_cast<uint8_t>(r);
      out[x * 4 + 1] = static_cast<uint8_t>(g);
      out[x * 4 + 2] = static_cast<uint8_t>(b);
      out[x * 4 + 3] = static_cast<uint8_t>(a);
    }
  }
  // Has to follow the conversion, which writes black into each pixel with alpha 0.
  BleedIntoTransparent(raster, 2);
  return raster;
}

std::optional<SvgSize> IntrinsicSvgSize(std::string_view svg, std::string* error) {
  HandlePtr handle = ParseSvg(svg, error);
  if (!handle) return std::nullopt;
  gdouble w = 0, h = 0;
  // Fails when the size cannot be expressed in pixels, as with percentages. A zero size is turned
  // down too, and both cases go on to the viewBox.
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) && w > 0 && h > 0) {
    return SvgSize{w, h};
  }
  gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
  RsvgLength lw{}, lh{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &lw, &hasHeight, &lh, &hasViewBox, &viewBox);
  // Only the extent matters, not the origin: a viewBox of "10 10 24 36" gives 24 x 36.
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) return SvgSize{viewBox.width, viewBox.height};
  SetError(error, "SVG has neither a pixel size nor a viewBox");
  return std::nullopt;
}

// Clamps the size instead of failing, so callers get at least one pixel whatever they ask for.
Raster PlaceholderRaster(int width, int height) {
  Raster raster;
  raster.width = std::clamp(width, 1, kMaxRasterSide);
  raster.height = std::clamp(height, 1, kMaxRasterSide);
  raster.rgba.resize(static_cast<size_t>(raster.width) * raster.height * 4);
  // An eighth of the shorter side, but at least 4 so that small images keep visible checks and the
  // divisions below never see zero: 200 x 100 gives 12, 20 x 20 gives 4.
  const int cell = std::max(4, std::min(raster.width, raster.height) / 8);
  for (int y = 0; y < raster.height; ++y) {
    for (int x = 0; x < raster.width; ++x) {
      uint8_t* p = raster.rgba.data() + (static_cast<size_t>(y) * raster.width + x) * 4;
      const bool magenta = ((x / cell) + (y / cell)) % 2 == 0;
      // The two diagonals, a few pixels thick, in white.
      const long dx1 = static_cast<long>(x) * raster.height - static_cast<long>(y) * raster.width;
      const long dx2 =
          static_cast<long>(raster.width - 1 - x) * raster.height - static_cast<long>(y) * raster.width;
      // dx1 and dx2 are zero on the diagonals and change by the height for each pixel sideways, so
      // the limit is scaled by the longer side. At 100 x 100 it is 200, which leaves |x - y| < 2:
      // three pixels per row.
      const long thickness = 2L * std::max(raster.width, raster.height);
      const bool cross = std::labs(dx1) < thickness || std::labs(dx2) < thickness;
      p[0] = cross ? 255 : (magenta ? 255 : 0);
      p[1] = cross ? 255 : 0;
      p[2] = cross ? 255 : (magenta ? 255 : 0);
      p[3] = 255;
    }
  }
  return raster;
}

bool WritePng(const Raster& raster, const std::string& path, std::string* error) {
  // The fields are public and can disagree; a buffer too short for its stated size would be read
  // past its end below.
  if (raster.width < 1 || raster.height < 1 ||
      raster.rgba.size() != static_cast<size_t>(raster.width) * raster.height * 4) {
    SetError(error, "raster is empty or inconsistent");
    return false;
  }
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, raster.width, raster.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    SetError(error, "cannot allocate a surface");
    return false;
  }
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < raster.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < raster.width; ++x) {
      const uint8_t* p = raster.Pixel(x, y);
      const uint32_t a = p[3];
      // Premultiplies, rounding to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
      // RasterizeSvg's formula turns that back into 199, so translucent colours may shift slightly
      // on a round trip.
      const uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Tells cairo that the pixels were changed behind its back; it pairs with the flush before the
  // writes.
  cairo_surface_mark_dirty(surface.get());
  const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    SetError(error, "cannot write " + path + ": " + cairo_status_to_string(status));
    return false;
  }
  return true;
}

void Blit(const Raster& src, Raster& dst, int x, int y) {
  // Clips the source rectangle to dst. With x = -3 the loop starts at column 0 and reads source
  // column 3; without overlap the end is not above the start and nothing is drawn.
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(dst.width, x + src.width), y1 = std::min(dst.height, y + src.height);
  for (int dy = y0; dy < y1; ++dy) {
    for (int dx = x0; dx < x1; ++dx) {
      const uint8_t* s = src.Pixel(dx - x, dy - y);
      uint8_t* d = dst.rgba.data() + (static_cast<size_t>(dy) * dst.width + dx) * 4;
      const float sa = s[3] / 255.0f, da = d[3] / 255.0f;
      const float oa = sa + da * (1 - sa);
      // Both pixels are fully transparent, and the division by oa below would fail.
      if (oa <= 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        continue;
      }
      // Each colour is weighted by its share of the resulting alpha: 200 at half alpha over an
      // opaque 100 gives 100 + 50 = 150. Over a fully transparent pixel the source colour comes
      // through unmixed.
      for (int c = 0; c < 3; ++c) {
        d[c] = static_cast<uint8_t>((s[c] * sa + d[c] * da * (1 - sa)) / oa + 0.5f);
      }
      d[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
    }
  }
}

}  // namespace ruvo::art
