#pragma once

#include <string>

#include "platform/art/sprite_catalogue.h"

namespace ruvo::art::tool {

// SVG of a 1280x720 mock-up of a 4-seat table; `withPicker` dims it and shows the colour picker.
std::string MockTableSvg(SpriteCatalogue& catalogue, bool withPicker);

}  // namespace ruvo::art::tool
