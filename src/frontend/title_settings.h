// The desktop title's settings window: the player's name and avatar, the language, music and sound
// effects, all kept in the stored profile and preferences. Language, music and effects apply at once
// (the language relocalises every label live); name and avatar apply on Save, which cleans the name
// and refuses a short or offensive one with the same dialogs as the profile editor of the phone menus.
// Closing without saving keeps the old name and avatar.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/localization/l_keys.h"
#include "common/localization/language_code.h"
#include "platform/canvas/button.h"
#include "platform/canvas/input_field.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "ui/ui_button.h"

namespace ruvo {

class MacTitleScene;

class TitleSettings : public engine::Component {
 public:
  engine::Handle<MacTitleScene> title;
  engine::Handle<canvas::InputField> nameField;
  std::vector<engine::Handle<canvas::Toggle>> avatarTiles;           // tile i shows guest avatar i
  std::vector<engine::Handle<ZelkUiFramework::UIButton>> languages;  // in LanguageCode order
  engine::Handle<canvas::Toggle> musicSwitch, sfxSwitch;             // on while that sound plays

  // The name as it is stored: trimmed, runs of white space made one space, every character other than
  // ASCII letters, digits and the space removed.
  static std::string CleanName(std::string_view typed);
  // Why a cleaned name cannot be stored (PLAYERNAMEERROR: shorter than 3, BADWORDINNAME: offensive),
  // or nothing when it can.
  static std::optional<ZelkUiFramework::LKeys> NameProblem(const std::string& cleaned);

  // Fills the window from the profile; called as it opens.
  void Load();
  // Chooses an avatar for the next Save.
  void SelectAvatar(int index);
  int selectedAvatar() const { return selectedAvatar_; }
  // Switches the language at once and remembers it.
  void ChooseLanguage(ZelkUiFramework::LanguageCode code);
  // Stores avatar and name; true when the name was taken (the window then closes).
  bool Save();
  // Shows the stored music and effects settings and the current language.
  void Refresh();

  void Start() override;

 private:
  int selectedAvatar_ = -1;
  bool loading_ = false;
  std::vector<engine::Subscription> subscriptions_;
};

}  // namespace ruvo
