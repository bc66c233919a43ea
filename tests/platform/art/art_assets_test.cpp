// Checks the committed art itself: every card and every sprite draws, and the colours can be told
// apart without seeing hue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/art/card_art.h"
#include "platform/art/sprite_catalogue.h"

namespace ruvo::art {
namespace {

SpriteCatalogue& Catalogue() {
  static SpriteCatalogue cat = [] {
    std::vector<std::string> problems;
    auto c = SpriteCatalogue::LoadDirectory(std::string(RUVO_ASSET_DIR) + "/art", &problems);
    for (const auto& p : problems)
      ADD_FAILURE() << p;
    return c;
  }();
  return cat;
}

struct Coverage {
  double opaque = 0;   // share of pixels with alpha above half
  double visible = 0;  // share of pixels with alpha above a tenth
  double spread = 0;   // standard deviation of luminance over visible pixels
};

double Luma(const uint8_t* p) {
  return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

Coverage Measure(const Raster& r) {
  double n = 0, sum = 0, sq = 0;
  size_t opaque = 0, visible = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const uint8_t* p = r.Pixel(x, y);
      if (p[3] > 127) ++opaque;
      if (p[3] > 25) ++visible;
      if (p[3] == 0) continue;
      const double l = Luma(p);
      n += 1;
      sum += l;
      sq += l * l;
    }
  Coverage c;
  c.opaque = static_cast<double>(opaque) / (static_cast<double>(r.width) * r.height);
  c.visible = static_cast<double>(visible) / (static_cast<double>(r.width) * r.height);
  c.spread = n > 0 ? std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n))) : 0;
  return c;
}

TEST(CardArt, CodesAndSpriteNames) {
  const auto& codes = AllCardCodes();
  std::set<std::string> unique(codes.begin(), codes.end());
  EXPECT_EQ(unique.size(), 54u);
  const struct {
    const char* code;
    const char* sprite;
  } cases[] = {{"r7", "card_r7"},
               {"g0", "card_g0"},
               {"b-", "card_bskip"},
               {"y@", "card_yreverse"},
               {"r+", "card_rplus2"},
               {"##", "card_wild"},
               {"**", "card_wild4"},
               {"x7", ""},
               {"r", ""},
               {"r77", ""},
               {"r#", ""},
               {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(CardSpriteName(c.code), c.sprite) << c.code;
  EXPECT_EQ(AvatarSpriteName(19), "avatar_19");
  EXPECT_EQ(AvatarSpriteName(20), "");
  EXPECT_EQ(AvatarSpriteName(-1), "");
}

TEST(CardArt, EveryCardDrawsAtHandAndOpponentSize) {
  auto& cat = Catalogue();
  std::vector<std::string> names;
  for (const auto& code : AllCardCodes())
    names.push_back(CardSpriteName(code));
  names.emplace_back(kCardBackSprite);
  for (const auto& name : names) {
    for (auto [w, h] : {std::pair{120, 180}, std::pair{40, 60}}) {
      auto sprite = cat.Get(name, w, h);
      ASSERT_FALSE(sprite.placeholder) << name << ": " << sprite.error;
      ASSERT_EQ(sprite.raster->width, w);
      ASSERT_EQ(sprite.raster->height, h);
      const Coverage c = Measure(*sprite.raster);
      EXPECT_GT(c.opaque, 0.9) << name << " at " << w << "x" << h << " does not fill its card";
      EXPECT_GT(c.spread, 20) << name << " at " << w << "x" << h << " looks blank";
    }
  }
}

// Greyscale image normalised to its own mean and contrast, so two colours with different brightness
// but the same picture would come out alike: what is left to tell them apart is shape and pattern.
std::vector<double> NormalisedGrey(const Raster& r) {
  std::vector<double> g;
  g.reserve(static_cast<size_t>(r.width) * r.height);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      g.push_back(Luma(r.Pixel(x, y)));
  double mean = 0, sd = 0;
  for (double v : g)
    mean += v;
  mean /= g.size();
  for (double v : g)
    sd += (v - mean) * (v - mean);
  sd = std::sqrt(sd / g.size()) + 1e-9;
  for (double& v : g)
    v = (v - mean) / sd;
  return g;
}

double MeanAbsDiff(const std::vector<double>& a, const std::vector<double>& b) {
  double diff = 0;
  for (size_t i = 0; i < a.size(); ++i)
    diff += std::abs(a[i] - b[i]);
  return diff / a.size();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The colour-blind guarantee: two colours of the same value must differ in grey by much more than
// the same card repainted in another hue does. The control repaints the red card with the blue
// palette (the hex values of tools/art/artlib.py), which changes hue and brightness but no shape.
TEST(CardArt, ColoursDifferInShapeNotOnlyInHue) {
  auto& cat = Catalogue();
  const std::pair<const char*, const char*> redToBlue[] = {
      {"#E04A3F", "#2D6CD2"}, {"#F37C62", "#62A0F0"}, {"#7E1B17", "#142F6E"}};
  for (const char value : std::string("0123456789-@+")) {
    for (auto [w, h] : {std::pair{120, 180}, std::pair{40, 60}}) {
      std::vector<std::vector<double>> greys;
      for (const char colour : std::string("rgby")) {
        auto sprite = cat.Get(CardSpriteName(std::string{colour, value}), w, h);
        ASSERT_FALSE(sprite.placeholder);
        greys.push_back(NormalisedGrey(*sprite.raster));
      }
      std::string repainted = *cat.Source(CardSpriteName(std::string{'r', value}));
      for (auto [from, to] : redToBlue)
        repainted = ReplaceAll(repainted, from, to);
      ASSERT_NE(repainted, *cat.Source(CardSpriteName(std::string{'r', value})));
      auto control = RasterizeSvg(repainted, w, h);
      ASSERT_TRUE(control);
      const double hueOnly = MeanAbsDiff(greys[0], NormalisedGrey(*control));
      for (size_t a = 0; a < greys.size(); ++a)
        for (size_t b = a + 1; b < greys.size(); ++b) {
          const double diff = MeanAbsDiff(greys[a], greys[b]);
          EXPECT_GT(diff, 2 * hueOnly + 0.05)
              << "colours "
              << "rgby"[a] << " and "
              << "rgby"[b] << " of value " << value << " at " << w << "x" << h << " differ in grey by "
              << diff << ", a repaint alone by " << hueOnly;
        }
    }
  }
}

TEST(CardArt, EverySpriteInTheCatalogueDraws) {
  auto& cat = Catalogue();
  ASSERT_GE(cat.Names().size(), 55u);
  for (const auto& name : cat.Names()) {
    auto size = cat.NaturalSize(name);
    ASSERT_TRUE(size) << name;
    const int w = std::clamp(static_cast<int>(size->width), 1, 512);
    const int h = std::clamp(static_cast<int>(size->height * w / size->width), 1, 512);
    auto sprite = cat.Get(name, w, h);
    ASSERT_FALSE(sprite.placeholder) << name << ": " << sprite.error;
    EXPECT_EQ(sprite.raster->width, w);
    const Coverage c = Measure(*sprite.raster);
    EXPECT_GT(c.visible, 0.02) << name << " is (almost) transparent";
  }
}

}  // namespace
}  // namespace ruvo::art
