// Clipboard through SDL, and addresses opened by starting the desktop's handler (xdg-open, or open on
// macOS) directly with the address as its one argument: never through a shell.
#pragma once

#include "platform/sdl/system_services.h"

namespace ruvo::sdl {

class SdlSystemServices : public platform::SystemServices {
 public:
  bool SetClipboardText(const std::string& text) override;
  std::string GetClipboardText() override;
  bool OpenUrl(const std::string& url) override;
};

}  // namespace ruvo::sdl
