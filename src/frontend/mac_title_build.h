// Pieces the title's builder files share.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas/button.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "ui/localization/l_keys.h"
#include "ui/ui_button.h"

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

// The windows of the title (mac_title_panels.cpp).
void BuildPlayerCountWindow(engine::GameObject& safeArea, MacTitleScene& controller);
void BuildPrivateRoomWindow(engine::GameObject& safeArea, MacTitleScene& controller);
void BuildRoomCodeWindow(engine::GameObject& safeArea, MacTitleScene& controller);
void BuildNoInternetPanel(engine::GameObject& safeArea, MacTitleScene& controller);

}  // namespace title_build
}  // namespace ruvo
