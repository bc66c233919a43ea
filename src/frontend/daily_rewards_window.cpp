// The daily rewards window of the main menu and the menu's button that opens it: a row of the cycle's days,
// the countdown, the claim button and the panel that shows what a claim paid.
#include <memory>

#include "backend/backend_manager.h"
#include "cards/game.h"
#include "frontend/daily_rewards_interface.h"
#include "frontend/intro_build.h"
#include "frontend/mac_title_build.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/layout.h"
#include "platform/wire/daily_rewards.h"
#include "ui/dialog_box.h"
#include "ui/ui_build.h"
#include "ui/ui_framework.h"

namespace ruvo::intro_build {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;

namespace {

// Fills every entry with the normal colour, then gives index 2 its own skin2 colour. The assign
// has to come first, because it creates the entries that the next line indexes.
std::shared_ptr<ZelkUiFramework::UIColorStyle> Colors(engine::Color normal, engine::Color skin2) {
  auto style = std::make_shared<ZelkUiFramework::UIColorStyle>();
  style->styles.assign(11, ZelkUiFramework::ColorStyle{normal});
  style->styles[2].color = skin2;
  return style;
}

// Builds one day's item under the row and stores handles to its parts in the item's DailyRewardUI.
// Both captions start empty, the ring starts hidden, and the component's day, reward and state
// keep their defaults here, so the item says nothing about its day until the component is filled.
DailyRewardUI* DayItem(GameObject& row, int day) {
  auto* item = AddRect(row, "Day" + std::to_string(day), {0, 0.5f}, {0, 0}, {124, 200});
  auto* ring = AddStretched(*item, "Highlight", -6);
  auto* ringImage = AddImage(*ring, {1.0f, 0.82f, 0.25f, 1}, 22);
  ringImage->outline = 5;
  // Neither the ring nor the background takes raycasts, so they do not catch taps.
  ringImage->raycastTarget = false;
  auto* background = AddImage(*item, {0.3f, 0.33f, 0.4f, 1}, 18);
  background->raycastTarget = false;
  auto* dayLabel = AddRect(*item, "DayLabel", {0.5f, 1}, {0, -16}, {120, 50});
  auto* dayText = ZelkUiFramework::AddLabel(*dayLabel, "Caption", "");
  auto* rewardLabel = AddRect(*item, "RewardLabel", {0.5f, 0}, {0, 20}, {120, 100});
  auto* rewardText = ZelkUiFramework::AddLabel(*rewardLabel, "Body", "");
  auto* ui = item->AddComponent<DailyRewardUI>();
  ui->textDay = dayText->label;
  ui->textReward = rewardText->label;
  ui->imageRewardBackground = background->HandleAs<canvas::Image>();
  ui->curDayHighlight = ring->GetHandle();
  ui->colorClaim = Colors({0.25f, 0.7f, 0.45f, 1}, {0.3f, 0.62f, 1.0f, 1});
  ui->colorUnclaimed = Colors({0.3f, 0.33f, 0.4f, 1}, {0.18f, 0.22f, 0.32f, 1});
  ring->SetActive(false);
  return ui;
}

}  // namespace

// Builds the window under safeArea, hands its parts to the DailyRewardsInterface as handles, then
// adds the opening button to mainMenu. The callbacks capture a handle to the controller and test
// it, so they do nothing once the controller is gone.
void BuildDailyRewardsWindow(GameObject& safeArea, IntroScreenUIController& c, GameObject& mainMenu) {
  auto self = c.HandleAs<IntroScreenUIController>();
  auto* window = Window(safeArea, "DailyRewardsWindow", UIWindows::DailyRewardsWindow, {1000, 700},
                        LKeys::DAILYREWARDS, c, [self] {
                          if (!self) return;
                          // Unsubscribes before the window is hidden. _dailyRewards is looked up
                          // when the window closes, not when this callback is made, which is why
                          // it can be assigned near the end of the build.
                          if (auto* ui = self->_dailyRewards.Get()) ui->UnsubscribeAll();
                          self->HideWindow(UIWindows::DailyRewardsWindow);
                        });
  auto* cycle = window->AddComponent<ZelkUiFramework::DailyRewardCycle>();
  auto* ui = window->AddComponent<DailyRewardsInterface>();
  // The window is built hidden, so its components wake only when it first opens: the cycle is set here.
  ui->dailyRewards = cycle->HandleAs<ZelkUiFramework::DailyRewardCycle>();
  auto* row = AddRect(*window, "Days", {0.5f, 1}, {0, -130}, {960, 210});
  auto* layout = row->AddComponent<canvas::HorizontalLayoutGroup>();
  layout->spacing = 12;
  // The layout places the items but leaves them the 124 by 200 that DayItem sets. Seven items with
  // six gaps of 12 take 868 + 72 = 940 of the row's 960; an eighth would need 1076.
  layout->childControlWidth = false;
  layout->childControlHeight = false;
  layout->childAlignment = {0.5f, 0.5f};
  // Days count from 1 while the vector counts from 0, so day 1 sits at dailyRewardsUI[0].
  for (int day = 1; day <= int(wire::DailyRewardCycle().size()); ++day)
    ui->dailyRewardsUI.push_back(DayItem(*row, day)->HandleAs<DailyRewardUI>());
  auto* due = AddRect(*window, "TimeDue", {0.5f, 1}, {0, -370}, {900, 60});
  ui->textTimeDue = ZelkUiFramework::AddLabel(*due, "Body", "")->label;
  // Both buttons are built without a callback and are reached through the handles kept in ui.
  // Their centres lie 440 apart and each is 400 wide, which leaves a gap of 40.
  ui->buttonClaim =
      Button(*window, "ClaimButton", LKeys::CLAIM, "Primary", {0.5f, 0}, {-220, 50}, {400, 96}, nullptr)
          ->HandleAs<ZelkUiFramework::UIButton>();
  ui->doubleRewardButton = Button(*window, "DoubleRewardButton", LKeys::DOUBLEREWARD, "Secondary", {0.5f, 0},
                                  {220, 50}, {400, 96}, nullptr)
                               ->HandleAs<ZelkUiFramework::UIButton>();
  // The panel over the window that shows what a claim paid.
  auto* panel = AddStretched(*window, "RewardPanel", 0);
  title_build::PanelBackground(*panel);
  auto* got = AddRect(*panel, "RewardText", {0.5f, 0.5f}, {0, 60}, {860, 120});
  ui->textReward = ZelkUiFramework::AddLabel(*got, "DialogTitle", "")->label;
  ui->panelReward = panel->GetHandle();
  ui->buttonCloseReward =
      Button(*panel, "CloseRewardButton", LKeys::OK, "Primary", {0.5f, 0}, {0, 50}, {400, 96}, nullptr)
          ->HandleAs<ZelkUiFramework::UIButton>();
  panel->SetActive(false);
  // Opening from the component goes through the controller's "when free" path, whereas the menu
  // button below calls ShowDailyRewardsWindow directly.
  ui->showWindow = [self] {
    if (self) self->OpenDailyRewardsWindowWhenFree();
  };
  ui->closeWindow = [self] {
    if (self) self->HideWindow(UIWindows::DailyRewardsWindow);
  };
  c._dailyRewards = ui->HandleAs<DailyRewardsInterface>();

  // The menu's button, at the top left under the header.
  Button(mainMenu, "DailyRewardsButton", LKeys::DAILYREWARDS, "Secondary", {0, 1}, {190, -280}, {300, 84},
         [self] {
           // A tap is dropped while Game::tweeningUI is set, so the window does not open in the
           // middle of a UI transition.
           if (self && !Game::tweeningUI) self->ShowDailyRewardsWindow();
         });
}

}  // namespace ruvo::intro_build
