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
// dots, never a card face.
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

std::string Text(int x, int y, int size, const char* colour, const std::string& words, bool bold = false) {
  return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" text-anchor=\"middle\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"" +
         std::to_string(size) + "\"" + (bold ? " font-weight=\"bold\"" : "") + " fill=\"" + colour + "\">" +
         words + "</text>\n";
}

std::string Dot(int x, int y, int r, const char* colour) {
  return "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\" r=\"" +
         std::to_string(r) + "\" fill=\"" + colour + "\" stroke=\"" + kCream + "\" stroke-width=\"5\"/>\n";
}

// Private rooms: four seats round a table, the name, and the line that sells it.
std::string FriendsCard() {
  return Header("#262A6E", "#14163E") +
         "<ellipse cx=\"300\" cy=\"150\" rx=\"150\" ry=\"70\" fill=\"#5058B4\"/>\n" + Dot(300, 62, 26, kRed) +
         Dot(450, 150, 26, kGreen) + Dot(300, 238, 26, kBlue) + Dot(150, 150, 26, kYellow) +
         Text(300, 165, 56, kCream, "Ruvo", true) + Text(300, 310, 26, kCream, "Four seats, one room code.") +
         Text(300, 350, 22, kYellow, "Deal your friends in tonight.");
}

// The free wheel: a wheel of the four colours.
std::string WheelCard() {
  const std::string wedge = R"( stroke=")" + std::string(kCream) +
                            R"(" stroke-width="4"/>)"
                            "\n";
  return Header("#14163E", "#262A6E") + "<path d=\"M150 170 L150 60 A110 110 0 0 1 260 170 Z\" fill=\"" +
         kRed + "\"" + wedge + "<path d=\"M150 170 L260 170 A110 110 0 0 1 150 280 Z\" fill=\"" + kGreen +
         "\"" + wedge + "<path d=\"M150 170 L150 280 A110 110 0 0 1 40 170 Z\" fill=\"" + kBlue + "\"" +
         wedge + "<path d=\"M150 170 L40 170 A110 110 0 0 1 150 60 Z\" fill=\"" + kYellow + "\"" + wedge +
         "<circle cx=\"150\" cy=\"170\" r=\"22\" fill=\"" + kCream + "\"/>\n" +
         Text(430, 150, 64, kCream, "Ruvo", true) + Text(430, 200, 24, kCream, "Spin the free wheel") +
         Text(430, 232, 24, kCream, "for coins, on the house.") +
         Text(300, 350, 22, kYellow, "Back at the table in a minute.");
}

// The clip: the four colours take their seats one after the other, then the name arrives.
std::string SeatsFrame(int step) {
  const char* colours[] = {kRed, kGreen, kBlue, kYellow};
  std::string svg = Header("#262A6E", "#14163E");
  for (int seat = 0; seat <= step && seat < 4; ++seat)
    svg += Dot(165 + seat * 90, 150, 32, colours[seat]);
  if (step >= 3) {
    svg += Text(300, 270, 60, kCream, "Ruvo", true);
    svg += Text(300, 330, 24, kYellow, "Empty your hand first. Play online now.");
  }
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

void SeedHouseAds(const fs::path& dataDir) {
  const fs::path folder = dataDir / "ads";
  std::error_code ec;
  fs::create_directories(folder, ec);
  WriteCreativeIfMissing(folder / "ruvo-friends.svg", FriendsCard() + "</svg>\n");
  WriteCreativeIfMissing(folder / "ruvo-wheel.svg", WheelCard() + "</svg>\n");
  for (int step = 0; step < 4; ++step)
    WriteCreativeIfMissing(folder / ("ruvo-seats-" + std::to_string(step + 1) + ".svg"),
                           SeatsFrame(step) + "</svg>\n");
  using nlohmann::json;
  const json catalogue{
      {"creatives",
       json::array(
           {{{"id", "friends"}, {"kind", "card"}, {"frames", {"ruvo-friends.svg"}}, {"frameSeconds", 5}},
            {{"id", "wheel"}, {"kind", "card"}, {"frames", {"ruvo-wheel.svg"}}, {"frameSeconds", 5}},
            {{"id", "seats"},
             {"kind", "clip"},
             {"frames", {"ruvo-seats-1.svg", "ruvo-seats-2.svg", "ruvo-seats-3.svg", "ruvo-seats-4.svg"}},
             {"frameSeconds", 1.5}}})}};
  WriteCreativeIfMissing(folder / kHouseAdsCatalogue, catalogue.dump(2) + "\n");
}

void MountHouseAds(services::HttpRouter& router, const fs::path& dataDir) {
  MountPublicFolder(router, kHouseAdsPrefix, dataDir / "ads", true);
}

}  // namespace ruvo::backend
