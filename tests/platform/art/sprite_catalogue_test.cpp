/*
 * Loads SVG files from a directory tree into a catalogue and asks it for sprites by name and size.
 * Each test writes its own files into a temporary directory, loads them, and then looks at the
 * names, the rasters and the reported problems. The rule behind most checks is that Get still
 * hands out a raster when the art is broken or unknown, marking it as a placeholder with an error
 * text.
 */
#include "platform/art/sprite_catalogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace ruvo::art {
namespace {

namespace fs = std::filesystem;

// The 2:3 shape matches the 40x60 request below, so the green fills that raster without margins.
constexpr const char* kGreen =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="30"><rect width="20" height="30" fill="#0A0"/></svg>)";

class CatalogueDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's files.
    // Anything left from an earlier run under the same name is removed before the folders are
    // made.
    dir_ = fs::temp_directory_path() /
           ("ruvo_art_cat_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "cards");
    fs::create_directories(dir_ / "icons");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Opening a stream doesn't create folders, so the path has to lie in one that SetUp made. The
  // temporary stream closes at the end of the statement, which puts the text on disk before a test
  // loads it.
  void Write(const fs::path& rel, const std::string& text) {
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  fs::path dir_;
};

TEST_F(CatalogueDir, NamesSpritesByFileStemAcrossSubfolders) {
  Write("cards/card_g1.svg", kGreen);
  Write("icons/icon_pause.svg", kGreen);
  Write("icons/readme.txt", "not art");
  std::vector<std::string> problems;
  auto cat = SpriteCatalogue::LoadDirectory(dir_, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(cat.Names(), (std::vector<std::string>{"card_g1", "icon_pause"}));
  auto size = cat.NaturalSize("card_g1");
  ASSERT_TRUE(size);
  EXPECT_DOUBLE_EQ(size->height, 30);

  auto sprite = cat.Get("card_g1", 40, 60);
  EXPECT_FALSE(sprite.placeholder);
  EXPECT_EQ(sprite.raster->width, 40);
  // "#0A0" is short for "#00AA00", and (20, 30) is the middle of the raster.
  EXPECT_EQ(sprite.raster->Pixel(20, 30)[1], 0xAA);
  // Compares pointers, not pixels: both requests must share one raster object.
  EXPECT_EQ(cat.Get("card_g1", 40, 60).raster, sprite.raster) << "second request comes from the cache";
}

TEST_F(CatalogueDir, BrokenAndMissingSpritesGivePlaceholdersAndReasons) {
  Write("cards/card_r1.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
  Write("cards/empty.svg", "");
  auto cat = SpriteCatalogue::LoadDirectory(dir_, nullptr);
  for (const char* name : {"card_r1", "empty", "no_such_sprite"}) {
    auto sprite = cat.Get(name, 30, 45);
    EXPECT_TRUE(sprite.placeholder) << name;
    EXPECT_FALSE(sprite.error.empty()) << name;
    ASSERT_TRUE(sprite.raster) << name;
    EXPECT_EQ(sprite.raster->width, 30);
    EXPECT_EQ(sprite.raster->height, 45);
    EXPECT_EQ(sprite.raster->Pixel(0, 0)[3], 255) << "placeholders are visible";
  }
  // Still a placeholder at another size and from the cache; mending the source mends the sprite.
  EXPECT_TRUE(cat.Get("card_r1", 30, 45).placeholder);
  // A size not asked for before, so the failure has to be found again and not just read from the
  // cache.
  EXPECT_TRUE(cat.Get("card_r1", 10, 10).placeholder);
  EXPECT_FALSE(cat.NaturalSize("card_r1"));
  // The 30x45 placeholder is already cached and the size lookup has already failed once. Replacing
  // the source has to drop both results, or the old ones would keep coming back.
  cat.Add("card_r1", kGreen);
  EXPECT_FALSE(cat.Get("card_r1", 30, 45).placeholder);
  ASSERT_TRUE(cat.NaturalSize("card_r1"));
  EXPECT_DOUBLE_EQ(cat.NaturalSize("card_r1")->width, 20);
  EXPECT_FALSE(cat.NaturalSize("no_such_sprite"));
}

TEST_F(CatalogueDir, ReportsAMissingDirectoryAndDuplicateNames) {
  std::vector<std::string> problems;
  auto none = SpriteCatalogue::LoadDirectory(dir_ / "absent", &problems);
  EXPECT_TRUE(none.Names().empty());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("absent"), std::string::npos);

  // Emptied so that the count below covers the second load alone.
  problems.clear();
  Write("cards/twice.svg", kGreen);
  Write("icons/twice.svg", kGreen);
  auto cat = SpriteCatalogue::LoadDirectory(dir_, &problems);
  // One of the two files stays in use under the shared name; which one is left open here.
  EXPECT_TRUE(cat.Has("twice"));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("twice"), std::string::npos);
}

TEST_F(CatalogueDir, ClampsSillySizes) {
  Write("cards/card_g1.svg", kGreen);
  auto cat = SpriteCatalogue::LoadDirectory(dir_, nullptr);
  // RasterizeSvg refuses zero and negative sizes, so Get raises each side to 1 by itself.
  auto sprite = cat.Get("card_g1", 0, -5);
  EXPECT_EQ(sprite.raster->width, 1);
  EXPECT_EQ(sprite.raster->height, 1);
}

}  // namespace
}  // namespace ruvo::art
