// What the game asks of the device beyond the frame loop: the clipboard, opening an address, the
// device's identifier. The window layer installs the real one; headless runs keep this in-memory one.
#pragma once

#include <memory>
#include <string>

namespace ruvo::engine {

class Device {
 public:
  virtual ~Device() = default;
  virtual void SetClipboardText(const std::string& text) { clipboard_ = text; }
  virtual std::string ClipboardText() const { return clipboard_; }
  // Opens the address in the browser or store; false when it could not be handed over.
  virtual bool OpenUrl(const std::string& url) {
    lastOpenedUrl_ = url;
    return true;
  }
  virtual std::string UniqueIdentifier() const { return "headless-device"; }

  const std::string& LastOpenedUrl() const { return lastOpenedUrl_; }

  static Device& Current();
  static void Install(std::unique_ptr<Device> device);

 private:
  std::string clipboard_;
  std::string lastOpenedUrl_;
};

}  // namespace ruvo::engine
