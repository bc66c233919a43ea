/*
 * Carries out the system services on a desktop: the clipboard goes through SDL, and an address
 * that passes platform::IsOpenableUrl becomes the argument of a spawned handler.
 */
#include "platform/sdl/sdl_system_services.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/engine/log.h"

extern char** environ;

namespace ruvo::sdl {

bool SdlSystemServices::SetClipboardText(const std::string& text) {
  // SDL reports success as 0, which the comparison turns into true.
  return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string SdlSystemServices::GetClipboardText() {
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  SDL_free(t);
  return out;
}

bool SdlSystemServices::OpenUrl(const std::string& url) {
  if (!platform::IsOpenableUrl(url)) {
    engine::log::Warn("Refused to open an address that is not http(s) or mailto");
    return false;
  }
#ifdef __APPLE__
  const char* handler = "open";
#else
  const char* handler = "xdg-open";
#endif
  std::string arg0 = handler, arg1 = url;
  // The array must end in null, and the two strings own the characters it points to until the
  // spawn returns.
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, handler, nullptr, nullptr, argv, environ) != 0) {
    engine::log::Warn("Cannot start {} to open the address", handler);
    return false;
  }
  // Reap the handler when it ends, without holding up the frame loop.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  // True means the handler was started; its exit status is collected but not reported.
  return true;
}

}  // namespace ruvo::sdl
