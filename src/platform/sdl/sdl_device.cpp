/*
 * Connects the engine's device to the SDL clipboard and to the desktop's address handler. An
 * address must pass IsOpenableUrl before OpenUrl spawns the handler, and a detached thread then
 * waits for that process. Setting the clipboard and opening an address also call the
 * engine::Device versions, while reading the clipboard asks SDL alone.
 */
#include "platform/sdl/sdl_device.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "platform/engine/log.h"

extern char** environ;

namespace ruvo::sdl {
namespace {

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
  if (StartsWithNoCase(url, "https://"))
    hostStart = 8;
  else if (StartsWithNoCase(url, "http://"))
    hostStart = 7;
  else
    return false;
  const size_t hostEnd = url.find_first_of("/?#", hostStart);
  return (hostEnd == std::string_view::npos ? url.size() : hostEnd) > hostStart;
}

void SdlDevice::SetClipboardText(const std::string& text) {
  engine::Device::SetClipboardText(text);
  SDL_SetClipboardText(text.c_str());
}

std::string SdlDevice::ClipboardText() const {
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  // SDL returns a copy that the caller must free, so this comes after the text is in `out`.
  SDL_free(t);
  return out;
}

bool SdlDevice::OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    engine::log::Warn("Refused to open an address that is not http(s) or mailto");
    return false;
  }
#ifdef __APPLE__
  const char* handler = "open";
#else
  const char* handler = "xdg-open";
#endif
  std::string arg0 = handler, arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, handler, nullptr, nullptr, argv, environ) != 0) {
    engine::log::Warn("Cannot start {} to open the address", handler);
    return false;
  }
  // Called only once the handler has started, so a refused address or a failed start never reaches
  // the base class.
  engine::Device::OpenUrl(url);
  // Reap the handler when it ends, without holding up the frame loop.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace ruvo::sdl
