// The table's two chat windows: the random-room window of preset phrases and the private-room window with
// the history, typed text and the same presets. Text leaves through the room manager; what arrives is
// shown by the table (a bubble at the seat) or appended to the private history.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas/input_field.h"
#include "platform/canvas/text.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/handle.h"
#include "table/table_widgets.h"

namespace ruvo {
class GameScene;
}

namespace ruvo::tableview {

class GameSceneUIController;

// What typed chat text becomes before it is sent: only ASCII, trimmed, and every word the offensive
// word list matches replaced by asterisks (a phrase of the list that no single word matches masks the
// whole text). Empty when nothing is left to send.
std::string CleanChatText(const std::string& typed);

// One preset button; raises onButtonClick with its text.
class UIChatPreset : public engine::Component {
 public:
  static inline engine::Event<const std::string&> onButtonClick;
  engine::Handle<canvas::Text> chatLabel;
  std::string chatPreset;
  void UpdateData(const std::string& text);
  void OnChatClick();
  void SendSmily(int index);
};

// The random-room window: a tap on a preset closes the window and sends the phrase.
class UIChatPanel : public engine::Component {
 public:
  std::vector<std::string> chatPreset;
  ObjectRef chatPanelParentRect;
  engine::Handle<GameSceneUIController> controller;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnChatPresetButtonClick(const std::string& text);

 private:
  engine::Subscription sub_;
  bool built_ = false;
};

// The private-room window: the history, an input field that takes ASCII only, a send button and presets
// that send at once.
class UIChatPanelPWF : public engine::Component {
 public:
  engine::Handle<canvas::Text> chatContentFld;
  engine::Handle<canvas::InputField> input;
  std::string mChatText;
  engine::Handle<GameSceneUIController> controller;
  void OnEnable() override;
  void OnDisable() override;
  void onInputFldValueChanged(const std::string& text);
  void onSendPWFChat();
  void onRecvChatMessage(const std::string& message);
  void updateChat(const std::string& entries);
  void RefreshUI();

 private:
  std::vector<engine::Subscription> subs_;
};

// Sends a chat text of the local player (through the table's room manager).
void SendChat(GameScene* table, const std::string& text);

// Builds both windows under the HUD's safe area and registers them with the controller.
void BuildChatWindows(engine::GameObject& safe, GameSceneUIController& c);

// The chat button (with its unread marker) on the gameplay screen.
void BuildChatButton(engine::GameObject& page, GameSceneUIController& c, GameScene& table);

// The rejoin panel and the banner that shows the table's notices (players joining and leaving) one after
// another.
void BuildOnlinePanels(engine::GameObject& safe, GameSceneUIController& c);

}  // namespace ruvo::tableview
