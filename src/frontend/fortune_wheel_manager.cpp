/*
 * Drives the wheel as a chain of asynchronous steps: Init loads the sectors, price and wait, a
 * click sends a spin request, and onSpin turns the answer into a target angle that Update eases
 * towards until endSpin credits the prize. A click is accepted only when loaded_ and _isReady are
 * set and neither requesting_ nor watching_ is. Callbacks hold a handle to the component, so a
 * late answer does nothing once it is gone. The wait for the free spin is kept in game time, and
 * the buttons and countdown are derived from it on each update.
 */
#include "frontend/fortune_wheel_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "backend/player_profile.h"
#include "cards/game.h"
#include "common/sound_manager.h"
#include "ui/dialog_box.h"
#include "ui/ui_hooks.h"

namespace ruvo {

using ZelkUiFramework::LKeys;

namespace {

// Values of WheelAnswer::errorCode with their own handling: the first reloads the wheel, the
// second changes the alert's text, the third repeats a video spin after a pause. Other failures
// show the connection alert.
constexpr int kFreeSpinNotDue = 1224;
constexpr int kInsufficientFunds = 1059;
constexpr int kAdViewNotReady = 1221;

void SetActive(const engine::Handle<engine::GameObject>& o, bool active) {
  if (o) o->SetActive(active);
}

}  // namespace

double FortuneWheelManager::now() const {
  return GetEngine().Time().time;
}

// Safe to call again while a request is under way: it then refreshes _isReady and sends nothing.
void FortuneWheelManager::Init() {
  _isReady = !_isStarted;
  if (requesting_) return;
  requesting_ = true;
  auto self = HandleAs<FortuneWheelManager>();
  MenuBackend::Current().GetWheel([self](const MenuBackend::WheelAnswer& a) {
    if (self) self->onWheel(a);
  });
}

void FortuneWheelManager::onWheel(const MenuBackend::WheelAnswer& a) {
  requesting_ = false;
  // A failed load leaves loaded_ and the earlier values alone, so a wheel that loaded before stays
  // usable.
  if (!a.ok) {
    DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::CHECKCONNECTION),
                    Game::GetLocTxt(LKeys::OK), [](bool, bool) {});
    return;
  }
  values_ = a.sectorValues;
  turnCost_ = a.price;
  // Labels beyond the number of values are blanked.
  for (size_t i = 0; i < sectorLabels.size(); ++i)
    if (sectorLabels[i]) sectorLabels[i]->SetText(i < values_.size() ? std::to_string(values_[i]) : "");
  if (paidTurnText) paidTurnText->SetText(std::to_string(turnCost_));
  setFreeWait(a.msToFreeSpin, a.nextFreeSpinServerMs);
  loaded_ = true;
}

void FortuneWheelManager::setFreeWait(int64_t msToFreeSpin, int64_t nextFreeServerMs) {
  // Turns the relative wait into a game time, so the device's wall clock plays no part: 90000 ms
  // at game time 10 gives freeAt_ = 100.
  freeAt_ = now() + double(msToFreeSpin) / 1000.0;
  nextFreeServerMs_ = nextFreeServerMs;
}

bool FortuneWheelManager::freeSpinIsReady() const {
  return loaded_ && now() >= freeAt_;
}

void FortuneWheelManager::TurnWheelButtonClick() {
  if (auto* sm = SoundManager::instance()) sm->PlayOneShot(AudioClips::ButtonTap, 1.0f);
  if (!loaded_ || !_isReady || requesting_ || watching_) return;
  const bool free = freeSpinIsReady();
  // The video comes before the coin check, so a player without coins can still spin when one is
  // ready.
  if (!free && ZelkUiFramework::UIHooks::RewardVideoReady()) return ShowVideoThenSpin();
  // This check only spares a request; the server can still refuse with kInsufficientFunds, which
  // onSpin handles.
  if (!free && PlayerProfile::totalCoins() < turnCost_) {
    auto self = HandleAs<FortuneWheelManager>();
    DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::NOTENOUGHCOINS),
                    Game::GetLocTxt(LKeys::OK), [self](bool, bool) {
                      // A video that became ready meanwhile is a chance at the coins after all.
                      if (!self || !ZelkUiFramework::UIHooks::RewardVideoReady()) return;
                      DialogBox::Show(Game::GetLocTxt(LKeys::FREECOINS),
                                      Game::GetLocTxt(LKeys::CHANCETOEARNCOINS), Game::GetLocTxt(LKeys::GET),
                                      Game::GetLocTxt(LKeys::LATER), [self](bool get, bool) {
                                        if (get && self) self->ShowVideoThenSpin();
                                      });
                    });
    return;
  }
  _isReady = false;
  requesting_ = true;
  auto self = HandleAs<FortuneWheelManager>();
  MenuBackend::Current().SpinWheel(free, [self, free](const MenuBackend::WheelAnswer& a) {
    if (self) self->onSpin(free, a);
  });
}

void FortuneWheelManager::ShowVideoThenSpin() {
  if (!loaded_ || !_isReady || requesting_ || watching_) return;
  watching_ = true;
  auto self = HandleAs<FortuneWheelManager>();
  ZelkUiFramework::UIHooks::ShowWheelVideo([self](bool watched, const std::string& viewId) {
    if (!self) return;
    // Cleared before the result is examined, so an unfinished video does not leave the buttons
    // blocked.
    self->watching_ = false;
    // A video closed early (or never shown) spins nothing: the server would not take its view.
    if (!watched || viewId.empty()) return;
    self->SpinWithVideo(viewId, 1);
  });
}

// Attempts count from 1, so a view is sent at most kVideoSpinAttempts times. requesting_ stays set
// through the pauses between them, which keeps clicks from starting another spin.
void FortuneWheelManager::SpinWithVideo(const std::string& viewId, int attempt) {
  _isReady = false;
  requesting_ = true;
  auto self = HandleAs<FortuneWheelManager>();
  MenuBackend::Current().SpinWheelWithVideo(
      viewId, [self, viewId, attempt](const MenuBackend::WheelAnswer& a) {
        if (!self) return;
        // The device's clock ran ahead of the server's: the server counts the video a little longer.
        if (!a.ok && a.errorCode == kAdViewNotReady && attempt < kVideoSpinAttempts) {
          // At least one second and at most thirty: an answer of 0 waits 1, an answer of 90 waits
          // 30.
          const double wait = std::clamp(a.retryAfterSeconds, 1, 30);
          self->Invoke("VideoSpin", wait, [self, viewId, attempt] {
            if (self) self->SpinWithVideo(viewId, attempt + 1);
          });
          return;
        }
        // Counted as the free spin: no price, and the answer carries the restarted wait.
        self->onSpin(true, a);
      });
}

void FortuneWheelManager::onSpin(bool free, const MenuBackend::WheelAnswer& a) {
  requesting_ = false;
  // An empty values_ must stop here, since the angle below divides by its size.
  if (!a.ok || a.sector < 0 || values_.empty()) {
    _isReady = true;
    // requesting_ is already false at this point; otherwise Init would return without asking.
    if (a.errorCode == kFreeSpinNotDue) return Init();  // the server's wait is longer: show it
    const LKeys body = a.errorCode == kInsufficientFunds ? LKeys::NOTENOUGHCOINS : LKeys::CHECKCONNECTION;
    DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(body), Game::GetLocTxt(LKeys::OK),
                    [](bool, bool) {});
    return;
  }
  // The price the server took shows at once; the prize when the wheel stops on it.
  if (!free && a.pricePaid > 0) {
    PlayerProfile::AddCoinsPaidByBackend(-a.pricePaid);
    showDelta("-" + std::to_string(a.pricePaid));
  }
  // An answer without a next free time leaves the current wait unchanged.
  if (a.nextFreeSpinServerMs > 0) setFreeWait(a.msToFreeSpin, a.nextFreeSpinServerMs);
  lastSector_ = a.sector;
  pendingPrize_ = a.prizePaid;
  const int n = int(values_.size());
  _startAngle = std::fmod(angle_, 360.0f);
  // Uses the same integer step as the window's label layout, and the two must stay equal. With 8
  // sectors, sector 2 gives 45 × 3 + 1800 = 1935 degrees, which ends at 135; its label was placed
  // at 90 - 135 = -45, so it comes to 90, under the pointer.
  _finalAngle = float((360 / n) * (a.sector + 1)) + kExtraTurnsDegrees;
  _currentLerpRotationTime = 0;
  _isStarted = true;
  if (!IsActiveAndEnabled()) endSpin();  // closed while the answer was on its way
}

void FortuneWheelManager::OnDisable() {
  if (_isStarted) endSpin();
}

void FortuneWheelManager::Update() {
  ShowTurnButtons();
  UpdateFreeTurnTimer();
  if (!_isStarted) return;
  _currentLerpRotationTime += GetEngine().Time().deltaTime;
  // Capping the time keeps t at 1 or below, so a long frame cannot carry the wheel past its
  // target.
  if (_currentLerpRotationTime > kSpinSeconds) _currentLerpRotationTime = kSpinSeconds;
  const float t = _currentLerpRotationTime / kSpinSeconds;
  // Smootherstep: no jump at either end, so a spin lands exactly on its sector.
  const float eased = t * t * t * (t * (6 * t - 15) + 10);
  angle_ = _startAngle + (_finalAngle - _startAngle) * eased;
  if (Circle) Circle->GetTransform().SetLocalEulerAngles({0, 0, angle_});
  if (_currentLerpRotationTime >= kSpinSeconds) endSpin();
}

// Reached from Update, from OnDisable, or from onSpin when the window is already closed. It snaps
// to the final angle, so a spin cut short rests where a full one would, and clears pendingPrize_
// so that the prize is credited once.
void FortuneWheelManager::endSpin() {
  _isStarted = false;
  angle_ = std::fmod(_finalAngle, 360.0f);
  _startAngle = angle_;
  if (Circle) Circle->GetTransform().SetLocalEulerAngles({0, 0, angle_});
  if (pendingPrize_ > 0) {
    // Already on the server's balance: the header counts up to it without another request.
    PlayerProfile::AddCoinsPaidByBackend(pendingPrize_);
    showDelta("+" + std::to_string(pendingPrize_));
  }
  pendingPrize_ = 0;
  auto self = HandleAs<FortuneWheelManager>();
  // _isReady returns only after the cool-down, unless Init sets it sooner because the window was
  // reopened.
  Invoke("ResetSpin", kCoolDownSeconds, [self] {
    if (self) self->_isReady = true;
  });
}

void FortuneWheelManager::showDelta(const std::string& text) {
  if (!DeltaCoinsText) return;
  DeltaCoinsText->SetText(text);
  DeltaCoinsText->GetGameObject().SetActive(true);
  auto label = DeltaCoinsText;
  Invoke("HideDelta", kDeltaSeconds, [label] {
    if (label) label->GetGameObject().SetActive(false);
  });
}

void FortuneWheelManager::ShowTurnButtons() {
  const bool free = freeSpinIsReady();
  SetActive(FreeTurnButton, loaded_ && free);
  SetActive(PaidTurnButton, loaded_ && !free);
  // With the free spin due the paid button is hidden, so its caption and icons need no update.
  if (!loaded_ || free) return;
  const bool video = ZelkUiFramework::UIHooks::RewardVideoReady();
  paidShowsVideo_ = video;
  // Compared with what shows, so a new price or language changes the caption too.
  const std::string caption = video ? Game::GetLocTxt(LKeys::VIDEO) : std::to_string(turnCost_);
  if (paidTurnText && paidTurnText->GetText() != caption) paidTurnText->SetText(caption);
  SetActive(paidTurnVideoSprite, video);
  SetActive(paidTurnCoinSprite, !video);
}

void FortuneWheelManager::UpdateFreeTurnTimer() {
  if (!loaded_ || !NextFreeTurnTimerText) return;
  const double left = freeAt_ - now();
  if (left <= 0) {
    NextFreeTurnTimerText->SetText(Game::GetLocTxt(LKeys::READY));
    return;
  }
  // Rounds up, so the last fraction of a second reads 00:00:01 and not zero; 3661.2 seconds become
  // 3662, shown as 01:01:02.
  const long long s = static_cast<long long>(std::ceil(left));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  NextFreeTurnTimerText->SetText(text);
}

}  // namespace ruvo
