/*
 * Share works through the current Device: it copies the text, opens the mailto address made by
 * MailUrl and confirms with a toast from DialogBox. Current gives the sheet handed to Install, or
 * a static desktop one when there is none.
 */
#include "ui/share_sheet.h"

#include "cards/game.h"
#include "common/extension_utils.h"
#include "platform/engine/device.h"
#include "ui/dialog_box.h"

namespace ZelkUiFramework {

namespace {

std::unique_ptr<ShareSheet>& Installed() {
  static std::unique_ptr<ShareSheet> sheet;
  return sheet;
}

}  // namespace

void ShareSheet::Share(const std::string& text, const std::string& /*title*/, const std::string& subject) {
  auto& device = ruvo::engine::Device::Current();
  device.SetClipboardText(text);
  // The mail program is a convenience: the text is on the clipboard whether or not one opens.
  device.OpenUrl(MailUrl(subject, text));
  ::DialogBox::ShowToastMessage(ruvo::Game::GetLocTxt(LKeys::SHARECOPIED), 3);
}

// Without the encoding, an "&" in the text would end the body field and start another.
std::string ShareSheet::MailUrl(const std::string& subject, const std::string& body) {
  return "mailto:?subject=" + ruvo::ExtensionUtils::PercentEncode(subject) +
         "&body=" + ruvo::ExtensionUtils::PercentEncode(body);
}

ShareSheet& ShareSheet::Current() {
  static ShareSheet desktop;
  auto& installed = Installed();
  return installed ? *installed : desktop;
}

// The earlier sheet is destroyed, so a reference to it from Current must not be kept.
void ShareSheet::Install(std::unique_ptr<ShareSheet> sheet) {
  Installed() = std::move(sheet);
}

}  // namespace ZelkUiFramework
