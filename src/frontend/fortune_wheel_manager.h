// The free-reward wheel of the main menu's DailyRewardWindow. The server runs the wheel (its sectors, the
// wait between free spins, the draw and the payment); this component shows what the server answers, turns
// the wheel to the sector it drew and lets the header count the coins it paid.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/menu_backend.h"
#include "platform/canvas/text.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/object.h"

namespace ruvo {

class FortuneWheelManager : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Circle;  // turns about the view axis
  engine::Handle<engine::GameObject> FreeTurnButton, PaidTurnButton, NextTurnTimerWrapper;
  engine::Handle<canvas::Text> NextFreeTurnTimerText, paidTurnText, DeltaCoinsText;
  // The paid button's icons: the video while a reward video is ready, else the coin.
  engine::Handle<engine::GameObject> paidTurnVideoSprite, paidTurnCoinSprite;
  std::vector<engine::Handle<canvas::Text>> sectorLabels;  // in wheel order

  static constexpr float kSpinSeconds = 4, kCoolDownSeconds = 2, kDeltaSeconds = 1.5f;
  static constexpr float kExtraTurnsDegrees = 5 * 360;
  // How often a video spin the server found early is asked again (the device's clock ran ahead).
  static constexpr int kVideoSpinAttempts = 5;

  // When the window opens: asks the server for the wheel; the buttons wait for its answer.
  void Init();
  // Both spin buttons: the free spin when it is due, else a reward video that stands for it when one is
  // ready, else a paid one the coins cover, else the alert.
  void TurnWheelButtonClick();
  // Whether the paid button offers the video (its caption VIDEO, the video icon) rather than the price.
  bool paidShowsVideo() const { return paidShowsVideo_; }

  bool loaded() const { return loaded_; }
  bool isTurning() const { return _isStarted; }
  bool freeSpinIsReady() const;
  int TurnCost() const { return turnCost_; }
  // The server's time of the next free spin, from its last answer (0 before one).
  int64_t nextFreeSpinServerMs() const { return nextFreeServerMs_; }
  float angle() const { return angle_; }
  // The sector of the last spin, -1 before one.
  int lastSector() const { return lastSector_; }

  void Update() override;
  // A window closed during a spin: the wheel stops on its sector at once, so the prize shows now.
  void OnDisable() override;

 private:
  void onWheel(const MenuBackend::WheelAnswer& answer);
  void onSpin(bool free, const MenuBackend::WheelAnswer& answer);
  // Shows the wheel's reward video; a whole one spins with its view, any other spins nothing.
  void ShowVideoThenSpin();
  void SpinWithVideo(const std::string& viewId, int attempt);
  void startSpinRequest();
  void setFreeWait(int64_t msToFreeSpin, int64_t nextFreeServerMs);
  void endSpin();
  void showDelta(const std::string& text);
  void ShowTurnButtons();
  void UpdateFreeTurnTimer();
  double now() const;

  bool loaded_ = false, requesting_ = false;
  bool _isStarted = false, _isReady = true;
  bool paidShowsVideo_ = false;
  bool watching_ = false;  // a reward video for the wheel is showing
  std::vector<int> values_;
  int turnCost_ = 0;
  double freeAt_ = 0;  // game time at which the free spin is due
  int64_t nextFreeServerMs_ = 0;
  float _startAngle = 0, _finalAngle = 0, angle_ = 0;
  float _currentLerpRotationTime = 0;
  int lastSector_ = -1, pendingPrize_ = 0;
};

}  // namespace ruvo
