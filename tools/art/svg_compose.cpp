/*
 * Builds one SVG document out of many sprites and can recolour the rasterised result to imitate
 * other kinds of colour vision. Each Sprite() call appends a nested svg to body_, so later sprites
 * paint over earlier ones, and Document() wraps what has been gathered so far. The counter count_
 * gives each embedded sprite its own id prefix. SimulateVision() is separate from the composer and
 * works on pixels.
 */
#include "svg_compose.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace ruvo::art::tool {
namespace {

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

}  // namespace

void SvgComposer::Sprite(const std::string& name, double x, double y, double w, double h, double rotation,
                         double opacity, uint32_t tint) {
  const std::string* src = catalogue_.Source(name);
  auto size = catalogue_.NaturalSize(name);
  // An unknown sprite becomes a magenta box at the same place and size, so it stands out in the
  // picture.
  if (!src || !size) {
    body_ += "<rect x=\"" + Num(x - w / 2) + "\" y=\"" + Num(y - h / 2) + "\" width=\"" + Num(w) +
             "\" height=\"" + Num(h) + "\" fill=\"#FF00FF\"/>";
    return;
  }
  static const std::regex root("^[\\s\\S]*?<svg([^>]*)>"), close("</svg>\\s*$"), ids("id=\"([^\"]+)\""),
      urls("url\\(#([^)]+)\\)"), aspect("preserveAspectRatio=\"([^\"]+)\"");
  std::smatch m;
  std::string par = "xMidYMid meet";
  if (std::regex_search(*src, m, root)) {
    const std::string attrs = m[1].str();
    std::smatch a;
    if (std::regex_search(attrs, a, aspect)) par = a[1].str();
  }
  std::string prefix = std::to_string(count_++);  // built in steps: GCC 12 warns falsely on "s" + to_string
  prefix.insert(prefix.begin(), 's');
  prefix += '_';
  std::string inner = std::regex_replace(std::regex_replace(*src, root, ""), close, "");
  // Sprites now share one document, where equal ids would clash. An id "g" in the first sprite
  // becomes "s0_g", and the url(#g) references must get the same prefix to still find it.
  inner = std::regex_replace(inner, ids, "id=\"" + prefix + "$1\"");
  inner = std::regex_replace(inner, urls, "url(#" + prefix + "$1)");
  std::string filter;
  if (tint != 0xFFFFFFFF) {
    // The tint is packed as red, green, blue, alpha from the top byte down. 0xFFD54AFF gives
    // factors 1.000, 0.835, 0.290 and 1.000 on the matrix diagonal; plain white would change
    // nothing and gets no filter.
    auto channel = [&](int shift) { return Num(((tint >> shift) & 0xFF) / 255.0); };
    body_ += "<filter id=\"" + prefix + "tint\"><feColorMatrix type=\"matrix\" values=\"" + channel(24) +
             " 0 0 0 0 0 " + channel(16) + " 0 0 0 0 0 " + channel(8) + " 0 0 0 0 0 " + channel(0) +
             " 0\"/></filter>";
    filter = " filter=\"url(#" + prefix + "tint)\"";
  }
  // The inner svg is shifted by half its size, so (x, y) is the sprite's centre and the rotation
  // turns around it.
  body_ += "<g transform=\"translate(" + Num(x) + "," + Num(y) + ") rotate(" + Num(rotation) +
           ")\" opacity=\"" + Num(opacity) + "\"" + filter + "><svg x=\"" + Num(-std::abs(w) / 2) +
           "\" y=\"" + Num(-std::abs(h) / 2) + "\" width=\"" + Num(std::abs(w)) + "\" height=\"" +
           Num(std::abs(h)) + "\" viewBox=\"0 0 " + Num(size->width) + " " + Num(size->height) +
           "\" preserveAspectRatio=\"" + par + "\">" + inner + "</svg></g>";
}

std::string SvgComposer::Document() const {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width_) + "\" height=\"" + Num(height_) +
         "\" viewBox=\"0 0 " + Num(width_) + " " + Num(height_) + "\">" + body_ + "</svg>";
}

void SimulateVision(Raster& raster, Vision vision) {
  static const double deutan[9] = {0.367, 0.861, -0.228, 0.280, 0.673, 0.047, -0.012, 0.043, 0.969};
  static const double protan[9] = {0.152, 1.053, -0.205, 0.115, 0.786, 0.099, -0.004, -0.048, 1.052};
  static const double grey[9] = {0.299, 0.587, 0.114, 0.299, 0.587, 0.114, 0.299, 0.587, 0.114};
  if (vision == Vision::Normal) return;
  const double* mtx = vision == Vision::Deutan ? deutan : vision == Vision::Protan ? protan : grey;
  for (size_t i = 0; i + 3 < raster.rgba.size(); i += 4) {
    // All three channels are read before any is written, since each result mixes them. Alpha is
    // left alone.
    const double r = raster.rgba[i], g = raster.rgba[i + 1], b = raster.rgba[i + 2];
    for (int c = 0; c < 3; ++c) {
      // Some weights are negative, so results can leave the byte range: pure blue under deutan
      // gives red -0.228 * 255 = -58, which is clamped to 0.
      const double v = mtx[c * 3] * r + mtx[c * 3 + 1] * g + mtx[c * 3 + 2] * b;
      raster.rgba[i + c] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
  }
}

}  // namespace ruvo::art::tool
