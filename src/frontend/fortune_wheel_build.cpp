// The free-reward wheel's window (DailyRewardWindow) and the menu's operation that opens it.
#include <cmath>

#include "common/sound_manager.h"
#include "frontend/fortune_wheel_manager.h"
#include "frontend/intro_build.h"
#include "frontend/menu_backend.h"
#include "platform/canvas/build.h"
#include "ui/ui_build.h"

namespace ruvo {

using canvas::AddImage;
using canvas::AddRect;
using engine::GameObject;
using engine::Vec2;
using ZelkUiFramework::LKeys;

void IntroScreenUIController::ShowFreeRewardWindow() {
  if (!profileGuardsPass()) return;
  if (auto* sm = SoundManager::instance()) sm->PlayOneShot(AudioClips::ButtonTap, 1.0f);
  ShowWindow(UIWindows::DailyRewardWindow);
  if (_freeRewardManager) _freeRewardManager->Init();
}

namespace intro_build {

void BuildFortuneWheelWindow(GameObject& safeArea, IntroScreenUIController& c, size_t sectors) {
  auto self = c.HandleAs<IntroScreenUIController>();
  auto* window = Window(safeArea, "DailyRewardWindow", UIWindows::DailyRewardWindow, {1000, 700},
                        LKeys::FREECOINS, c, [self] {
                          if (self) self->HideWindow(UIWindows::DailyRewardWindow);
                        });
  auto* wheel = window->AddComponent<FortuneWheelManager>();

  // The wheel: a disc whose sector values sit on a ring, turned under a fixed pointer at the top. The
  // sector that a turn of (360 / n) × (i + 1) degrees brings under the pointer is sector i.
  constexpr float kDisc = 460, kRing = 160;
  auto* circle = AddRect(*window, "Circle", {0.5f, 0.5f}, {-200, -40}, {kDisc, kDisc});
  AddImage(*circle, {0.16f, 0.42f, 0.52f, 1}, kDisc / 2)->raycastTarget = false;
  auto* hub = AddRect(*circle, "Hub", {0.5f, 0.5f}, {0, 0}, {90, 90});
  AddImage(*hub, {0.96f, 0.78f, 0.3f, 1}, 45)->raycastTarget = false;
  const int n = int(sectors);
  for (int i = 0; i < n; ++i) {
    const float degrees = 90.0f - float((360 / n) * (i + 1));
    const float radians = degrees * 3.14159265f / 180.0f;
    auto* label = AddRect(*circle, "Sector" + std::to_string(i), {0.5f, 0.5f},
                          {kRing * std::cos(radians), kRing * std::sin(radians)}, {104, 52});
    wheel->sectorLabels.push_back(ZelkUiFramework::AddLabel(*label, "Body", "")->label);
  }
  wheel->Circle = circle->GetHandle();
  auto* pointer = AddRect(*window, "Pointer", {0.5f, 0.5f}, {-200, -40 + kDisc / 2 + 10}, {36, 36});
  AddImage(*pointer, {0.96f, 0.78f, 0.3f, 1}, 8)->raycastTarget = false;

  // The countdown, the spin buttons and the coin change on the right.
  auto* timer = AddRect(*window, "NextTurnTimer", {0.5f, 0.5f}, {260, 150}, {400, 140});
  KeyLabel(*timer, "Caption", "Caption", LKeys::NEXTFREETURN, {0.5f, 1}, {0, 0}, {400, 56});
  auto* time = AddRect(*timer, "Time", {0.5f, 0}, {0, 0}, {400, 76});
  wheel->NextFreeTurnTimerText = ZelkUiFramework::AddLabel(*time, "DialogTitle", "")->label;
  wheel->NextTurnTimerWrapper = timer->GetHandle();

  auto spin = [handle = wheel->HandleAs<FortuneWheelManager>()] {
    if (handle) handle->TurnWheelButtonClick();
  };
  auto* free =
      Button(*window, "FreeTurnButton", LKeys::GET, "Primary", {0.5f, 0.5f}, {260, -20}, {360, 96}, spin);
  wheel->FreeTurnButton = free->GetGameObject().GetHandle();
  auto* paid =
      TextButton(*window, "PaidTurnButton", "0", "Secondary", {0.5f, 0.5f}, {260, -20}, {360, 96}, spin);
  // The price with the coin, or VIDEO with the video icon while a reward video can stand for the free spin.
  auto* coin = Picture(paid->GetGameObject(), "Coin", "icon_coins", {0, 0.5f}, {30, 0}, {60, 60});
  auto* video = Picture(paid->GetGameObject(), "Video", "icon_video", {0, 0.5f}, {30, 0}, {60, 60});
  wheel->paidTurnCoinSprite = coin->GetHandle();
  wheel->paidTurnVideoSprite = video->GetHandle();
  video->SetActive(false);
  if (auto* caption = paid->GetGameObject().GetComponentInChildren<canvas::Text>(true))
    wheel->paidTurnText = caption->HandleAs<canvas::Text>();
  wheel->PaidTurnButton = paid->GetGameObject().GetHandle();
  free->GetGameObject().SetActive(false);
  paid->GetGameObject().SetActive(false);

  auto* delta = AddRect(*window, "DeltaCoins", {0.5f, 0.5f}, {260, -150}, {360, 70});
  wheel->DeltaCoinsText = ZelkUiFramework::AddLabel(*delta, "DialogTitle", "")->label;
  delta->SetActive(false);

  c._freeRewardManager = wheel->HandleAs<FortuneWheelManager>();
}

}  // namespace intro_build
}  // namespace ruvo
