#include "services/backend/house_ads.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "services/backend/avatar_pictures.h"

namespace ruvo::backend {
namespace fs = std::filesystem;

namespace {

// The default creatives promote Ruvo itself (its private rooms, its free wheel) in the game's own
// colours: the indigo of the tables, the cream of the card faces and the four suit colours as plain
// dots, never a card face. Pictures carry no text (the client draws each creative's line itself, in
// the player's font), only the name in the game's stroke lettering.
constexpr const char* kRed = "#E04A3F";
constexpr const char* kGreen = "#2E9E5B";
constexpr const char* kBlue = "#2D6CD2";
constexpr const char* kYellow = "#F2B227";
constexpr const char* kCream = "#FFF8EA";

std::string Header(const char* top, const char* bottom) {
  return std::string(
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400" viewBox="0 0 600 400">)") +
         "\n<defs><linearGradient id=\"bg\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
         "stop-color=\"" +
         top + "\"/><stop offset=\"1\" stop-color=\"" + bottom +
         "\"/></linearGradient></defs>\n<rect width=\"600\" height=\"400\" rx=\"28\" fill=\"url(#bg)\"/>\n";
}

// The game's name in its own stroke lettering (the letters of the shout button), no font needed:
// 240 x 100 units before `scale`, placed with its top left corner at (x, y).
std::string Wordmark(double x, double y, double scale) {
  const char* letters =
      "<path transform=\"translate(0,0)\" d=\"M8,96 V4 H30 C45,4 53,13 53,26 C53,39 45,48 30,48 H8 M30,48 "
      "L54,96\"/>"
      "<path transform=\"translate(65,0)\" d=\"M8,38 V74 C8,88 16,96 28,96 C40,96 48,88 48,74 M48,38 V96\"/>"
      "<path transform=\"translate(126,0)\" d=\"M4,38 L27,96 L50,38\"/>"
      "<path transform=\"translate(185,0)\" d=\"M28,38 C42,38 52,48 52,67 C52,86 42,96 28,96 C14,96 4,86 "
      "4,67 C4,48 14,38 28,38 Z\"/>";
  return "<g transform=\"translate(" + std::to_string(x) + "," + std::to_string(y) + ") scale(" +
         std::to_string(scale) +
         ")\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><g stroke=\"#14163E\" "
         "stroke-width=\"27\">" +
         letters + "</g><g stroke=\"" + kCream + "\" stroke-width=\"15\">" + letters + "</g></g>\n";
}

std::string Dot(int x, int y, int r, const char* colour) {
  return "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\" r=\"" +
         std::to_string(r) + "\" fill=\"" + colour + "\" stroke=\"" + kCream + "\" stroke-width=\"5\"/>\n";
}

// Private rooms: four seats round a table and the name at its centre.
std::string FriendsCard() {
  return Header("#262A6E", "#14163E") +
         "<ellipse cx=\"300\" cy=\"180\" rx=\"190\" ry=\"95\" fill=\"#5058B4\"/>\n" + Dot(300, 68, 28, kRed) +
         Dot(510, 180, 28, kGreen) + Dot(300, 292, 28, kBlue) + Dot(90, 180, 28, kYellow) +
         Wordmark(210, 143, 0.75) + "<rect x=\"200\" y=\"350\" width=\"200\" height=\"12\" rx=\"6\" fill=\"" +
         kYellow + "\"/>\n";
}

// The free wheel: a wheel of the four colours beside the name.
std::string WheelCard() {
  const std::string wedge = R"( stroke=")" + std::string(kCream) +
                            R"(" stroke-width="4"/>)"
                            "\n";
  return Header("#14163E", "#262A6E") + "<path d=\"M170 200 L170 90 A110 110 0 0 1 280 200 Z\" fill=\"" +
         kRed + "\"" + wedge + "<path d=\"M170 200 L280 200 A110 110 0 0 1 170 310 Z\" fill=\"" + kGreen +
         "\"" + wedge + "<path d=\"M170 200 L170 310 A110 110 0 0 1 60 200 Z\" fill=\"" + kBlue + "\"" +
         wedge + "<path d=\"M170 200 L60 200 A110 110 0 0 1 170 90 Z\" fill=\"" + kYellow + "\"" + wedge +
         "<circle cx=\"170\" cy=\"200\" r=\"22\" fill=\"" + kCream + "\"/>\n" +
         "<path d=\"M170 70 L155 40 H185 Z\" fill=\"" + kCream + "\"/>\n" + Wordmark(320, 150, 1.0);
}

// The clip: the four colours take their seats one after the other, then the name arrives.
std::string SeatsFrame(int step) {
  const char* colours[] = {kRed, kGreen, kBlue, kYellow};
  std::string svg = Header("#262A6E", "#14163E");
  for (int seat = 0; seat <= step && seat < 4; ++seat)
    svg += Dot(165 + seat * 90, 130, 32, colours[seat]);
  if (step >= 3) svg += Wordmark(180, 220, 1.0);
  return svg;
}

void WriteCreativeIfMissing(const fs::path& file, const std::string& text) {
  std::error_code ec;
  if (fs::exists(file, ec)) return;
  const fs::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
    if (!out) return;
  }
  fs::rename(temp, file, ec);
}

}  // namespace

// The cross-promotion's banner (2:1, the client's promotion window): the name in the game's lettering
// over the four colours as seats round a table, on the tables' indigo (like the house ads, no card face).
std::string PromotionBannerSvg() {
  std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="800" height="400" viewBox="0 0 800 400">)"
      "\n<defs><linearGradient id=\"bg\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0\" "
      "stop-color=\"#262A6E\"/><stop offset=\"1\" stop-color=\"#14163E\"/></linearGradient></defs>\n"
      "<rect width=\"800\" height=\"400\" rx=\"32\" fill=\"url(#bg)\"/>\n"
      "<ellipse cx=\"400\" cy=\"300\" rx=\"300\" ry=\"62\" fill=\"#5058B4\"/>\n";
  svg += Dot(160, 300, 30, kRed) + Dot(320, 300, 30, kYellow) + Dot(480, 300, 30, kGreen) +
         Dot(640, 300, 30, kBlue);
  return svg + Wordmark(256, 60, 1.2) + "</svg>\n";
}

void SeedHouseAds(const fs::path& dataDir) {
  const fs::path folder = dataDir / "ads";
  std::error_code ec;
  fs::create_directories(folder, ec);
  WriteCreativeIfMissing(folder / "ruvo-friends.svg", FriendsCard() + "</svg>\n");
  WriteCreativeIfMissing(folder / "ruvo-wheel.svg", WheelCard() + "</svg>\n");
  // Not a creative of the catalogue: the cross-promotion window's picture (title data
  // "crosspromotiondata_v2020").
  WriteCreativeIfMissing(folder / "ruvo-promotion.svg", PromotionBannerSvg());
  for (int step = 0; step < 4; ++step)
    WriteCreativeIfMissing(folder / ("ruvo-seats-" + std::to_string(step + 1) + ".svg"),
                           SeatsFrame(step) + "</svg>\n");
  using nlohmann::json;
  const json catalogue{
      {"creatives",
       json::array(
           {{{"id", "friends"},
             {"kind", "card"},
             {"frames", {"ruvo-friends.svg"}},
             {"frameSeconds", 5},
             {"line", "Four seats, one room code: deal your friends in tonight."}},
            {{"id", "wheel"},
             {"kind", "card"},
             {"frames", {"ruvo-wheel.svg"}},
             {"frameSeconds", 5},
             {"line", "Spin the free wheel for coins, on the house."}},
            {{"id", "seats"},
             {"kind", "clip"},
             {"frames", {"ruvo-seats-1.svg", "ruvo-seats-2.svg", "ruvo-seats-3.svg", "ruvo-seats-4.svg"}},
             {"frameSeconds", 1.5},
             {"line", "Empty your hand first. Play Ruvo online now."}}})}};
  WriteCreativeIfMissing(folder / kHouseAdsCatalogue, catalogue.dump(2) + "\n");
}

void MountHouseAds(services::HttpRouter& router, const fs::path& dataDir) {
  MountPublicFolder(router, kHouseAdsPrefix, dataDir / "ads", true);
}

}  // namespace ruvo::backend
