// The windows of the desktop title: the player count, the private-room choice, the room code entry and
// the no-network panel.
#include "cards/game.h"
#include "frontend/mac_title_build.h"
#include "frontend/mac_title_scene.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/input_field.h"
#include "platform/canvas/layout.h"
#include "ui/ui_build.h"
#include "ui/ui_framework.h"

namespace ruvo {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;

// The icon is shown when the toggle is off and also when the object has no toggle at all. If
// `whileOff` is not set, nothing happens.
void SwitchIcons::Refresh() {
  auto* toggle = GetGameObject().GetComponent<canvas::Toggle>();
  if (auto* o = whileOff.Get()) o->SetActive(!toggle || !toggle->IsOn());
}

namespace title_build {
namespace {

// Windows enter from and leave to a point below the screen. On the 1080 high reference canvas the
// lower edge is at -540, while a 620 high window centred at -1300 has its top at -990, well out of
// sight.
constexpr Vec2 kHidden{0, -1300};

// Under a panel: a dim layer far larger than any screen, so what lies behind the panel cannot be
// pressed while it is open (it slides and fades with the panel), and the panel's own background.
void ModalBackdrop(GameObject& panel) {
  // Callers run this before adding their own content, so the dim layer and the background come
  // first among the children and the content lies above them.
  auto* blocker = AddRect(panel, "Blocker", {0.5f, 0.5f}, {0, 0}, {3000, 3000});
  AddImage(*blocker, {0, 0, 0, 0.45f});
  PanelBackground(*AddStretched(panel, "Background"));
}

// One choice of the player count: a card with the count's label, lit while chosen.
canvas::Toggle* CountChoice(GameObject& row, int count, LKeys key) {
  // Draws one seat dot for each player. Four dots need 4 * 46 + 3 * 10 = 214 of the 240 wide
  // strip, so a fifth (270) would not fit.
  auto* o = AddRect(row, "Players" + std::to_string(count), {0, 0.5f}, {0, 0}, {280, 200});
  auto* bg = AddImage(*o, {0.12f, 0.15f, 0.2f, 1}, 16);
  auto* lit = AddStretched(*o, "Selected", 0);
  auto* litImage = AddImage(*lit, {0.25f, 0.7f, 0.5f, 1}, 16);
  litImage->raycastTarget = false;
  auto* seats = AddRect(*o, "Seats", {0.5f, 1}, {0, -26}, {240, 70});
  auto* seatsRow = seats->AddComponent<canvas::HorizontalLayoutGroup>();
  seatsRow->spacing = 10;
  seatsRow->childAlignment = {0.5f, 0.5f};
  seatsRow->childControlWidth = false;
  seatsRow->childControlHeight = false;
  for (int i = 0; i < count; ++i) {
    auto* seat = AddRect(*seats, "Seat" + std::to_string(i + 1), {0.5f, 0.5f}, {0, 0}, {46, 46});
    // Seats and the lit layer let presses through to the card, whose object carries the toggle.
    AddImage(*seat, {1, 1, 1, 0.9f}, -1)->raycastTarget = false;
  }
  auto* label = AddRect(*o, "Label", {0.5f, 0}, {0, 24}, {250, 70});
  ZelkUiFramework::AddLabel(*label, "ButtonText", "", key);
  auto* toggle = o->AddComponent<canvas::Toggle>();
  toggle->targetGraphic = bg->HandleAs<canvas::Image>();
  // The toggle shows the lit layer while it is on, so the selected look needs no code of its own.
  toggle->graphic = lit->GetHandle();
  // The count travels with the card as text, "2" for two players, so it can be read from the
  // object without knowing its place in the row.
  o->AddComponent<ZelkUiFramework::ObjectTag>(std::to_string(count));
  AddFocusRing(*o, 16);
  return toggle;
}

}  // namespace

// Builds the common frame and registers it in the controller's `windows`. It is returned still
// active: the builders below add their content, store their handles and then deactivate it as the
// last step.
GameObject* TitleWindow(GameObject& safeArea, const std::string& name, UIWindows id, Vec2 size, LKeys title,
                        MacTitleScene& c) {
  auto* window = AddRect(safeArea, name, {0.5f, 0.5f}, {0, 0}, size);
  window->AddComponent<canvas::CanvasGroup>();
  auto* ui = window->AddComponent<UIWindow>();
  ui->windowName = id;
  ui->panelEntryPos = kHidden;
  ui->panelExitPos = kHidden;
  ui->showBannerAd = false;
  window->AddComponent<FitToCanvas>()->preferred = size;
  ModalBackdrop(*window);
  auto* heading = KeyLabel(*window, "Title", "DialogTitle", title, {0.5f, 1}, {0, -30}, {size.x - 260, 70});
  // The heading now spans the top edge, and its width is the window's width minus 260, so it
  // follows when FitToCanvas narrows the window: 1000 gives 740, 700 gives 440. The 130 left free
  // on each side clears the close button, which takes 24 + 84 = 108. The anchors are set first
  // because the size delta is measured against them.
  heading->GetTransform().SetAnchors({0, 1}, {1, 1});
  heading->GetTransform().SetSizeDelta({-260, 70});
  IconButton(*window, "CloseButton", "icon_close", {1, 1}, {-24, -24}, 84, c, &MacTitleScene::onCloseClick);
  c.windows.push_back(ui->HandleAs<UIWindow>());
  return window;
}

void BuildPlayerCountWindow(GameObject& safeArea, MacTitleScene& c) {
  auto* window = TitleWindow(safeArea, "PlayerCountWindow", UIWindows::BetSelectionWindow, {1100, 620},
                             LKeys::SELECTNUMPLAYERS, c);
  // The row is exactly as wide as its content: 3 * 280 + 2 * 40 = 920.
  auto* row = AddRect(*window, "Choices", {0.5f, 0.5f}, {0, 20}, {920, 200});
  auto* layout = row->AddComponent<canvas::HorizontalLayoutGroup>();
  layout->spacing = 40;
  layout->childControlWidth = false;
  layout->childControlHeight = false;
  layout->childAlignment = {0.5f, 0.5f};
  auto* group = row->AddComponent<canvas::ToggleGroup>();
  const LKeys keys[3] = {LKeys::PLAYERS2, LKeys::PLAYERS3, LKeys::PLAYERS4};
  for (int i = 0; i < 3; ++i) {
    auto* toggle = CountChoice(*row, i + 2, keys[i]);
    // The link is made in both directions: each toggle knows its group and the group lists its
    // toggles. The controller's array uses the same index, so entry 0 means two players and entry
    // 2 means four.
    toggle->group = group->HandleAs<canvas::ToggleGroup>();
    group->toggles.push_back(toggle->HandleAs<canvas::Toggle>());
    c.mSelectPlayerToggles[size_t(i)] = toggle->HandleAs<canvas::Toggle>();
  }
  c.mStartBtn = ActionButton(*window, "StartButton", LKeys::CONTINUE, "Primary", {0.5f, 0}, {0, 50},
                             {460, 96}, c, &MacTitleScene::onLoadGameScene)
                    ->HandleAs<ZelkUiFramework::UIButton>();
  c.mSelectPlayersDlg = window->GetHandle();
  window->SetActive(false);
}

void BuildPrivateRoomWindow(GameObject& safeArea, MacTitleScene& c) {
  auto* window = TitleWindow(safeArea, "PrivateRoomWindow", UIWindows::PvtRoomTypeWindow, {1000, 560},
                             LKeys::PLAYWTHFRIENDS, c);
  KeyLabel(*window, "Body", "Body", LKeys::WHATTODO, {0.5f, 1}, {0, -130}, {860, 90});
  // Offsets of 220 to either side with a width of 400 leave a gap of 40 between the two buttons.
  ActionButton(*window, "CreateRoomButton", LKeys::CREATEROOM, "Primary", {0.5f, 0}, {-220, 70}, {400, 96}, c,
               &MacTitleScene::onCreatePrivateRoom);
  ActionButton(*window, "JoinRoomButton", LKeys::JOINROOM, "Secondary", {0.5f, 0}, {220, 70}, {400, 96}, c,
               &MacTitleScene::onJoinPrivateRoom);
  c.mPrivateRoomDlg = window->GetHandle();
  window->SetActive(false);
}

void BuildRoomCodeWindow(GameObject& safeArea, MacTitleScene& c) {
  auto* window =
      TitleWindow(safeArea, "RoomCodeWindow", UIWindows::PvtRoomJoinWindow, {1000, 560}, LKeys::ROOMCODE, c);
  auto* field = AddRect(*window, "RoomCodeField", {0.5f, 0.5f}, {0, 30}, {520, 100});
  AddImage(*field, {0.96f, 0.97f, 0.98f, 1}, 14);
  auto* textObject = AddStretched(*field, "Text", 0);
  auto* text = canvas::AddText(*textObject, "", 48, {0.1f, 0.12f, 0.16f, 1});
  // The code stays on one line; the field below accepts at most 8 characters.
  text->wrap = false;
  auto* holderObject = AddStretched(*field, "Placeholder", 0);
  auto* holder = ZelkUiFramework::AddLabel(*holderObject, "InputPlaceholder", "", LKeys::ENTERROOMCODE);
  auto* input = field->AddComponent<canvas::InputField>();
  // The input field draws nothing by itself: it needs the text object for what is typed and the
  // placeholder for the hint, so both are created before it.
  input->textComponent = text->HandleAs<canvas::Text>();
  input->placeholder = holder->label;
  input->characterLimit = 8;
  c.mRoomCodeInputField = input->HandleAs<canvas::InputField>();
  // This is the same controller method that the player count window's start button calls, so a
  // change to it affects both windows.
  ActionButton(*window, "JoinButton", LKeys::JOIN, "Primary", {0.5f, 0}, {0, 60}, {420, 96}, c,
               &MacTitleScene::onLoadGameScene);
  c.mPrivateRoomJoinDlg = window->GetHandle();
  window->SetActive(false);
}

// This panel is not made by TitleWindow: it has no UIWindow, no close button and no entry in the
// controller's `windows`. The controller reaches it only through `mNoInternetDlg`, and its OK
// button is the one control on it.
void BuildNoInternetPanel(GameObject& safeArea, MacTitleScene& c) {
  auto* panel = AddRect(safeArea, "NoInternetPanel", {0.5f, 0.5f}, {0, 0}, {1000, 520});
  ModalBackdrop(*panel);
  KeyLabel(*panel, "Title", "DialogTitle", LKeys::NONET, {0.5f, 1}, {0, -30}, {860, 70});
  KeyLabel(*panel, "Body", "Body", LKeys::CHECKCONNECTION, {0.5f, 1}, {0, -130}, {860, 160});
  ActionButton(*panel, "OkButton", LKeys::OK, "Primary", {0.5f, 0}, {0, 60}, {360, 96}, c,
               &MacTitleScene::hideNoInternetDialog);
  c.mNoInternetDlg = panel->GetHandle();
  panel->SetActive(false);
}

}  // namespace title_build
}  // namespace ruvo
