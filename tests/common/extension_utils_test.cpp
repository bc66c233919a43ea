/*
 * Checks small helpers for text, web addresses, delayed calls, images and enum names. Most are
 * plain functions compared with tables of inputs and results. The delayed calls need a harness,
 * since they depend on engine time and on the component that owns them still being there.
 */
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
  // Rounding would give 1.78, and rounding down would turn the negative value into -1.78; cutting
  // toward zero gives 1.77 and -1.77.
  EXPECT_DOUBLE_EQ(ExtensionUtils::TruncateDecimal(1.7789, 2), 1.77);
  EXPECT_DOUBLE_EQ(ExtensionUtils::TruncateDecimal(-1.7789, 2), -1.77);
  EXPECT_DOUBLE_EQ(ExtensionUtils::TruncateDecimal(1.7777, 0), 1.0);
}

TEST(ExtensionUtilsTest, IsValidUrlWantsWellFormedAbsoluteAddresses) {
  struct Case {
    const char* url;
    bool valid;
  };
  // An address needs a scheme that starts with a letter. A mailto address passes without a host,
  // but http and https need one, with no empty label as in "a..b" and no port made of letters.
  for (const Case& c :
       {Case{"https://example.org/avatars/3.png", true}, Case{"http://127.0.0.1:8080/x?y=1", true},
        Case{"mailto:someone@example.org", true}, Case{"https://[::1]:9/", true}, Case{"", false},
        Case{"/avatars/3.png", false}, Case{"avatars/3.png", false}, Case{"https://", false},
        Case{"https:///path", false}, Case{"http://exa mple.org", false}, Case{"http://host:port/", false},
        Case{"1http://x.org", false}, Case{"https://a..b/", false}}) {
    EXPECT_EQ(ExtensionUtils::IsValidURL(c.url), c.valid) << c.url;
  }
}

// Remote configuration hands addresses to the system's browser: only well-formed http(s) ones pass.
TEST(ExtensionUtilsTest, OnlyWellFormedHttpAddressesAreWebAddresses) {
  struct Case {
    const char* url;
    bool web;
  };
  // The scheme is compared whole and without regard to case, so "HTTP" passes and "httpx" does
  // not. A mailto address is valid for IsValidURL but is no web address.
  for (const Case& c :
       {Case{"https://ruvo.example.org/more-games", true}, Case{"HTTP://ruvo.example.org", true},
        Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
        Case{"mailto:a@example.org", false}, Case{"httpx://ruvo.example.org", false}, Case{"https://", false},
        Case{"https://ruvo.example.org/a b", false}, Case{"", false}})
    EXPECT_EQ(ExtensionUtils::IsWebURL(c.url), c.web) << c.url;
}

// One query value: every byte but the unreserved ones is %XX, so the text adds no fields or headers.
TEST(ExtensionUtilsTest, PercentEncodingLeavesOnlyUnreservedBytes) {
  EXPECT_EQ(ExtensionUtils::PercentEncode("Az09-._~"), "Az09-._~");
  // A blank becomes %20, not a plus sign, and the percent sign is encoded too, so text that is
  // already encoded would be encoded twice.
  EXPECT_EQ(ExtensionUtils::PercentEncode("a b&c=d\r\nBcc:x?#%+/"),
            "a%20b%26c%3Dd%0D%0ABcc%3Ax%3F%23%25%2B%2F");
  EXPECT_EQ(ExtensionUtils::PercentEncode("\xC3\xA9"), "%C3%A9") << "UTF-8 byte by byte";
  // The explicit length is needed because a plain C string would end at the zero byte.
  EXPECT_EQ(ExtensionUtils::PercentEncode(std::string_view("\0x", 2)), "%00x");
}

TEST(ExtensionUtilsTest, DelayedCallbackRunsOnceOrNeverWhenItsComponentGoes) {
  engine::Harness harness;
  auto* kept = harness.GetEngine().CreateObject("kept")->AddComponent<engine::Component>();
  auto* gone = harness.GetEngine().CreateObject("gone")->AddComponent<engine::Component>();
  int keptCalls = 0, goneCalls = 0;
  ExtensionUtils::InvokeDelayed(
      kept, [&] { ++keptCalls; }, 0.5);
  ExtensionUtils::InvokeDelayed(
      gone, [&] { ++goneCalls; }, 0.5);
  // Without a component the callback is dropped, so it shares the counter that must stay at 0.
  ExtensionUtils::InvokeDelayed(
      nullptr, [&] { ++goneCalls; }, 0.5);
  // Half of the delay passes first, so the component is destroyed while its callback is still
  // waiting.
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
// Declared after the header, so a template there can find it only through argument-dependent
// lookup, in Fruit's own namespace.
std::string_view EnumName(Fruit f) {
  return f == Fruit::Apple ? "Apple" : "Pear";
}

TEST(ExtensionUtilsTest, TransparencyClipboardAndEnumNames) {
  FakeImage image;
  ExtensionUtils::SetTransparency(&image, 0.5f);
  EXPECT_EQ(image.color, (engine::Color{0.2f, 0.4f, 0.6f, 0.5f}));
  // The type is spelled out because it cannot be deduced from nullptr; the call must simply do
  // nothing.
  ExtensionUtils::SetTransparency<FakeImage>(nullptr, 0.5f);

  ExtensionUtils::CopyStringToClipboard("account-123");
  EXPECT_EQ(engine::Device::Current().ClipboardText(), "account-123");
  EXPECT_EQ(ExtensionUtils::convertToString(Fruit::Pear), "Pear");
}

}  // namespace
}  // namespace ruvo
