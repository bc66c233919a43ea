// The achievements window of the main menu and the menu's button that opens it.
#include "backend/backend_manager.h"
#include "cards/game.h"
#include "frontend/intro_build.h"
#include "frontend/ui_achievements_panel.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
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

constexpr float kRowHeight = 132;

canvas::Text* RowText(GameObject& row, const std::string& name, const std::string& style, Vec2 anchor,
                      Vec2 position, Vec2 size, canvas::HAlign align) {
  auto* o = AddRect(row, name, anchor, position, size);
  auto* label = ZelkUiFramework::AddLabel(*o, style, "")->label.Get();
  label->align = align;
  label->wrap = false;
  label->autoSize = true;
  return label;
}

GameObject* MakeRow(GameObject& content, int i) {
  auto* row = AddRect(content, "Row" + std::to_string(i), {0.5f, 1}, {0, 0}, {0, kRowHeight - 4});
  auto* bg = AddStretched(*row, "Background", 5);
  AddImage(*bg, {0.1f, 0.13f, 0.18f, 0.85f}, 16)->raycastTarget = false;
  auto* ui = row->AddComponent<UIAchievementItem>();
  // The achievement's picture, with the tick over it once it is complete.
  auto* frame = AddRect(*row, "Icon", {0, 0.5f}, {20, 0}, {96, 96});
  auto* iconImage = AddImage(*frame, {1, 1, 1, 1});
  iconImage->preserveAspect = true;
  iconImage->raycastTarget = false;
  ui->icon = iconImage->HandleAs<canvas::Image>();
  auto* pending = AddStretched(*frame, "Pending", 0);
  AddImage(*pending, {0, 0, 0, 0.35f}, 48)->raycastTarget = false;
  ui->achivementIcon = pending->GetHandle();
  // Once complete a green disc with the tick covers the trophy: a white tick on the white trophy is lost.
  auto* tick = AddStretched(*frame, "CompletedTick", 0);
  AddImage(*tick, {0.22f, 0.66f, 0.4f, 1}, 48)->raycastTarget = false;
  Picture(*tick, "Check", "icon_check", {0.5f, 0.5f}, {0, 0}, {60, 60});
  ui->completedTick = tick->GetHandle();
  ui->nameLabel = RowText(*row, "Name", "Body", {0, 1}, {136, -12}, {470, 48}, canvas::HAlign::Left)
                      ->HandleAs<canvas::Text>();
  ui->descriptionLabel =
      RowText(*row, "Description", "Caption", {0, 1}, {136, -60}, {470, 36}, canvas::HAlign::Left)
          ->HandleAs<canvas::Text>();
  // The progress bar and the steps, or COMPLETED.
  auto* bar = AddRect(*row, "Progress", {0, 0}, {136, 14}, {300, 22});
  AddImage(*bar, {0.05f, 0.06f, 0.09f, 1}, 11)->raycastTarget = false;
  auto* fill = AddStretched(*bar, "Fill", 0);
  AddImage(*fill, {0.3f, 0.78f, 0.55f, 1}, 11)->raycastTarget = false;
  auto* slider = bar->AddComponent<UISlider>();
  slider->fill = fill->GetHandle();
  slider->setValue(0);
  ui->slider = slider->HandleAs<UISlider>();
  ui->completedSteps = RowText(*row, "Steps", "Caption", {0, 0}, {452, 6}, {180, 38}, canvas::HAlign::Left)
                           ->HandleAs<canvas::Text>();
  // The reward at the right: the coins icon and the amount.
  auto* reward = AddRect(*row, "Reward", {1, 0.5f}, {-20, 0}, {220, 80});
  AddImage(*reward, {0.05f, 0.06f, 0.09f, 1}, 40)->raycastTarget = false;
  Picture(*reward, "Coins", "icon_coins", {0, 0.5f}, {10, 0}, {58, 58});
  ui->rewardLabel =
      RowText(*reward, "Amount", "DialogTitle", {0, 0.5f}, {76, 0}, {134, 64}, canvas::HAlign::Left)
          ->HandleAs<canvas::Text>();
  return row;
}

}  // namespace

void BuildAchievementsWindow(GameObject& safeArea, IntroScreenUIController& c, GameObject& mainMenu) {
  auto self = c.HandleAs<IntroScreenUIController>();
  auto* window = Window(safeArea, "AchievementsWindow", UIWindows::AchievementsWindow, {1000, 760},
                        LKeys::ACHIEVEMENTS, c, [self] {
                          if (self) self->HideWindow(UIWindows::AchievementsWindow);
                        });
  auto* panel = window->AddComponent<UIAchievementsPanel>();
  auto ref = panel->HandleAs<UIAchievementsPanel>();
  panel->controller = self;
  auto* list = List(*window, "AchievementsList", 130, 36, kRowHeight);
  list->makeRow = [](GameObject& parent, int i) { return MakeRow(parent, i); };
  list->fillRow = [ref](GameObject& row, int index) {
    if (ref) ref->UpdateContent(row, index);
  };
  panel->_achivementsPanelScrollView = list->HandleAs<RecyclingList>();

  // The menu's button, under the daily rewards one. The list is the backend's progress, so it needs a
  // login of this run like the social windows.
  Button(mainMenu, "AchievementsButton", LKeys::ACHIEVEMENTS, "Secondary", {0, 1}, {190, -385}, {320, 96},
         [self] {
           if (!self || Game::tweeningUI) return;
           if (!self->CheckIfConnectedToInternet()) return;
           if (!BackendManager::instance() || !BackendManager::instance()->loggedInToCurrentSession)
             return DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::NOTLOGGEDINMESSAGE),
                                    Game::GetLocTxt(LKeys::OK), [](bool, bool) {});
           self->ShowWindow(UIWindows::AchievementsWindow);
         });
}

}  // namespace ruvo::intro_build
