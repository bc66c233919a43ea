// Which addresses the desktop handler may be asked to open.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_device.h"

namespace ruvo::sdl {
namespace {

TEST(OpenUrl, OnlyWebAndMailAddressesWithoutControlCharactersAreOpened) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://ruvo.example.org/privacy", true},
      {"HTTP://example.org", true},
      {"mailto:team@example.org", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--version", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << c.url;
}

TEST(OpenUrl, TheDeviceRefusesWhatIsNotOpenable) {
  SdlDevice device;
  EXPECT_FALSE(device.OpenUrl("file:///etc/passwd"));
  // A refused address must not be recorded as opened either.
  EXPECT_TRUE(device.LastOpenedUrl().empty());
}

}  // namespace
}  // namespace ruvo::sdl
