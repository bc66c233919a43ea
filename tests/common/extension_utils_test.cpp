#include "common/extension_utils.h"

#include <gtest/gtest.h>

#include "platform/engine/device.h"
#include "platform/engine/harness.h"

namespace ruvo {
namespace {

TEST(ExtensionUtilsTest, TruncateKeepsShortTextAndCutsLongText) {
  EXPECT_EQ(ExtensionUtils::Truncate("Alexandra", 6), "Alexan");
  EXPECT_EQ(ExtensionUtils::Truncate("Anna", 6), "Anna");
  EXPECT_EQ(ExtensionUtils::Truncate("", 6), "");
  EXPECT_EQ(ExtensionUtils::Truncate("Zoë Ångström", 4), "Zoë ");  // characters, not bytes
}

TEST(ExtensionUtilsTest, TruncateDecimalCutsTowardZero) {
  EXPECT_DOUBLE_EQ(ExtensionUtils::TruncateDecimal(1.7789, 2), 1.77);
  EXPECT_DOUBLE_EQ(ExtensionUtils::TruncateDecimal(-1.7789, 2), -1.77);
  EXPECT_DOUBLE_EQ(ExtensionUtils::TruncateDecimal(1.7777, 0), 1.0);
}

TEST(ExtensionUtilsTest, IsValidUrlWantsWellFormedAbsoluteAddresses) {
  struct Case {
    const char* url;
    bool valid;
  };
  for (const Case& c : {Case{"https://example.org/avatars/3.png", true}, Case{"http://127.0.0.1:8080/x?y=1", true},
                        Case{"mailto:someone@example.org", true}, Case{"https://[::1]:9/", true},
                        Case{"", false}, Case{"/avatars/3.png", false}, Case{"avatars/3.png", false},
                        Case{"https://", false}, Case{"https:///path", false}, Case{"http://exa mple.org", false},
                        Case{"http://host:port/", false}, Case{"1http://x.org", false}, Case{"https://a..b/", false}}) {
    EXPECT_EQ(ExtensionUtils::IsValidURL(c.url), c.valid) << c.url;
  }
}

TEST(ExtensionUtilsTest, DelayedCallbackRunsOnceOrNeverWhenItsComponentGoes) {
  engine::Harness harness;
  auto* kept = harness.GetEngine().CreateObject("kept")->AddComponent<engine::Component>();
  auto* gone = harness.GetEngine().CreateObject("gone")->AddComponent<engine::Component>();
  int keptCalls = 0, goneCalls = 0;
  ExtensionUtils::InvokeDelayed(kept, [&] { ++keptCalls; }, 0.5);
  ExtensionUtils::InvokeDelayed(gone, [&] { ++goneCalls; }, 0.5);
  ExtensionUtils::InvokeDelayed(nullptr, [&] { ++goneCalls; }, 0.5);
  harness.Advance(0.25);
  engine::Destroy(gone);
  harness.Advance(1);
  EXPECT_EQ(keptCalls, 1);
  EXPECT_EQ(goneCalls, 0);
}

struct FakeImage {
  engine::Color color{0.2f, 0.4f, 0.6f, 1};
  engine::Color GetColor() const { return color; }
  void SetColor(engine::Color c) { color = c; }
};

enum class Fruit { Apple, Pear };
std::string_view EnumName(Fruit f) { return f == Fruit::Apple ? "Apple" : "Pear"; }

TEST(ExtensionUtilsTest, TransparencyClipboardAndEnumNames) {
  FakeImage image;
  ExtensionUtils::SetTransparency(&image, 0.5f);
  EXPECT_EQ(image.color, (engine::Color{0.2f, 0.4f, 0.6f, 0.5f}));
  ExtensionUtils::SetTransparency<FakeImage>(nullptr, 0.5f);

  ExtensionUtils::CopyStringToClipboard("account-123");
  EXPECT_EQ(engine::Device::Current().ClipboardText(), "account-123");
  EXPECT_EQ(ExtensionUtils::convertToString(Fruit::Pear), "Pear");
}

}  // namespace
}  // namespace ruvo
