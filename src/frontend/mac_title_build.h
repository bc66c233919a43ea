// Pieces the title's builder files share.
#pragma once

#include <string>
#include <vector>

#include "common/localization/l_keys.h"
#include "platform/canvas/button.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "ui/ui_button.h"
#include "ui/ui_enums.h"

namespace ruvo {

class MacTitleScene;

// Keeps subscriptions for as long as its object lives.
struct SubscriptionHolder : engine::Component {
  std::vector<engine::Subscription> subscriptions;
};

// Shows `whileOff` while the toggle on the same object is off (the sound switches: the struck-out icon
// is the toggle's own graphic).
class SwitchIcons : public engine::Component {
 public:
  engine::Handle<engine::GameObject> whileOff;
  void Refresh();
  void Start() override { Refresh(); }
};

// Lays the title page out for the canvas size (wide, 4:3, upright) and keeps the background drawn at
// the window's pixel size (title_layout.cpp).
class TitlePageLayout : public engine::Component {
 public:
  engine::Handle<engine::GameObject> background;
  void LateUpdate() override;

 private:
  void Relayout(engine::GameObject& page);
  engine::Vec2 size_{}, pixels_{};
};

// Keeps a window no wider than the canvas allows (an upright phone): its preferred size where there
// is room, narrower with a margin where there is not. Windows centre their content, so it stays whole.
class FitToCanvas : public engine::Component {
 public:
  engine::Vec2 preferred{100, 100};
  void OnEnable() override { LateUpdate(); }
  void LateUpdate() override;

 private:
  engine::Vec2 room_{}, applied_{};
};

namespace canvas {
class Image;
}
namespace engine {
class Scene;
}

namespace title_build {

using ZelkUiFramework::LKeys;

// A styled, localised button that calls `action` on the controller when clicked.
ZelkUiFramework::UIButton* ActionButton(engine::GameObject& parent, const std::string& name, LKeys key,
                                        const std::string& style, engine::Vec2 anchor, engine::Vec2 position,
                                        engine::Vec2 size, MacTitleScene& controller,
                                        void (MacTitleScene::*action)());
// A round icon button (close) that calls `action`.
engine::GameObject* IconButton(engine::GameObject& parent, const std::string& name, const std::string& icon,
                               engine::Vec2 anchor, engine::Vec2 position, float size,
                               MacTitleScene& controller, void (MacTitleScene::*action)());
// A stretched, localised label of a text style.
engine::GameObject* KeyLabel(engine::GameObject& parent, const std::string& name,
                             const std::string& textStyle, LKeys key, engine::Vec2 anchor,
                             engine::Vec2 position, engine::Vec2 size);
// The keyboard focus outline of a focusable element (hidden until the keyboard picks it).
void AddFocusRing(engine::GameObject& element, float cornerRadius);
// A styled panel background on `object`.
void PanelBackground(engine::GameObject& object);
// The root every menu scene starts from: the game and sound managers when none survives, a 1920×1080
// canvas named `rootName` with its scaler, and a stretched "Background" under it holding the title
// picture.
struct MenuRoot {
  engine::GameObject* root;
  canvas::Image* background;
};
MenuRoot MenuSceneRoot(engine::Scene& scene, const std::string& rootName);

// A title window: dim layer, panel, title and close button, registered with the controller; hidden.
engine::GameObject* TitleWindow(engine::GameObject& safeArea, const std::string& name, UIWindows id,
                                engine::Vec2 size, LKeys title, MacTitleScene& controller);

// The windows of the title (mac_title_panels.cpp, title_settings_panel.cpp).
void BuildPlayerCountWindow(engine::GameObject& safeArea, MacTitleScene& controller);
void BuildPrivateRoomWindow(engine::GameObject& safeArea, MacTitleScene& controller);
void BuildRoomCodeWindow(engine::GameObject& safeArea, MacTitleScene& controller);
void BuildNoInternetPanel(engine::GameObject& safeArea, MacTitleScene& controller);
void BuildSettingsWindow(engine::GameObject& safeArea, MacTitleScene& controller);

}  // namespace title_build
}  // namespace ruvo
