// What the game asks of the operating system besides the window: the clipboard and opening an address
// in the browser. The window build installs the SDL form; headless runs record the requests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ruvo::platform {

class SystemServices {
 public:
  virtual ~SystemServices() = default;
  virtual bool SetClipboardText(const std::string& text) = 0;
  virtual std::string GetClipboardText() = 0;
  // Opens an http(s) or mailto address with the desktop's handler. False when the address is refused
  // or no handler could be started.
  virtual bool OpenUrl(const std::string& url) = 0;
};

// Only absolute http, https and mailto addresses without spaces or control characters are opened:
// anything else could make the desktop handler run a file or a program.
bool IsOpenableUrl(std::string_view url);

class NullSystemServices : public SystemServices {
 public:
  bool SetClipboardText(const std::string& text) override {
    clipboard = text;
    return true;
  }
  std::string GetClipboardText() override { return clipboard; }
  bool OpenUrl(const std::string& url) override;
  std::string clipboard;
  std::vector<std::string> opened;
};

SystemServices& Services();
void SetServices(SystemServices* services);

}  // namespace ruvo::platform
