/*
 * Switches screens synchronously: the old screen's object goes off, the new one's on, and
 * onComplete runs last, when CurrentScreen already gives the new screen.
 */
#include "table/table_hud.h"

namespace ruvo {

void HeadlessTableHud::ShowScreen(int screen, std::function<void()> onComplete, bool /*forceClose*/) {
  if (auto it = screenObjects.find(current_); it != screenObjects.end() && it->second)
    it->second->SetActive(false);
  current_ = screen;
  ++screenShows;
  if (auto it = screenObjects.find(screen); it != screenObjects.end() && it->second)
    it->second->SetActive(true);
  if (onComplete) onComplete();
}

}  // namespace ruvo
