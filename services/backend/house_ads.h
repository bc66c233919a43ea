// Our own house ads, the creatives the client's ad provider shows instead of an outside network's: the
// folder <data dir>/ads holds "house-ads.json" (the catalogue) and the pictures it names, served by
// GET /ads/<name> like the avatar pictures. The operator may replace or add creatives; a data directory
// without them gets the defaults below on first start.
//
// Catalogue: {"creatives": [{"id", "kind": "card" | "clip", "frames": [picture names], "frameSeconds",
// "line"}]}. A card is one picture; a clip is a short sequence of pictures shown one after the other;
// "line" is the creative's sentence, drawn by the client under the picture.
#pragma once

#include <filesystem>
#include <string>

#include "services/server/http_router.h"

namespace ruvo::backend {

inline constexpr const char* kHouseAdsPrefix = "/ads/";
inline constexpr const char* kHouseAdsCatalogue = "house-ads.json";

// The default cross-promotion banner (ruvo-promotion.svg, 800 x 400), which the default title data's
// "crosspromotiondata_v2020" names; not a creative of the catalogue.
std::string PromotionBannerSvg();

// Writes the default catalogue and pictures where they are missing (an operator's files stay).
void SeedHouseAds(const std::filesystem::path& dataDir);
void MountHouseAds(services::HttpRouter& router, const std::filesystem::path& dataDir);

}  // namespace ruvo::backend
