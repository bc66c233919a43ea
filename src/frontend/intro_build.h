// Pieces the main menu's builder files share: buttons bound to the controller, labels, the window frame.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "common/localization/l_keys.h"
#include "frontend/intro_screen_ui_controller.h"
#include "platform/canvas/scroll_view.h"
#include "platform/engine/object.h"
#include "ui/ui_button.h"
#include "ui/ui_enums.h"

namespace ruvo {
class RecyclingList;
}

namespace ruvo::intro_build {

using ZelkUiFramework::LKeys;

// A styled, localised button that calls `action` when clicked.
ZelkUiFramework::UIButton* Button(engine::GameObject& parent, const std::string& name, LKeys key,
                                  const std::string& style, engine::Vec2 anchor, engine::Vec2 position,
                                  engine::Vec2 size, std::function<void()> action);
// A button with a fixed caption (a language in its own name, a stake).
ZelkUiFramework::UIButton* TextButton(engine::GameObject& parent, const std::string& name,
                                      const std::string& caption, const std::string& style,
                                      engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                                      std::function<void()> action);
// A localised label of a text style in a rectangle.
engine::GameObject* KeyLabel(engine::GameObject& parent, const std::string& name,
                             const std::string& textStyle, LKeys key, engine::Vec2 anchor,
                             engine::Vec2 position, engine::Vec2 size);
// A picture from the sprite library.
engine::GameObject* Picture(engine::GameObject& parent, const std::string& name, const std::string& sprite,
                            engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size);
// A one-line text entry with a localised placeholder.
canvas::InputField* TextField(engine::GameObject& parent, const std::string& name, LKeys placeholder,
                              engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size, int limit);

// A menu window: dim layer, panel, title and close button, registered with the controller; hidden.
engine::GameObject* Window(engine::GameObject& safeArea, const std::string& name, UIWindows id,
                           engine::Vec2 size, LKeys title, IntroScreenUIController& controller,
                           std::function<void()> onClose);

// A vertical list in `window` between `top` and `bottom` of it: a masked scroll view named `name`
// whose content the returned RecyclingList fills with rows of `rowHeight`.
RecyclingList* List(engine::GameObject& window, const std::string& name, float top, float bottom,
                    float rowHeight);

// A horizontal scroll view for a row of avatar tiles at `position` (top centre) of `window`: the view and
// the content the tiles go under.
std::pair<canvas::ScrollRect*, engine::GameObject*> AvatarRow(engine::GameObject& window,
                                                              engine::Vec2 position);

// The windows (intro_windows.cpp).
void BuildGuestLoginWindow(engine::GameObject& safeArea, IntroScreenUIController& c);
void BuildBetWindow(engine::GameObject& safeArea, IntroScreenUIController& c, bool ios);
void BuildPrivateRoomWindows(engine::GameObject& safeArea, IntroScreenUIController& c);

// The profile, settings, news and feedback pieces (intro_profile_windows.cpp): the main menu's buttons
// that open them (the header's avatar, the corner buttons), the windows, and the settings screen.
void BuildProfileButtons(engine::GameObject& mainMenu, engine::GameObject& header,
                         IntroScreenUIController& c);
void BuildProfileWindows(engine::GameObject& safeArea, IntroScreenUIController& c);
void BuildSettingsScreen(engine::GameObject& safeArea, IntroScreenUIController& c);
// The rules and how-to-play windows the settings screen opens.
void BuildRulesWindows(engine::GameObject& safeArea, IntroScreenUIController& c);

// The free-reward wheel's window with room for `sectors` values (fortune_wheel_build.cpp).
void BuildFortuneWheelWindow(engine::GameObject& safeArea, IntroScreenUIController& c, size_t sectors);

// The daily rewards window and the main menu's button that opens it (daily_rewards_window.cpp).
void BuildDailyRewardsWindow(engine::GameObject& safeArea, IntroScreenUIController& c,
                             engine::GameObject& mainMenu);

// The achievements window and the main menu's button that opens it (achievements_window.cpp).
void BuildAchievementsWindow(engine::GameObject& safeArea, IntroScreenUIController& c,
                             engine::GameObject& mainMenu);

// The share and more-games buttons of the main menu and the cross-promotion window
// (intro_retention_build.cpp).
void BuildRetentionPieces(engine::GameObject& safeArea, IntroScreenUIController& c,
                          engine::GameObject& mainMenu);

}  // namespace ruvo::intro_build
