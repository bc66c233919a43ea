/*
 * Builds the chat windows, the chat button, the rejoin panel and the notice banner, and carries
 * chat text from a tap or the Enter key to the room manager. Preset buttons raise one static event
 * that both chat panels hear; each panel acts only while its object is active in the hierarchy, so
 * a hidden window ignores the tap. Outgoing text passes through SendChat, which filters it before
 * sending. Private history collects in mChatText and is redrawn by RefreshUI. Callbacks capture
 * handles and test them, so one that outlives its component does nothing.
 */
#include "table/view/chat_view.h"

#include <deque>
#include <sstream>

#include "cards/game.h"
#include "common/bad_word_filter.h"
#include "platform/canvas/build.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/layout.h"
#include "platform/engine/held_subscriptions.h"
#include "platform/engine/input.h"
#include "table/game_scene.h"
#include "table/view/game_scene_ui_controller.h"
#include "table/view/table_parts.h"
#include "ui/game_skins.h"
#include "ui/ui_build.h"
#include "ui/ui_framework.h"

namespace ruvo::tableview {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;
using ZelkUiFramework::LKeys;

namespace {

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Blank text has to leave here, because substr throws when its start is npos.
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool isBad(const std::string& text) {
  // When the filter gives no answer, the text counts as not matching.
  return !text.empty() && BadWordFilter::ContainsBadWord(text).value_or(false);
}

ZelkUiFramework::UIButton* ChatActionButton(GameObject& parent, const std::string& name, LKeys key,
                                            const std::string& style, Vec2 anchor, Vec2 at, Vec2 size,
                                            std::function<void()> onClick) {
  ZelkUiFramework::ButtonOptions options;
  options.name = name;
  options.key = key;
  options.style = style;
  options.anchor = anchor;
  options.position = at;
  options.size = size;
  auto* b = ZelkUiFramework::AddButton(parent, options);
  b->AddListener(std::move(onClick));
  return b;
}

// A window of the HUD: a light panel with a title bar and a close button.
GameObject* ChatWindowFrame(GameObject& safe, const std::string& name, UIWindows id, Vec2 size,
                            GameSceneUIController& c) {
  auto* window = AddRect(safe, name, {0.5f, 0.5f}, {0, 0}, size);
  window->AddComponent<canvas::CanvasGroup>();
  auto* w = window->AddComponent<UIWindow>();
  w->windowName = id;
  w->panelEntryPos = {0, -1100};
  w->panelExitPos = {0, -1100};
  w->showBannerAd = false;
  // The panel takes pointer hits, so a tap on the window body does not reach what lies behind it.
  AddImage(*window, {0.97f, 0.96f, 0.93f, 1}, 36)->raycastTarget = true;
  auto* header = AddRect(*window, "Header", {0.5f, 1}, {0, 0}, {size.x, 110});
  AddImage(*header, {0.12f, 0.36f, 0.55f, 1}, 36);
  auto* t = AddStretched(*header, "Title", 12);
  ZelkUiFramework::AddLabel(*t, "DialogTitle", "", LKeys::CHAT);
  auto self = c.HandleAs<GameSceneUIController>();
  ChatActionButton(*window, "CloseButton", LKeys::CLOSE, "Secondary", {1, 1}, {-130, -55}, {220, 80}, [self] {
    if (self) self->CloseChatWindow();
  });
  // The window is returned hidden, and the caller adds its panel and contents while it is
  // inactive.
  window->SetActive(false);
  return window;
}

// Preset buttons in a grid of two columns.
void PresetButtons(GameObject& holder, const std::vector<std::string>& presets, float width) {
  // A width of 760 gives buttons 365 wide, centred 190.5 to either side of the middle. Integer
  // division puts presets 0 and 1 at y -60, 2 and 3 at -174, and 4 and 5 at -288.
  const float w = (width - 30) / 2, h = 100;
  for (size_t i = 0; i < presets.size(); ++i) {
    const float x = (i % 2 == 0 ? -1 : 1) * (w / 2 + 8);
    const float y = -60 - float(i / 2) * (h + 14);
    ZelkUiFramework::ButtonOptions options;
    options.name = "Preset" + std::to_string(i);
    options.label = presets[i];
    options.style = "Secondary";
    options.anchor = {0.5f, 1};
    options.position = {x, y};
    options.size = {w, h};
    options.popIn = false;
    auto* b = ZelkUiFramework::AddButton(holder, options);
    // The listener goes through this component, so a tap sends the text it holds at that moment,
    // including one set later by UpdateData.
    auto* preset = b->GetGameObject().AddComponent<UIChatPreset>();
    preset->chatPreset = presets[i];
    auto handle = preset->HandleAs<UIChatPreset>();
    b->AddListener([handle] {
      if (handle) handle->OnChatClick();
    });
  }
}

}  // namespace

std::string CleanChatText(const std::string& typed) {
  std::string ascii;
  // Each byte of a multi-byte UTF-8 character has its high bit set, so such characters vanish
  // whole and leave no stray bytes: "hé!" becomes "h!".
  for (unsigned char ch : typed)
    if (ch < 0x80) ascii += static_cast<char>(ch);
  std::string text = trimmed(ascii);
  // Text without a match keeps its inner spacing. The path below rebuilds it from words, which
  // turns runs of spaces into single ones.
  if (!isBad(text)) return text;
  std::istringstream words(text);
  std::string out, word;
  bool masked = false;
  while (words >> word) {
    if (isBad(word)) {
      word = std::string(word.size(), '*');
      masked = true;
    }
    out += (out.empty() ? "" : " ") + word;
  }
  // Covers a listed phrase that spans several words, and a match that survives the masking of
  // single words. The whole text is then starred, spaces included: 11 characters become 11
  // asterisks.
  if (!masked || isBad(out)) out = std::string(text.size(), '*');
  return out;
}

void SendChat(GameScene* table, const std::string& text) {
  const std::string clean = CleanChatText(text);
  // Text made up only of emoji is empty after filtering and is not sent. Without a table or a room
  // manager the message is dropped silently.
  if (clean.empty() || !table || !table->mRoomMgr) return;
  table->mRoomMgr->SendMessageToRoomChat(clean);
}

// --- Presets ---

void UIChatPreset::UpdateData(const std::string& text) {
  chatPreset = text;
  // The label is optional; without one only the text to send changes.
  if (auto* l = chatLabel.Get()) l->SetText(text);
}

void UIChatPreset::OnChatClick() {
  onButtonClick.Raise(chatPreset);
}

void UIChatPreset::SendSmily(int index) {
  // A smiley travels the same way as a phrase. Index 3 raises "<size=50><sprite=3>", which is
  // plain ASCII and so passes the character filter.
  onButtonClick.Raise("<size=50><sprite=" + std::to_string(index) + ">");
}

// --- Random-room window ---

void UIChatPanel::Start() {
  // BuildChatWindows calls Start itself, so this guard keeps a further call from adding a second
  // set of buttons.
  if (built_) return;
  built_ = true;
  chatPreset = ZelkUiFramework::GameSkinData::gameSkin().currentGameData().chatPresets;
  if (auto* holder = chatPanelParentRect.Get()) PresetButtons(*holder, chatPreset, 760);
}

void UIChatPanel::OnEnable() {
  auto self = HandleAs<UIChatPanel>();
  // Assigning over sub_ releases the earlier subscription, so enabling twice still leaves one.
  sub_ = UIChatPreset::onButtonClick.Subscribe([self](const std::string& text) {
    if (self && self->GetGameObject().ActiveInHierarchy()) self->OnChatPresetButtonClick(text);
  });
}

void UIChatPanel::OnDisable() {
  sub_ = {};
}

void UIChatPanel::OnChatPresetButtonClick(const std::string& text) {
  auto* c = controller.Get();
  if (!c) return;
  // The window closes on each tap, even if SendChat then drops the text.
  c->CloseChatWindow();
  SendChat(c->table.Get(), text);
}

// --- Private-room window ---

void UIChatPanelPWF::OnEnable() {
  auto self = HandleAs<UIChatPanelPWF>();
  subs_.clear();
  // Presets of this window send at once and stay in the window.
  subs_.push_back(UIChatPreset::onButtonClick.Subscribe([self](const std::string& text) {
    if (self && self->GetGameObject().ActiveInHierarchy() && self->controller)
      SendChat(self->controller->table.Get(), text);
  }));
  if (auto* in = input.Get()) {
    subs_.push_back(in->onValueChanged.Subscribe([self](const std::string& t) {
      if (self) self->onInputFldValueChanged(t);
    }));
  }
  // Enter sends what the field holds while the field has the keyboard.
  subs_.push_back(GetEngine().GetInput().onKey.Subscribe([self](const engine::KeyEvent& e) {
    // Only the press counts; reacting to the release as well would handle one keystroke twice.
    if (!self || !e.down || e.key != engine::kKeyEnter || !self->input) return;
    auto* events = canvas::EventSystem::Current();
    // The key event reaches this panel wherever the focus is, so without this test Enter pressed
    // in another control would send the text too.
    if (events && events->Focused() == &self->input->GetGameObject()) self->onSendPWFChat();
  }));
}

void UIChatPanelPWF::OnDisable() {
  subs_.clear();
}

void UIChatPanelPWF::onInputFldValueChanged(const std::string& text) {
  std::string ascii;
  for (unsigned char ch : text)
    if (ch < 0x80) ascii += static_cast<char>(ch);
  // The field is written only when something was removed. If that write raises the change event
  // again, the second pass finds equal texts and stops, so there is no endless loop.
  if (ascii != text)
    if (auto* in = input.Get()) in->SetText(ascii);
}

void UIChatPanelPWF::onSendPWFChat() {
  auto* in = input.Get();
  if (!in) return;
  const std::string text = trimmed(in->GetText());
  // A field holding only blanks sends nothing and is left as it is.
  if (text.empty()) return;
  if (auto* c = controller.Get()) SendChat(c->table.Get(), text);
  in->SetText("");
}

void UIChatPanelPWF::onRecvChatMessage(const std::string& message) {
  // Nothing is inserted between messages. RefreshUI splits at newlines, so a message needs its own
  // line break to stand on a separate line.
  mChatText += message;
  RefreshUI();
}

void UIChatPanelPWF::updateChat(const std::string& entries) {
  // Replaces the whole history, where onRecvChatMessage adds to it.
  mChatText = entries;
  RefreshUI();
}

void UIChatPanelPWF::RefreshUI() {
  // The history box shows the newest lines, anchored at its bottom edge; older ones scroll out.
  constexpr size_t kShownLines = 8;
  std::vector<std::string> lines;
  std::istringstream in(mChatText);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  std::string shown;
  // The comparison protects the unsigned subtraction, which would wrap with fewer than 8 lines.
  // With 3 lines the loop starts at 0, with 11 it starts at 3.
  for (size_t i = lines.size() > kShownLines ? lines.size() - kShownLines : 0; i < lines.size(); ++i)
    shown += lines[i] + "\n";
  if (auto* t = chatContentFld.Get()) t->SetText(shown);
}

// --- Building ---

void BuildChatWindows(GameObject& safe, GameSceneUIController& c) {
  auto* random = ChatWindowFrame(safe, "ChatWindow", UIWindows::ChatWindow, {820, 520}, c);
  auto* presets = AddRect(*random, "Presets", {0.5f, 1}, {0, -120}, {780, 380});
  auto* panel = random->AddComponent<UIChatPanel>();
  panel->chatPanelParentRect = presets->GetHandle();
  panel->controller = c.HandleAs<GameSceneUIController>();
  // Run by hand so the preset buttons exist before the window is first opened. The holder must
  // already be set, because Start marks itself done even without one.
  panel->Start();
  c.mChatWindow = panel->HandleAs<UIChatPanel>();

  auto* pwf = ChatWindowFrame(safe, "ChatWindowPWF", UIWindows::ChatWindowPWF, {1100, 1000}, c);
  auto* history = AddRect(*pwf, "History", {0.5f, 1}, {0, -130}, {1020, 330});
  AddImage(*history, {0.9f, 0.91f, 0.93f, 1}, 18);
  auto* shade = AddStretched(*history, "Shade", 0);
  AddImage(*shade, {0.08f, 0.16f, 0.22f, 1}, 18);
  auto* contentObject = AddStretched(*history, "Content", 18);
  auto* content = canvas::AddText(*contentObject, "", 30, {1, 1, 1, 1}, canvas::HAlign::Left);
  content->valign = canvas::VAlign::Bottom;
  auto* field = AddRect(*pwf, "InputField", {0.5f, 1}, {-130, -520}, {760, 90});
  AddImage(*field, {1, 1, 1, 1}, 14);
  auto* textObject = AddStretched(*field, "Text", 14);
  auto* text = canvas::AddText(*textObject, "", 32, {0.1f, 0.12f, 0.16f, 1}, canvas::HAlign::Left);
  // Typed text stays on one line in a field 90 high.
  text->wrap = false;
  auto* holderObject = AddStretched(*field, "Placeholder", 14);
  auto* holder = ZelkUiFramework::AddLabel(*holderObject, "InputPlaceholder", "", LKeys::TYPEMESSAGE);
  holder->label->align = canvas::HAlign::Left;
  // Added after the text and placeholder objects, since it is wired to both.
  auto* input = field->AddComponent<canvas::InputField>();
  input->textComponent = text->HandleAs<canvas::Text>();
  input->placeholder = holder->label;
  input->characterLimit = 80;
  auto* pwfPanel = pwf->AddComponent<UIChatPanelPWF>();
  pwfPanel->chatContentFld = content->HandleAs<canvas::Text>();
  pwfPanel->input = input->HandleAs<canvas::InputField>();
  pwfPanel->controller = c.HandleAs<GameSceneUIController>();
  auto handle = pwfPanel->HandleAs<UIChatPanelPWF>();
  ChatActionButton(*pwf, "SendButton", LKeys::SENDCHAT, "Primary", {0.5f, 1}, {400, -545}, {240, 90},
                   [handle] {
                     if (handle) handle->onSendPWFChat();
                   });
  auto* pwfPresets = AddRect(*pwf, "Presets", {0.5f, 0}, {0, 20}, {1020, 370});
  // This window has no build step in its panel, so its presets are made here from the same skin
  // list, each 495 wide.
  PresetButtons(*pwfPresets, ZelkUiFramework::GameSkinData::gameSkin().currentGameData().chatPresets, 1020);
  c.mChatWindowPWF = handle;

  // ChatWindowFrame put a UIWindow on both objects, so the lookup cannot come back null.
  for (auto* w : {random, pwf})
    c.windows.push_back(w->GetComponent<UIWindow>()->HandleAs<UIWindow>());
}

void BuildChatButton(GameObject& page, GameSceneUIController& c, GameScene& table) {
  ZelkUiFramework::ButtonOptions options;
  options.name = "ChatButton";
  options.key = LKeys::CHAT;
  options.style = "Secondary";
  options.anchor = {1, 1};
  options.position = {-130, -190};
  options.size = {200, 90};
  options.popIn = false;
  auto* b = ZelkUiFramework::AddButton(page, options);
  auto tableHandle = table.HandleAs<GameScene>();
  b->AddListener([tableHandle] {
    if (tableHandle) tableHandle->ShowChatWindow();
  });
  auto* marker = AddRect(b->GetGameObject(), "ChatNotification", {1, 1}, {-6, -6}, {34, 34});
  AddImage(*marker, {0.9f, 0.16f, 0.14f, 1}, 17);
  marker->AddComponent<ZelkUiFramework::ObjectTag>(Game::TAG_NONBUTTONCHILDTAG);
  marker->SetActive(false);
  // The button and its marker both start hidden; the handles passed on below are how they get
  // shown later.
  b->GetGameObject().SetActive(false);
  c.mChatButton = b->GetGameObject().GetHandle();
  c.mChatNotofocation = marker->GetHandle();
  // The table shows and hides these objects itself.
  table.mChatButton = c.mChatButton;
  table.mChatNotification = c.mChatNotofocation;
}

namespace {

// Shows the table's notices one after another, each for a few seconds.
class NotificationBanner : public engine::Component {
 public:
  // Assigned by BuildOnlinePanels after the component is added, so Update tests it before use.
  engine::Handle<canvas::Text> text;
  void OnEnable() override {
    auto self = HandleAs<NotificationBanner>();
    sub_ = Game::onGameNotificationEvent.Subscribe([self](const std::string& t) {
      // Queued, not shown directly, so a burst of notices does not overwrite the one on screen.
      if (self) self->queue_.push_back(t);
    });
  }
  void OnDisable() override { sub_ = {}; }
  void Update() override {
    auto* box = GetGameObject().FindChild("Box");
    if (showing_ > 0) {
      showing_ -= GetEngine().Time().deltaTime;
      // While time remains the current notice stays. Once it runs out, the code falls through and
      // can show the next notice in the same frame, so the box does not blink between two queued
      // ones.
      if (showing_ > 0) return;
      if (box) box->SetActive(false);
    }
    if (queue_.empty()) return;
    if (auto* t = text.Get()) t->SetText(queue_.front());
    queue_.pop_front();
    if (box) box->SetActive(true);
    // Each notice stays for three seconds, counted down by the frame time.
    showing_ = 3.0f;
  }

 private:
  // Notices wait in order of arrival. Disabling the banner ends the subscription but keeps what is
  // already queued.
  std::deque<std::string> queue_;
  // Seconds left for the current notice; zero or less means the box is free.
  float showing_ = 0;
  engine::Subscription sub_;
};

}  // namespace

void BuildOnlinePanels(GameObject& safe, GameSceneUIController& c) {
  auto* rejoin = AddRect(safe, "RejoinNotification", {0.5f, 0.5f}, {0, 0}, {900, 220});
  // This panel takes pointer hits over its area, while the banner box below lets them through.
  AddImage(*rejoin, {0.05f, 0.12f, 0.17f, 0.94f}, 30)->raycastTarget = true;
  auto* rejoinTextObject = AddStretched(*rejoin, "Text", 24);
  auto* rejoinText = canvas::AddText(*rejoinTextObject, "", 36, {1, 1, 1, 1});
  rejoinText->autoSize = true;
  rejoinText->fontSizeMin = 20;
  rejoin->SetActive(false);
  // The panel is built empty and hidden; the controller gets handles to the object and its text so
  // it can fill and show it.
  c.mRejoinNotification = rejoin->GetHandle();
  c.mRejoinNotificationText = rejoinText->HandleAs<canvas::Text>();

  auto* banner = AddRect(safe, "NotificationBanner", {0.5f, 1}, {0, -60}, {1000, 100});
  auto* box = AddStretched(*banner, "Box", 0);
  AddImage(*box, {0.02f, 0.08f, 0.12f, 0.85f}, 30)->raycastTarget = false;
  auto* bannerTextObject = AddStretched(*box, "Text", 16);
  auto* bannerText = canvas::AddText(*bannerTextObject, "", 30, {1, 0.92f, 0.4f, 1});
  bannerText->autoSize = true;
  bannerText->fontSizeMin = 18;
  // Only the inner box is hidden. The banner object has to stay active, because its component
  // needs Update and its subscription to bring up the next notice.
  box->SetActive(false);
  banner->AddComponent<NotificationBanner>()->text = bannerText->HandleAs<canvas::Text>();
}

}  // namespace ruvo::tableview
