/*
 * Turns the handler's authored assets and progress records into row items and copies them into the
 * row views. OnEnable builds the items, starts the list with their count and then asks the
 * backend; a good answer builds them again and refreshes the visible rows. UpdateContent reads the
 * items by index, so they must be built before the list is started. The serial number ties an
 * answer to the opening that asked for it.
 */
#include "frontend/ui_achievements_panel.h"

#include <cctype>

#include "backend/backend_manager.h"
#include "cards/game.h"
#include "frontend/intro_screen_ui_controller.h"
#include "ui/dialog_box.h"
#include "ui/sprite_library.h"
#include "ui/ui_localization.h"

namespace ruvo {

using ZelkUiFramework::LKeys;

std::string AchievementDescription(const std::string& id) {
  // The identifiers name what they count and how much ("win20games"): the number is taken from them so the
  // line matches the authored list.
  std::string number;
  // Every digit in the id is joined into one number, so an id should hold a single group of
  // digits: "win20games" gives "20".
  for (char ch : id)
    if (std::isdigit(static_cast<unsigned char>(ch))) number += ch;
  LKeys key;
  // rfind with position 0 tests only the start of the id, so "play" inside a longer id does not
  // match. An id with no known prefix leaves before any text is looked up.
  if (id.rfind("add", 0) == 0)
    key = LKeys::ACHDESCFRIENDS;
  else if (id.rfind("completelevel", 0) == 0)
    key = LKeys::ACHDESCLEVEL;
  else if (id.rfind("play", 0) == 0)
    key = LKeys::ACHDESCPLAY;
  else if (id.rfind("score", 0) == 0)
    key = LKeys::ACHDESCXP;
  else if (id.rfind("win", 0) == 0)
    key = LKeys::ACHDESCWIN;
  else
    return "";
  std::string text = Game::GetLocTxt(key);
  // Only the first '#' is replaced, and a text without one is shown unchanged. With a text of
  // "Games to win: #", the id "win5games" gives "Games to win: 5".
  if (auto at = text.find('#'); at != std::string::npos) text.replace(at, 1, number);
  return text;
}

void UIAchievementItem::UpdateContent(const AchievementItem& item) {
  const auto& data = item.achievementData;
  if (auto* l = nameLabel.Get()) l->SetText(item.achievementTitle);
  if (auto* l = descriptionLabel.Get()) l->SetText(AchievementDescription(data.achievementID()));
  if (auto* l = rewardLabel.Get()) l->SetText(std::to_string(item.reward));
  auto& sprites = ZelkUiFramework::SpriteLibrary::Current();
  if (auto* i = icon.Get()) {
    // An icon the skin's sets do not draw falls back to the trophy, so no row shows an empty square.
    auto sprite = sprites.Get(item.icon, 96, 96);
    i->sprite = sprite ? sprite : sprites.Get("icon_trophy", 96, 96);
  }
  if (auto* o = completedTick.Get()) o->SetActive(data.completed());
  if (auto* o = achivementIcon.Get()) o->SetActive(!data.completed());
  // The test for zero steps keeps the division defined, and the casts keep the fraction: 3 of 20
  // steps gives 0.15, where integer division would give 0.
  if (auto* s = slider.Get())
    s->setValue(data.stepsToComplete() > 0 ? float(data.completedSteps()) / float(data.stepsToComplete())
                                           : 0);
  if (auto* l = completedSteps.Get())
    l->SetText(data.completed()
                   ? Game::GetLocTxt(LKeys::COMPLETED)
                   : std::to_string(data.completedSteps()) + "/" + std::to_string(data.stepsToComplete()));
}

// False means there is nothing to show, either because there is no handler or because it has no
// assets. The old items are cleared first in both cases.
bool UIAchievementsPanel::BuildItems() {
  _achievementItems.clear();
  auto* backend = BackendManager::instance();
  const auto* handler = backend ? backend->achievements() : nullptr;
  if (!handler) return false;
  for (const auto& asset : handler->achievementAssets()) {
    // An asset without a record still gets its row, with zero completed steps out of the asset's
    // own total.
    const auto* record = handler->Find(asset.achievementID());
    _achievementItems.push_back(
        {asset.completionReward(), asset.icon(),
         record ? *record
                : ZelkUiFramework::AchievementData(asset.achievementID(), 0, asset.stepsToComplete()),
         asset.achievementTitle()});
  }
  return !_achievementItems.empty();
}

void UIAchievementsPanel::OnEnable() {
  auto* list = _achivementsPanelScrollView.Get();
  if (!BuildItems()) {
    if (list) list->GetGameObject().SetActive(false);
    // The dialog's callback holds a handle rather than this, because the panel may be gone when OK
    // is pressed.
    auto self = HandleAs<UIAchievementsPanel>();
    DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(LKeys::GETFRIENDLISTFAILED),
                    Game::GetLocTxt(LKeys::OK), [self](bool, bool) {
                      if (self) self->CloseWindow();
                    });
    return;
  }
  if (list) {
    list->GetGameObject().SetActive(true);
    list->StartScrollView(int(_achievementItems.size()));
  }
  // The backend keeps the progress that counts: its answer replaces the device's copy in the rows.
  auto* backend = BackendManager::instance();
  if (auto* handler = backend ? backend->achievements() : nullptr) {
    // Raising the number for each request makes the answer to an earlier opening stale, even if
    // the window has been opened again since.
    const unsigned serial = ++serial_;
    handler->FetchBackendProgress([self = HandleAs<UIAchievementsPanel>(), serial](bool ok) {
      // BuildItems comes last because it clears and refills the items; a failed or stale answer
      // must leave the shown rows alone.
      if (!ok || !self || serial != self->serial_ || !self->BuildItems()) return;
      if (auto* l = self->_achivementsPanelScrollView.Get()) l->RefreshVisible();
    });
  }
}

void UIAchievementsPanel::Update() {
  const int language = int(ZelkUiFramework::UILocalization::CurrentLanguage());
  // language_ starts at -1 and is stored before the list is checked, so one change causes at most
  // one refresh.
  if (language == language_) return;
  language_ = language;
  if (auto* l = _achivementsPanelScrollView.Get(); l && l->GetGameObject().ActiveInHierarchy())
    l->RefreshVisible();
}

void UIAchievementsPanel::OnDisable() {
  ++serial_;
}

void UIAchievementsPanel::CloseWindow() {
  if (auto* c = controller.Get()) c->HideWindow(UIWindows::AchievementsWindow);
}

void UIAchievementsPanel::UpdateContent(engine::GameObject& view, int index) {
  auto* row = view.GetComponent<UIAchievementItem>();
  // The bounds are checked against the items as they are now, since a rebuild can change their
  // number.
  if (!row || index < 0 || index >= int(_achievementItems.size())) return;
  row->row = index;
  row->UpdateContent(_achievementItems[size_t(index)]);
}

}  // namespace ruvo
