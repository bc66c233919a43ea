// A seat's turn timer (online tables only): fills a radial image over `timeOut` seconds and reports the
// seat once when it is full. Time spent in the background is added when the application returns.
#pragma once

#include <chrono>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace ruvo {

class Timer : public engine::Component {
 public:
  static inline engine::Event<int> onTimeOut;
  static inline float timeOut = 20;
  static inline float waitTime = 0;

  // The radial fill image's state (the canvas layer draws it).
  struct RadialImage {
    float fillAmount = 0;
    bool visible = false;
  } timerImage;
  bool coolingDown = false;
  float onlineTimer = 0;
  std::chrono::system_clock::time_point timeBeforePause{}, timeAfterPause{};
  int mId = 0;
  bool isFakePlayer = false;

  void startTimer();
  void stopTimer();
  static float getRemainingTime() { return timeOut - waitTime; }
  bool isTimeout() const { return !coolingDown; }

  void Update() override;
  void OnApplicationPause(bool paused) override;
};

}  // namespace ruvo
