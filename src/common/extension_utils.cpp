/*
 * Provides stateless text, address and number helpers, plus thin calls into the engine for delays
 * and the clipboard. The address checks build on each other: IsWebURL first relies on IsValidURL
 * and then narrows the scheme. Text is handled as UTF-8 bytes, so counts of characters and counts
 * of bytes differ.
 */
#include "common/extension_utils.h"

#include <cctype>
#include <cmath>

#include "platform/engine/device.h"

namespace ruvo {

void ExtensionUtils::InvokeDelayed(engine::Component* instance, std::function<void()> callback,
                                   double delay) {
  if (!instance || !instance->Alive()) return;
  instance->InvokeDelayed(std::move(callback), delay);
}

std::string ExtensionUtils::Truncate(std::string_view value, int maxLength) {
  if (maxLength < 0) maxLength = 0;
  size_t bytes = 0;
  int characters = 0;
  while (bytes < value.size()) {
    // Checked only while bytes remain, so a text of exactly maxLength characters falls out of the
    // loop and comes back whole. With "né" and a limit of 1, the cut comes after one byte.
    if (characters == maxLength) return std::string(value.substr(0, bytes));
    // Step over one UTF-8 sequence: a lead byte and its continuation bytes.
    ++bytes;
    // Continuation bytes have the form 10xxxxxx; skipping them keeps a cut from splitting a
    // character.
    while (bytes < value.size() && (static_cast<unsigned char>(value[bytes]) & 0xC0) == 0x80)
      ++bytes;
    ++characters;
  }
  return std::string(value);
}

bool ExtensionUtils::IsWebURL(std::string_view url) {
  if (!IsValidURL(url)) return false;
  // IsValidURL has already made sure there is a colon with a scheme before it.
  std::string scheme(url.substr(0, url.find(':')));
  for (char& c : scheme)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

std::string ExtensionUtils::PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The unsigned type matters: a negative char would give a negative index into kHex after the
  // shift. Byte 0xC3 becomes "%C3".
  for (unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool ExtensionUtils::IsValidURL(std::string_view url) {
  if (url.empty()) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
  for (unsigned char c : scheme)
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  std::string_view rest = url.substr(colon + 1);
  std::string lower(scheme);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool hierarchical =
      lower == "http" || lower == "https" || lower == "ftp" || lower == "ws" || lower == "wss";
  // Other schemes need only something after the colon, so "mailto:x" passes and "mailto:" does
  // not.
  if (!hierarchical) return !rest.empty();
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Drops user information: "user@host:80" leaves "host:80", from which the port is split off
  // below.
  std::string_view host =
      authority.substr(authority.find('@') == std::string_view::npos ? 0 : authority.find('@') + 1);
  if (host.empty()) return false;
  if (host.front() == '[') return host.find(']') != std::string_view::npos;  // IPv6 literal
  const size_t portColon = host.rfind(':');
  if (portColon != std::string_view::npos) {
    const std::string_view port = host.substr(portColon + 1);
    // An empty port passes, since the loop then has nothing to refuse.
    for (unsigned char c : port)
      if (!std::isdigit(c)) return false;
    host = host.substr(0, portColon);
  }
  if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
    return false;
  // Bytes from 0x80 up are accepted so that host names written in UTF-8 get through.
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '-' && c != '.' && c < 0x80) return false;
  return true;
}

void ExtensionUtils::CopyStringToClipboard(const std::string& str) {
  engine::Device::Current().SetClipboardText(str);
}

double ExtensionUtils::TruncateDecimal(double value, int places) {
  const double scale = std::pow(10.0, places);
  // Rounds toward zero on both sides: -1.29 with one place scales to -12.9, truncates to -12 and
  // gives -1.2.
  return std::trunc(value * scale) / scale;
}

}  // namespace ruvo
