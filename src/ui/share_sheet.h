// The platform's share sheet: offers an invitation text to the player's other applications. The phone
// builds would hand it to the system's sheet; the desktop has none, so its form (the default) puts the
// text on the clipboard, opens the player's mail program with a mail already written (the text as body,
// the subject given) and says in a toast that the text was copied. Nothing is sent by the game itself.
#pragma once

#include <memory>
#include <string>

namespace ZelkUiFramework {

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // `title` heads the sheet where the platform shows one; `subject` is for mail-like targets.
  virtual void Share(const std::string& text, const std::string& title, const std::string& subject);

  // The address the desktop form opens: "mailto:?subject=...&body=...", both values percent-encoded so
  // the text cannot add recipients or headers.
  static std::string MailUrl(const std::string& subject, const std::string& body);

  // The installed sheet, else the desktop form.
  static ShareSheet& Current();
  // Installs `sheet` (nullptr goes back to the desktop form).
  static void Install(std::unique_ptr<ShareSheet> sheet);
};

}  // namespace ZelkUiFramework
