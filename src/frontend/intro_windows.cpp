// The windows of the main menu: the guest login (name and avatar row), the bet window in its two looks
// and the two private-room windows.
#include <memory>

#include "cards/game.h"
#include "frontend/intro_build.h"
#include "frontend/mac_title_build.h"
#include "frontend/room_type_screen.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/layout.h"
#include "platform/canvas/scroll_view.h"
#include "ui/sprite_library.h"
#include "ui/ui_build.h"
#include "ui/ui_framework.h"

namespace ruvo::intro_build {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;

namespace {

// A tile exactly fills the avatar row: the row is 180 high with 15 of padding above and below, so
// 180 - 15 - 15 = 150. Changing one of the three means changing the others.
constexpr float kTile = 150, kTileGap = 18;

// The tile colours of the guest avatars, per skin (skin 2 has its own look).
std::shared_ptr<ZelkUiFramework::UIColorStyle> TileColors(engine::Color normal, engine::Color skin2) {
  // Each of the 11 entries starts with the normal colour, then entry 2 alone is replaced. The
  // assign has to come first, because it creates the entry that the next line writes to.
  auto style = std::make_shared<ZelkUiFramework::UIColorStyle>();
  style->styles.assign(11, ZelkUiFramework::ColorStyle{normal});
  style->styles[2].color = skin2;
  return style;
}

// Turns an action on the controller into a callback without arguments. The closure holds a handle,
// not the reference `c`, and tests it on each call, so a click that arrives after the controller
// is gone does nothing.
template <class Action>
std::function<void()> Call(IntroScreenUIController& c, Action action) {
  auto self = c.HandleAs<IntroScreenUIController>();
  return [self, action] {
    if (self) action(*self);
  };
}

// One avatar tile: its background (the selection colour) and the face; a tap selects it.
UIGuestAvatar* AvatarTile(GameObject& parent, const std::string& name) {
  // The face is 24 smaller than the tile (150 - 24 = 126), which leaves a 12 wide border where the
  // background colour stays visible around it. That border is what shows the selection.
  auto* tile = AddRect(parent, name, {0, 0.5f}, {0, 0}, {kTile, kTile});
  auto* bg = AddImage(*tile, {0.2f, 0.24f, 0.3f, 1}, 22);
  auto* face = AddRect(*tile, "Face", {0.5f, 0.5f}, {0, 0}, {kTile - 24, kTile - 24});
  auto* image = AddImage(*face, {0.5f, 0.55f, 0.6f, 1}, -1);
  image->preserveAspect = true;
  // The face lets presses through to the tile's background, which belongs to the object that
  // carries the button.
  image->raycastTarget = false;
  auto* avatar = tile->AddComponent<UIGuestAvatar>();
  avatar->avatarSprite = image->HandleAs<canvas::Image>();
  avatar->bgSprite = bg->HandleAs<canvas::Image>();
  auto* button = tile->AddComponent<canvas::Button>();
  button->tint = false;  // the background's colour is the selection mark
  // The click handler looks up `onTap` when the tap happens, so the callback may be assigned after
  // the tile is built. Until then a tap is ignored.
  auto ref = avatar->HandleAs<UIGuestAvatar>();
  tile->AddComponent<SubscriptionHolder>()->subscriptions.push_back(button->onClick.Subscribe([ref] {
    if (ref && ref->onTap) ref->onTap();
  }));
  return avatar;
}

// A row of three options (a player count or a stake): each a bright/grey card with a caption and a
// highlight ring, captioned by `captionKeys` (or the value); `onPick` gets the option's value.
void OptionRow(GameObject& window, const std::string& name, float top, const std::array<int, 3>& values,
               const LKeys* captionKeys, std::array<engine::Handle<GameObject>, 3>& options,
               std::array<engine::Handle<GameObject>, 3>& highlights, const std::function<void(int)>& onPick,
               bool ios) {
  // Three cards and two gaps fit the 860 wide row in both looks: 3 * 270 + 2 * 16 = 842 for iOS
  // and 3 * 250 + 2 * 40 = 830 otherwise. The layout only places the cards; their sizes stay as
  // given.
  auto* row = AddRect(window, name, {0.5f, 1}, {0, top}, {860, ios ? 96.0f : 130.0f});
  auto* layout = row->AddComponent<canvas::HorizontalLayoutGroup>();
  layout->spacing = ios ? 16 : 40;
  layout->childControlWidth = false;
  layout->childControlHeight = false;
  layout->childAlignment = {0.5f, 0.5f};
  for (size_t i = 0; i < values.size(); ++i) {
    const int value = values[i];
    const Vec2 size = ios ? Vec2{270, 90} : Vec2{250, 124};
    auto* option = AddRect(*row, "Option" + std::to_string(value), {0, 0.5f}, {0, 0}, size);
    // The ring reaches 6 beyond the card on each side and starts hidden. The owner shows it later
    // through the handle stored in `highlights`.
    auto* ring = AddStretched(*option, "Highlight", -6);
    auto* ringImage = AddImage(*ring, {1.0f, 0.82f, 0.25f, 1}, ios ? 51 : 24);
    ringImage->outline = 5;
    ringImage->raycastTarget = false;
    ring->SetActive(false);
    // The card is a picture, so the bright/grey tint of the chosen and other options shows on it.
    auto* card = AddImage(*option, {1, 1, 1, 1}, ios ? 45 : 18);
    card->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(ios ? "button_secondary" : "button_primary",
                                                                 int(size.x), int(size.y));
    auto* label = AddStretched(*option, "Label", 6);
    // Player counts are words of the language; stakes are plain numbers.
    if (captionKeys)
      ZelkUiFramework::AddLabel(*label, "ButtonText", "", captionKeys[i]);
    else
      ZelkUiFramework::AddLabel(*label, "ButtonText", std::to_string(value));
    auto* button = option->AddComponent<canvas::Button>();
    button->tint = false;  // the bright or grey look is the choice
    // The closure keeps its own copies of `onPick` and `value`, so the callback passed in need not
    // outlive this call, and each card reports its own number.
    option->AddComponent<SubscriptionHolder>()->subscriptions.push_back(
        button->onClick.Subscribe([onPick, value] { onPick(value); }));
    title_build::AddFocusRing(*option, 18);
    // Both arrays are filled in the order of `values`, so one index means the same choice in all
    // three.
    options[i] = option->GetHandle();
    highlights[i] = ring->GetHandle();
  }
}

}  // namespace

// Builds a clipped 900 wide view over a content object that grows with its tiles. Five tiles need
// 2 * 15 + 5 * 150 + 4 * 18 = 852 and fit; six need 1020, so the row has to scroll. The caller
// gets both objects: the scroll view to move and the content to add tiles to.
std::pair<canvas::ScrollRect*, GameObject*> AvatarRow(GameObject& window, Vec2 position) {
  auto* view = AddRect(window, "AvatarScrollView", {0.5f, 1}, position, {900, 180});
  // The faint backdrop takes presses, so a drag that begins in the gap between two tiles still
  // lands on the scroll view.
  AddImage(*view, {0, 0, 0, 0.25f}, 18)->raycastTarget = true;
  view->AddComponent<canvas::RectMask>();
  auto* scroll = view->AddComponent<canvas::ScrollRect>();
  scroll->horizontal = true;
  scroll->vertical = false;
  auto* content = AddRect(*view, "Content", {0, 0.5f}, {0, 0}, {0, 180});
  // With the pivot on the left edge, the content grows to the right as the fitter widens it from
  // 0, and the first tile keeps its place.
  content->GetTransform().SetPivot({0, 0.5f});
  auto* row = content->AddComponent<canvas::HorizontalLayoutGroup>();
  row->padding = {15, 15, 15, 15};
  row->spacing = kTileGap;
  row->childControlWidth = false;
  row->childControlHeight = false;
  row->childAlignment = {0, 0.5f};
  content->AddComponent<canvas::ContentSizeFitter>()->fitWidth = true;
  scroll->content = content->GetHandle();
  return {scroll, content};
}

void BuildGuestLoginWindow(GameObject& safeArea, IntroScreenUIController& c) {
  // No close button: the back key goes back to the language choice.
  auto* window = Window(safeArea, "GuestLoginWindow", UIWindows::GuestLoginWindow, {1000, 760},
                        LKeys::LOGINASGUEST, c, nullptr);
  KeyLabel(*window, "NameCaption", "Body", LKeys::ENTERTHEGUESTNAME, {0.5f, 1}, {0, -120}, {860, 60});
  c._guestNameInputField =
      TextField(*window, "NameField", LKeys::ENTERTHEGUESTNAME, {0.5f, 1}, {0, -190}, {700, 92}, 16)
          ->HandleAs<canvas::InputField>();
  KeyLabel(*window, "AvatarCaption", "Caption", LKeys::CHOOSE, {0.5f, 1}, {0, -310}, {860, 50});
  const auto [scroll, content] = AvatarRow(*window, {0, -370});
  c._avatarScrollView = scroll->HandleAs<canvas::ScrollRect>();
  c._guestAvatarParent = content->GetHandle();
  // The template is made by the same function as the tiles from the factory below and is a child
  // of the same content object.
  c._guestAvatarTemplate = AvatarTile(*content, "AvatarTemplate")->GetGameObject().GetHandle();
  // AvatarTile is local to this file, so the controller gets this function to create tiles with.
  // Index 0 gives an object named "Avatar0".
  c.guestAvatarTileFactory = [](GameObject& parent, int index) {
    return AvatarTile(parent, "Avatar" + std::to_string(index));
  };
  c._guestAvatarSelectedColor = TileColors({0.25f, 0.8f, 0.55f, 1}, {0.3f, 0.62f, 1.0f, 1});
  // The first colour here equals the background that AvatarTile gives a new tile, so a fresh tile
  // already looks deselected, except in skin 2. Keep the two in step.
  c._guestAvatarDeselectedColor = TileColors({0.2f, 0.24f, 0.3f, 1}, {0.16f, 0.2f, 0.3f, 1});
  Button(*window, "SubmitButton", LKeys::SUBMIT, "Primary", {0.5f, 0}, {0, 50}, {420, 96},
         Call(c, [](IntroScreenUIController& s) { s.SubmitUserName(); }));
}

// `ios` decides the window's id and name, the look of the cards and which controller field
// receives the screen. Everything else is shared, so a change here affects both looks.
void BuildBetWindow(GameObject& safeArea, IntroScreenUIController& c, bool ios) {
  const UIWindows id = ios ? UIWindows::BetSelectionWindowIOS : UIWindows::BetSelectionWindow;
  auto* window = Window(safeArea, ios ? "BetSelectionWindowIOS" : "BetSelectionWindow", id, {1000, 720},
                        LKeys::SELECTNUMPLAYERS, c,
                        Call(c, [](IntroScreenUIController& s) { s.onHideRoomTypeScreen(); }));
  auto* screen = window->AddComponent<RoomTypeScreen>();
  auto ref = screen->HandleAs<RoomTypeScreen>();
  // OptionRow pairs these captions with `kPlayerOptions` by index, so the order here has to follow
  // the order of the values there.
  const LKeys counts[] = {LKeys::PLAYERS2, LKeys::PLAYERS3, LKeys::PLAYERS4};
  OptionRow(
      *window, "Players", -130, kPlayerOptions, counts, screen->mPlayerToggles, screen->mAnimsPlayer,
      [ref](int n) {
        if (ref) ref->onPlayersChanged(n);
      },
      ios);
  KeyLabel(*window, "StakeTitle", "DialogTitle", LKeys::SELECTBET, {0.5f, 1}, {0, -300}, {860, 70});
  // Passing null for the captions makes the row print the stakes themselves. Taps go to the screen
  // component through its handle, while the row fills that component's own toggle and highlight
  // arrays.
  OptionRow(
      *window, "Stakes", -390, kStakeOptions, nullptr, screen->mBetToggles, screen->mAnimsBet,
      [ref](int bet) {
        if (ref) ref->onBetChanged(bet);
      },
      ios);
  Button(*window, "PlayButton", LKeys::CONTINUE, "Primary", {0.5f, 0}, {0, 50}, {460, 96},
         Call(c, [](IntroScreenUIController& s) { s.onLoadGameScene(); }));
  (ios ? c.mBeteSelWindowIOS : c.mBeteSelWindow) = ref;
}

void BuildPrivateRoomWindows(GameObject& safeArea, IntroScreenUIController& c) {
  // One callback serves both windows, so closing either of them runs the controller's HandleBack.
  auto back = Call(c, [](IntroScreenUIController& s) { s.HandleBack(); });
  {
    auto* window = Window(safeArea, "PvtRoomTypeWindow", UIWindows::PvtRoomTypeWindow, {1000, 640},
                          LKeys::PLAYWTHFRIENDS, c, back);
    KeyLabel(*window, "Body", "Body", LKeys::WHATTODO, {0.5f, 1}, {0, -120}, {860, 70});
    // Each of the two windows has its own component with its own stake arrays. A stake tapped here
    // is reported to this component only, and the join window below gets its own.
    auto* options = window->AddComponent<PvtRoomTypeWindow>();
    auto ref = options->HandleAs<PvtRoomTypeWindow>();
    OptionRow(
        *window, "Stakes", -220, kStakeOptions, nullptr, options->mBetToggles, options->mAnimsBet,
        [ref](int bet) {
          if (ref) ref->onBetChanged(bet);
        },
        false);
    Button(*window, "CreateRoomButton", LKeys::CREATEROOM, "Primary", {0.5f, 0}, {-220, 60}, {400, 96},
           Call(c, [](IntroScreenUIController& s) { s.createPrivateRoom(); }));
    Button(*window, "JoinRoomButton", LKeys::JOINROOM, "Secondary", {0.5f, 0}, {220, 60}, {400, 96},
           Call(c, [](IntroScreenUIController& s) { s.joinPrivateRoom(); }));
    c.mPvtRoomTypeWindow = ref;
  }
  {
    auto* window = Window(safeArea, "PvtRoomJoinWindow", UIWindows::PvtRoomJoinWindow, {1000, 640},
                          LKeys::ROOMCODE, c, back);
    auto* options = window->AddComponent<PvtRoomJoinScreen>();
    auto ref = options->HandleAs<PvtRoomJoinScreen>();
    OptionRow(
        *window, "Stakes", -130, kStakeOptions, nullptr, options->mBetToggles, options->mAnimsBet,
        [ref](int bet) {
          if (ref) ref->onBetChanged(bet);
        },
        false);
    // The join button carries no text of its own: it calls a controller method without arguments,
    // and this handle gives the controller access to the typed code.
    c.mRoomCodeInputField =
        TextField(*window, "RoomCodeField", LKeys::ENTERROOMCODE, {0.5f, 1}, {0, -310}, {520, 100}, 8)
            ->HandleAs<canvas::InputField>();
    Button(*window, "JoinButton", LKeys::JOIN, "Primary", {0.5f, 0}, {0, 50}, {420, 96},
           Call(c, [](IntroScreenUIController& s) { s.onJoinPrivateGameFromField(); }));
    c.mPvtRoomJoinScreen = ref;
  }
}

}  // namespace ruvo::intro_build
