// The achievements window of the main menu: one row per authored achievement with its title, what it
// asks for, the coins it pays, the progress bar and the steps done (or the completed tick). The rows come
// from the backend manager's achievements handler; each time the window opens it shows the handler's
// records at once and asks the backend for its progress, which fills the rows again when it answers.
#pragma once

#include <string>
#include <vector>

#include "backend/achievements_handler.h"
#include "frontend/recycling_list.h"
#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace ruvo {

class IntroScreenUIController;
class UISlider;

struct AchievementItem {
  int reward = 0;
  std::string icon;
  ZelkUiFramework::AchievementData achievementData;
  std::string achievementTitle;
};

// The localised line that says what an achievement asks for ("Games to win: 5"); empty for an unknown id.
std::string AchievementDescription(const std::string& achievementID);

// One row view of the list.
class UIAchievementItem : public engine::Component {
 public:
  engine::Handle<canvas::Text> nameLabel, descriptionLabel, rewardLabel, completedSteps;
  engine::Handle<canvas::Image> icon;
  engine::Handle<engine::GameObject> completedTick, achivementIcon;
  engine::Handle<UISlider> slider;
  int row = -1;
  void UpdateContent(const AchievementItem& item);
};

class UIAchievementsPanel : public engine::Component {
 public:
  engine::Handle<RecyclingList> _achivementsPanelScrollView;
  std::vector<AchievementItem> _achievementItems;
  engine::Handle<IntroScreenUIController> controller;

  void UpdateContent(engine::GameObject& view, int index);
  void OnEnable() override;
  void OnDisable() override;
  // The rows' texts are made here, not by localised labels: a language changed while the window is up
  // fills the rows again.
  void Update() override;

 private:
  // The items from the handler's assets and records, paired by identifier.
  bool BuildItems();
  void CloseWindow();
  unsigned serial_ = 0;  // a backend answer after the window closed is dropped
  int language_ = -1;
};

}  // namespace ruvo
