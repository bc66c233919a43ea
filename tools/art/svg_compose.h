// Tool-side helper: composes catalogue sprites into one SVG document (nested, ids made unique), so
// whole frames and mock-ups can be rasterised in one go, rotations and opacity included.
#pragma once

#include <cstdint>
#include <string>

#include "platform/art/raster.h"
#include "platform/art/sprite_catalogue.h"

namespace ruvo::art::tool {

class SvgComposer {
 public:
  SvgComposer(SpriteCatalogue& catalogue, double width, double height)
      : catalogue_(catalogue), width_(width), height_(height) {}

  // Places a sprite centred on (x, y), w x h, turned `rotation` degrees clockwise.
  void Sprite(const std::string& name, double x, double y, double w, double h, double rotation = 0,
              double opacity = 1, uint32_t tint = 0xFFFFFFFF);
  void Raw(const std::string& svg) { body_ += svg; }
  std::string Document() const;

 private:
  SpriteCatalogue& catalogue_;
  double width_, height_;
  std::string body_;
  int count_ = 0;
};

enum class Vision { Normal, Deutan, Protan, Grey };
// Approximates how the raster looks with red-green colour blindness (Machado et al. matrices,
// full severity) or without colour at all.
void SimulateVision(Raster& raster, Vision vision);

}  // namespace ruvo::art::tool
