/*
 * Fills a turn image from accumulated frame time and raises one timeout event when it is full.
 * Time spent paused only goes onto the counter, so the next Update is what notices that the turn
 * ran out. waitTime is static, so getRemainingTime follows whichever timer wrote it last.
 */
#include "cards/timer.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace ruvo {

void Timer::startTimer() {
  stopTimer();
  timerImage.fillAmount = 0;
  timerImage.visible = true;
  coolingDown = true;
  onlineTimer = 0;
  waitTime = 0;
}

void Timer::stopTimer() {
  coolingDown = false;
  timerImage.visible = false;
  timerImage.fillAmount = 0;
  onlineTimer = 0;
  waitTime = 0;
}

void Timer::Update() {
  if (!coolingDown) return;
  onlineTimer += GetEngine().Time().deltaTime;
  waitTime = onlineTimer;
  const float fill = timeOut > 0 ? onlineTimer / timeOut : 1.0f;
  timerImage.fillAmount = std::min(1.0f, fill);
  if (timerImage.fillAmount >= 1.0f) {
    // Cleared before the event goes out, so a handler that calls startTimer on this timer keeps
    // its restart.
    coolingDown = false;
    onTimeOut.Raise(mId);
  }
}

void Timer::OnApplicationPause(bool paused) {
  if (isFakePlayer) return;
  const auto now = GetEngine().Wall().Now();
  if (paused) {
    timeBeforePause = now;
    return;
  }
  timeAfterPause = now;
  if (timeBeforePause.time_since_epoch().count() == 0) return;
  const float away = std::chrono::duration<float>(timeAfterPause - timeBeforePause).count();
  if (away > 0) onlineTimer += away;
}

}  // namespace ruvo
