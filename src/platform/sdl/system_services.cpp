#include "platform/sdl/system_services.h"

#include <cctype>

namespace ruvo::platform {
namespace {
NullSystemServices nullServices;
// Not owned: an installed object must outlive its use here, and SetServices(nullptr) brings
// nullServices back.
SystemServices* current = nullptr;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

bool IsOpenableUrl(std::string_view url) {
  if (url.empty() || url.size() > 4096) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  if (StartsWithNoCase(url, "mailto:")) return url.size() > 7;
  size_t hostStart = 0;
  if (StartsWithNoCase(url, "https://")) hostStart = 8;
  else if (StartsWithNoCase(url, "http://")) hostStart = 7;
  else return false;
  // A host must follow the scheme.
  const size_t hostEnd = url.find_first_of("/?#", hostStart);
  return (hostEnd == std::string_view::npos ? url.size() : hostEnd) > hostStart;
}

bool NullSystemServices::OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) return false;
  // Accepted addresses are kept in call order, repeats included, and nothing is launched.
  opened.push_back(url);
  return true;
}

SystemServices& Services() { return current ? *current : nullServices; }
void SetServices(SystemServices* services) { current = services; }

}  // namespace ruvo::platform
