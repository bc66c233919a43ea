// The device as the window build sees it: the clipboard through SDL, and addresses opened by starting
// the desktop's handler (xdg-open, or open on macOS) directly with the address as its one argument,
// never through a shell.
#pragma once

#include <string_view>

#include "platform/engine/device.h"

namespace ruvo::sdl {

// Only absolute http, https and mailto addresses without spaces or control characters are opened:
// anything else could make the desktop handler run a file or a program.
bool IsOpenableUrl(std::string_view url);

class SdlDevice : public engine::Device {
 public:
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() const override;
  bool OpenUrl(const std::string& url) override;
};

}  // namespace ruvo::sdl
