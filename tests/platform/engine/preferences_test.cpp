/*
 * Stores values through Preferences and reads them back with a second object on the same file, so
 * that what is compared comes from disk, not from memory. Setters change the object and Save
 * writes the file. Each test gets its own directory, removed before and after, and WriteRaw puts
 * broken content there before a store opens it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/preferences.h"

namespace ruvo::engine {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ruvo-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    file = dir / "preferences.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  void WriteRaw(const std::string& text) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // Preferences opens it.
    std::ofstream(file, std::ios::binary) << text;
  }
  fs::path dir, file;
};

TEST_F(PreferencesTest, ValuesSurviveReopening) {
  {
    Preferences p(file);
    p.SetInt("coins", 2500);
    p.SetFloat("volume", 0.75f);
    p.SetString("name", "Player 17 \"quoted\" ünïcode");
    p.SetInt("gone", 1);
    p.DeleteKey("gone");
    ASSERT_TRUE(p.Save());
  }
  Preferences q(file);
  EXPECT_EQ(q.GetInt("coins"), 2500);
  EXPECT_FLOAT_EQ(q.GetFloat("volume"), 0.75f);
  EXPECT_EQ(q.GetString("name"), "Player 17 \"quoted\" ünïcode");
  EXPECT_FALSE(q.HasKey("gone"));
  EXPECT_EQ(q.GetInt("missing", 7), 7);
  // The temporary file next to the target must be gone after a successful save.
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST_F(PreferencesTest, AKeyHasOneTypeAtATime) {
  Preferences p;
  p.SetInt("k", 3);
  // Reading a key as another type gives the caller's default, with no conversion. Setting it as
  // another type replaces the old value.
  EXPECT_EQ(p.GetString("k", "default"), "default");
  p.SetString("k", "text");
  EXPECT_EQ(p.GetInt("k", -1), -1);
  EXPECT_EQ(p.GetString("k"), "text");
  p.DeleteAll();
  EXPECT_FALSE(p.HasKey("k"));
}

TEST_F(PreferencesTest, UnreadableFilesAreMovedAsideAndTheStoreStartsEmpty) {
  const std::string good = R"({"ruvoPreferences":1,"ints":{"coins":10},"floats":{},"strings":{}})";
  // The second text has an explicit length because it starts with a null byte, which would
  // otherwise end it at once.
  for (const std::string& bad : {good.substr(0, good.size() / 2),  // truncated
                                 std::string("\x00\xff\x13garbage", 10),
                                 std::string(R"({"ruvoPreferences":1,"ints":{"coins":"ten"},"floats":{},"strings":{}})"),
                                 std::string("[1,2,3]"), std::string("")}) {
    SCOPED_TRACE(bad);
    WriteRaw(bad);
    Preferences p(file);
    EXPECT_FALSE(p.HasKey("coins"));
    EXPECT_TRUE(fs::exists(file.string() + ".corrupt"));
    p.SetInt("coins", 5);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(Preferences(file).GetInt("coins"), 5);
    // Removed so that the next round's check can't be met by this round's file.
    fs::remove(file.string() + ".corrupt");
  }
}

TEST_F(PreferencesTest, SaveWithoutChangesWritesNothing) {
  Preferences p(file);
  // Having nothing to write counts as success.
  EXPECT_TRUE(p.Save());
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace ruvo::engine
