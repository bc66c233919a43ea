#include "platform/art/raster.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/art/raster_cache.h"

namespace ruvo::art {
namespace {

// Half opacity is what makes the alpha handling testable: straight and premultiplied red differ
// only where alpha is below full.
constexpr const char* kHalfRedSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
    R"(<rect width="10" height="10" fill="#FF0000" fill-opacity="0.5"/></svg>)";

TEST(RasterizeSvg, GivesStraightAlphaRgbaAtTheRequestedSize) {
  // The scale is the smaller of 7/10 and 5/10, so the drawing is 5 pixels wide with (7 - 5) / 2 =
  // 1 column free on each side. It covers columns 1 to 5, and column 3 is its centre.
  auto raster = RasterizeSvg(kHalfRedSquare, 7, 5);
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->width, 7);
  EXPECT_EQ(raster->height, 5);
  ASSERT_EQ(raster->rgba.size(), 7u * 5u * 4u);
  // A 10x10 document fits a 7x5 box as 5x5 in the middle: column 0 stays transparent.
  EXPECT_EQ(raster->Pixel(0, 2)[3], 0);
  const uint8_t* centre = raster->Pixel(3, 2);
  EXPECT_EQ(centre[0], 255);  // not premultiplied: full red under half alpha
  EXPECT_EQ(centre[1], 0);
  // Half of 255 is 127.5, so the tolerance accepts rounding in either direction.
  EXPECT_NEAR(centre[3], 128, 1);
}

TEST(RasterizeSvg, TransparentPixelsBesideArtCarryItsColour) {
  // A white square in the middle of a 12x12 box: the transparent ring around it must not be black.
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12">)"
                          R"(<rect x="4" y="4" width="4" height="4" fill="#FFFFFF"/></svg>)";
  // Filtering a scaled sprite blends neighbouring pixels, colour included, even when one of them
  // is transparent. Black in the ring would then show as a dark fringe around light art.
  auto raster = RasterizeSvg(svg, 12, 12);
  ASSERT_TRUE(raster);
  // The square covers columns 4 to 7, so column 3 is one pixel out and column 2 is two. The colour
  // has to spread at least that far while alpha stays 0; the corner is beyond its reach and keeps
  // its zeros.
  const uint8_t* beside = raster->Pixel(3, 5);
  EXPECT_EQ(beside[3], 0);
  EXPECT_EQ(beside[0], 255) << "one pixel out: white, still transparent";
  const uint8_t* twoOut = raster->Pixel(2, 5);
  EXPECT_EQ(twoOut[3], 0);
  EXPECT_EQ(twoOut[1], 255);
  EXPECT_EQ(raster->Pixel(0, 0)[0], 0) << "far away nothing changes";
}

TEST(RasterizeSvg, StretchesWhenTheDocumentAsksForIt) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10" )"
      R"(preserveAspectRatio="none"><rect width="10" height="10" fill="#00F"/></svg>)";
  // Keeping the aspect ratio would draw a 4x4 square in the middle, columns 8 to 11, and leave
  // both tested corners transparent.
  auto raster = RasterizeSvg(svg, 20, 4);
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->Pixel(0, 0)[3], 255);
  EXPECT_EQ(raster->Pixel(19, 3)[2], 255);
}

TEST(RasterizeSvg, RefusesBrokenInputWithAReason) {
  // The text is a std::string because the binary row begins with a NUL byte, where a plain C
  // string would end. Its length of 8 counts the three odd bytes, "<svg" and the closing NUL. The
  // last three rows use a valid drawing, so only the requested size can be refused, the largest by
  // a single pixel.
  const struct {
    const char* what;
    std::string svg;
    int w, h;
  } cases[] = {
      {"empty text", "", 8, 8},
      {"not XML", "this is not an svg", 8, 8},
      {"cut short", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\"><rect", 8, 8},
      {"binary junk", std::string("\0\xff\x01<svg", 8), 8, 8},
      {"zero width", kHalfRedSquare, 0, 8},
      {"negative height", kHalfRedSquare, 8, -3},
      {"too large", kHalfRedSquare, kMaxRasterSide + 1, 8},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that each row has to supply its own message.
    std::string error;
    EXPECT_FALSE(RasterizeSvg(c.svg, c.w, c.h, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(RasterizeSvg, DoesNotFollowExternalReferences) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)"
      R"(<image width="8" height="8" xlink:href="file:///etc/passwd"/></svg>)";
  auto raster = RasterizeSvg(svg, 8, 8);
  ASSERT_TRUE(raster);  // drawn, without the image
  // Starts at the first alpha byte and steps a whole pixel at a time: nothing at all may have been
  // drawn.
  for (size_t i = 3; i < raster->rgba.size(); i += 4)
    ASSERT_EQ(raster->rgba[i], 0);
}

TEST(IntrinsicSvgSize, ReadsPixelSizeOrViewBox) {
  auto sized = IntrinsicSvgSize(kHalfRedSquare);
  ASSERT_TRUE(sized);
  EXPECT_DOUBLE_EQ(sized->width, 10);
  // With no width or height the size comes from the viewBox, not from the 1x1 shape drawn inside
  // it.
  auto viewBoxOnly = IntrinsicSvgSize(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 20"><rect width="1" height="1"/></svg>)");
  ASSERT_TRUE(viewBoxOnly);
  EXPECT_DOUBLE_EQ(viewBoxOnly->width, 30);
  EXPECT_DOUBLE_EQ(viewBoxOnly->height, 20);
  std::string error;
  EXPECT_FALSE(IntrinsicSvgSize("<nope", &error));
  EXPECT_FALSE(error.empty());
}

TEST(PlaceholderRaster, IsOpaqueAndLoud) {
  Raster p = PlaceholderRaster(40, 60);
  ASSERT_EQ(p.rgba.size(), 40u * 60u * 4u);
  int magenta = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint8_t* px = p.Pixel(x, y);
      ASSERT_EQ(px[3], 255);
      // The comparison counts as 0 or 1, so this adds up the pure magenta pixels. More than 600 of
      // the 2400 are required.
      magenta += px[0] == 255 && px[1] == 0 && px[2] == 255;
    }
  EXPECT_GT(magenta, 40 * 60 / 4);
}

TEST(WritePng, WritesAFileAndReportsAnUnwritablePath) {
  auto raster = RasterizeSvg(kHalfRedSquare, 16, 16);
  ASSERT_TRUE(raster);
  const auto path =
      std::filesystem::temp_directory_path() / ("ruvo_art_write_test_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(WritePng(*raster, path.string()));
  // A PNG's signature, header, end chunk and the framing of one data chunk already take 57 bytes,
  // so a file over 60 also holds pixel data.
  EXPECT_GT(std::filesystem::file_size(path), 60u);
  std::filesystem::remove(path);
  std::string error;
  EXPECT_FALSE(WritePng(*raster, "/nonexistent-dir/x.png", &error));
  EXPECT_FALSE(error.empty());
  // The path is writable here, so it is the empty raster that gets refused.
  EXPECT_FALSE(WritePng(Raster{}, path.string(), &error));
}

// Makes a blank raster whose only purpose is its cost in the cache, w * h * 4 bytes. 10x10 and
// 5x20 both cost 400.
std::shared_ptr<const Raster> Sized(int w, int h) {
  auto r = std::make_shared<Raster>();
  r->width = w;
  r->height = h;
  r->rgba.resize(static_cast<size_t>(w) * h * 4);
  return r;
}

TEST(RasterCache, KeysByNameAndSizeAndDropsTheLeastRecentlyUsed) {
  // Three entries of 400 bytes fill the 1200 exactly and all stay, so the budget is inclusive.
  RasterCache cache(3 * 100 * 4);  // room for three 10x10 rasters
  cache.Put("a", 10, 10, Sized(10, 10));
  cache.Put("b", 10, 10, Sized(10, 10));
  cache.Put("a", 5, 20, Sized(5, 20));
  EXPECT_EQ(cache.Size(), 3u);
  // A lookup also reorders. Before it, "a" at 10x10 was the oldest entry; after it, "b" is, and
  // that decides what the next Put drops.
  EXPECT_TRUE(cache.Find("a", 10, 10));  // now the most recent
  cache.Put("c", 10, 10, Sized(10, 10));
  EXPECT_FALSE(cache.Find("b", 10, 10));  // the least recent went
  EXPECT_TRUE(cache.Find("a", 10, 10));
  EXPECT_TRUE(cache.Find("c", 10, 10));
  EXPECT_EQ(cache.Bytes(), 3u * 400u);

  // 40000 bytes can't fit in 1200, yet the newest entry is not dropped; everything else goes
  // instead.
  cache.Put("huge", 100, 100, Sized(100, 100));  // larger than the budget: kept alone
  EXPECT_TRUE(cache.Find("huge", 100, 100));
  EXPECT_EQ(cache.Size(), 1u);

  cache.Put("d", 1, 1, Sized(1, 1));  // pushes the oversized one out
  cache.Put("d", 2, 2, Sized(2, 2));
  EXPECT_FALSE(cache.Find("huge", 100, 100));
  // Erasing goes by name alone and takes both sizes, 4 and 16 bytes, with it. The byte count has
  // to follow, or the cache would believe itself fuller than it is.
  cache.EraseName("d");
  EXPECT_FALSE(cache.Find("d", 1, 1));
  EXPECT_FALSE(cache.Find("d", 2, 2));
  EXPECT_EQ(cache.Bytes(), 0u);
  EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
}  // namespace ruvo::art
