// The objects of the desktop title: canvas, background, logo, profile, the menu buttons, the music and
// sound switches and the version; the windows come from mac_title_panels.cpp.
#include "backend/player_preference.h"
#include "cards/game.h"
#include "cards/game_manager.h"
#include "common/sound_manager.h"
#include "frontend/mac_title_build.h"
#include "frontend/mac_title_scene.h"
#include "frontend/title_keyboard.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/layout.h"
#include "platform/canvas/screen.h"
#include "platform/engine/engine.h"
#include "ui/sprite_library.h"
#include "ui/style_library.h"
#include "ui/ui_build.h"
#include "ui/ui_image.h"
#include "ui/ui_layout.h"

namespace ruvo {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;
using ZelkUiFramework::SpriteLibrary;
using ZelkUiFramework::StyleLibrary;

namespace title_build {

// Fills in a button definition, lets AddButton create the object, then connects the click to a
// member function of the controller. The listener holds a handle to the controller and skips the
// call once that is gone.
ZelkUiFramework::UIButton* ActionButton(GameObject& parent, const std::string& name, LKeys key,
                                        const std::string& style, Vec2 anchor, Vec2 position, Vec2 size,
                                        MacTitleScene& controller, void (MacTitleScene::*action)()) {
  ZelkUiFramework::ButtonOptions buttonDef;
  buttonDef.name = name;
  buttonDef.key = key;
  buttonDef.style = style;
  buttonDef.anchor = anchor;
  buttonDef.position = position;
  buttonDef.size = size;
  auto* button = ZelkUiFramework::AddButton(parent, buttonDef);
  auto self = controller.HandleAs<MacTitleScene>();
  button->AddListener([self, action] {
    // The inner parentheses are needed: a call binds tighter than `.*`, so without them the line
    // would try to call the member pointer itself.
    if (self) ((*self).*action)();
  });
  AddFocusRing(button->GetGameObject(), 16);
  return button;
}

// Builds the button from a round background and a glyph at 60 percent of its size: 110 gives a 66
// glyph, and 84 gives 50.4, for which the picture is requested at 50 because the size is cut to a
// whole number.
GameObject* IconButton(GameObject& parent, const std::string& name, const std::string& icon, Vec2 anchor,
                       Vec2 position, float size, MacTitleScene& controller,
                       void (MacTitleScene::*action)()) {
  auto* o = AddRect(parent, name, anchor, position, {size, size});
  auto* bg = AddImage(*o, {1, 1, 1, 1}, -1);
  bg->sprite = SpriteLibrary::Current().Get("button_round", int(size), int(size));
  // Without the round picture the background would be plain white, and the white glyph could not
  // be seen on it. The grey keeps the button readable.
  if (!bg->sprite) bg->color = {0.29f, 0.33f, 0.41f, 1};
  auto* glyph = AddRect(*o, "Icon", {0.5f, 0.5f}, {0, 0}, {size * 0.6f, size * 0.6f});
  auto* image = AddImage(*glyph, {1, 1, 1, 1});
  image->sprite = SpriteLibrary::Current().Get(icon, int(size * 0.6f), int(size * 0.6f));
  image->raycastTarget = false;
  auto* button = o->AddComponent<canvas::Button>();
  auto self = controller.HandleAs<MacTitleScene>();
  // The subscription is stored on the button's own object, so the click stays connected for as
  // long as the button exists.
  auto* keep = o->AddComponent<SubscriptionHolder>();
  keep->subscriptions.push_back(button->onClick.Subscribe([self, action] {
    if (self) ((*self).*action)();
  }));
  AddFocusRing(*o, -1);
  return o;
}

// Returns the object that carries the label, so a caller can adjust its text component afterwards,
// as BuildProfile does for the alignment.
GameObject* KeyLabel(GameObject& parent, const std::string& name, const std::string& textStyle, LKeys key,
                     Vec2 anchor, Vec2 position, Vec2 size) {
  auto* o = AddRect(parent, name, anchor, position, size);
  ZelkUiFramework::AddLabel(*o, textStyle, "", key);
  return o;
}

// The ring reaches 8 beyond the element and its corners are rounder by 6, so a radius of 16
// becomes 22 and the curves stay roughly parallel. A negative radius, used for round elements, is
// passed on as -1 instead of being added to. The ring takes no presses and starts inactive.
void AddFocusRing(GameObject& element, float cornerRadius) {
  auto* ring = AddStretched(element, "FocusRing", -8);
  auto* image = AddImage(*ring, {1.0f, 0.82f, 0.25f, 1}, cornerRadius < 0 ? -1 : cornerRadius + 6);
  image->outline = 6;
  image->raycastTarget = false;
  ring->SetActive(false);
}

// The managers are created only when no instance exists, so entering a menu scene again keeps the
// ones already running.
MenuRoot MenuSceneRoot(engine::Scene& scene, const std::string& rootName) {
  if (!GameManager::instance()) scene.CreateObject("GameManager")->AddComponent<GameManager>();
  // The saved switches are applied before a sound manager may be created, so a new one starts with
  // the player's choice already set. This also runs when a manager has survived from an earlier
  // scene.
  SoundManager::setSwitches(PlayerPreference::soundSwitches());
  if (!SoundManager::instance()) scene.CreateObject("SoundManager")->AddComponent<SoundManager>();

  auto* root = scene.CreateObject(rootName);
  root->GetTransform().MakeRect();
  auto* canvas = root->AddComponent<canvas::Canvas>();
  canvas->referenceResolution = {1920, 1080};
  canvas->matchWidthOrHeight = 0.5f;
  auto* scaler = root->AddComponent<ZelkUiFramework::UIRootScaler>();
  // The callback has to be in place before Init. It asks for the aspect on each call instead of
  // storing a number, so a resized window is taken into account.
  scaler->uiCam = [] { return double(canvas::Screen::Aspect()); };
  scaler->Init();

  auto* background = AddStretched(*root, "Background");
  auto* bg = AddImage(*background, {0.1f, 0.13f, 0.17f, 1});
  bg->sprite = SpriteLibrary::Current().Get("title_background", 1920, 1080);
  // The dark colour above is only the fallback for a missing picture. White tinting lets a found
  // picture show in its own colours.
  if (bg->sprite) bg->color = {1, 1, 1, 1};
  bg->raycastTarget = false;
  return {root, bg};
}

// The image has to exist before the style component refreshes it, and the style has to be set
// before UpdateGraphic. The colour given here is what the image starts with.
void PanelBackground(GameObject& object) {
  AddImage(object, {0.18f, 0.22f, 0.28f, 0.97f}, 18);
  auto* style = object.AddComponent<ZelkUiFramework::UIImage>();
  style->style = StyleLibrary::Current().Image("Panel");
  style->UpdateGraphic();
}

}  // namespace title_build

namespace {

using title_build::ActionButton;
using title_build::KeyLabel;

// A picture for decoration only: it keeps its proportions inside `size` and lets presses through,
// so an icon laid over a switch does not block it.
GameObject* Sprite(GameObject& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                   Vec2 position, Vec2 size) {
  auto* o = AddRect(parent, name, anchor, position, size);
  auto* image = AddImage(*o, {1, 1, 1, 1});
  image->sprite = SpriteLibrary::Current().Get(sprite, int(size.x), int(size.y));
  image->preserveAspect = true;
  image->raycastTarget = false;
  return o;
}

void BuildProfile(GameObject& screen, MacTitleScene& c) {
  auto* panel = AddRect(screen, "ProfilePanel", {0, 1}, {48, -48}, {560, 180});
  title_build::PanelBackground(*panel);
  Sprite(*panel, "AvatarFrame", "avatar_frame", {0, 0.5f}, {20, 0}, {150, 150});
  // The avatar is centred in its frame: the frame starts at 20 and is 150 wide, so a 120 wide
  // avatar starts at 20 + (150 - 120) / 2 = 35. Moving or resizing one means recalculating the
  // other.
  auto* avatar = AddRect(*panel, "Avatar", {0, 0.5f}, {35, 0}, {120, 120});
  auto* image = AddImage(*avatar, {0.5f, 0.55f, 0.6f, 1}, -1);
  image->raycastTarget = false;
  c.mAvatar = image->HandleAs<canvas::Image>();
  auto* caption = KeyLabel(*panel, "Caption", "Caption", LKeys::PLAYER, {0, 1}, {196, -28}, {340, 40});
  // This relies on the label's text component being on the object that KeyLabel returns; the
  // result is used without a null check.
  caption->GetComponent<canvas::Text>()->align = canvas::HAlign::Left;
  auto* name = AddRect(*panel, "Name", {0, 0}, {196, 34}, {340, 80});
  auto* ui = ZelkUiFramework::AddLabel(*name, "DialogTitle", "");
  ui->label->align = canvas::HAlign::Left;
  c.mName = ui->label;
  c.mProfileDlg = panel->GetHandle();
}

// A switch drawn as a round icon button: the "on" icon while the sound plays, the struck-out one while
// the toggle is on (that sound is off).
canvas::Toggle* SoundSwitch(GameObject& parent, const std::string& name, const std::string& icon,
                            Vec2 position) {
  const float size = 110;
  auto* o = AddRect(parent, name, {1, 1}, position, {size, size});
  auto* bg = AddImage(*o, {1, 1, 1, 1}, -1);
  bg->sprite = SpriteLibrary::Current().Get("button_round", int(size), int(size));
  if (!bg->sprite) bg->color = {0.29f, 0.33f, 0.41f, 1};
  auto* onIcon = Sprite(*o, "IconOn", icon, {0.5f, 0.5f}, {0, 0}, {66, 66});
  // The struck-out picture is found by suffix, so "icon_music" needs an "icon_music_off" beside it
  // in the sprite library.
  auto* offIcon = Sprite(*o, "IconOff", icon + "_off", {0.5f, 0.5f}, {0, 0}, {66, 66});
  auto* toggle = o->AddComponent<canvas::Toggle>();
  // The two icons are driven from opposite sides: the toggle shows its graphic while it is on, and
  // SwitchIcons shows the other icon while it is off. SwitchIcons reads the state only when
  // Refresh runs, so Refresh is needed again after each change.
  toggle->graphic = offIcon->GetHandle();
  auto* swap = o->AddComponent<SwitchIcons>();
  swap->whileOff = onIcon->GetHandle();
  title_build::AddFocusRing(*o, -1);
  return toggle;
}

// The column places the buttons in the order they are created, which is why they all pass position
// {0, 0}. Four buttons need 4 * 96 + 3 * 26 = 462 of the 470 available; a fifth would need 584, so
// the menu would have to grow.
void BuildMenu(GameObject& screen, MacTitleScene& c) {
  auto* menu = AddRect(screen, "Menu", {0.5f, 0.5f}, {0, -150}, {640, 470});
  auto* column = menu->AddComponent<canvas::VerticalLayoutGroup>();
  column->spacing = 26;
  column->childControlWidth = true;
  column->childForceExpandWidth = true;
  column->childControlHeight = false;
  column->childAlignment = {0.5f, 1};
  const Vec2 size{640, 96};
  c.mOfflineBtn = ActionButton(*menu, "PlayOfflineButton", LKeys::OFFLINE, "Primary", {0.5f, 1}, {0, 0}, size,
                               c, &MacTitleScene::onPlayOfflineGame)
                      ->HandleAs<ZelkUiFramework::UIButton>();
  c.mOnlineBtn = ActionButton(*menu, "PlayOnlineButton", LKeys::ONLINE, "Secondary", {0.5f, 1}, {0, 0}, size,
                              c, &MacTitleScene::onPlayOnlineGame)
                     ->HandleAs<ZelkUiFramework::UIButton>();
  c.mFriendsBtn = ActionButton(*menu, "PlayWithFriendsButton", LKeys::PLAYWTHFRIENDS, "Secondary", {0.5f, 1},
                               {0, 0}, size, c, &MacTitleScene::onPlayWithFriends)
                      ->HandleAs<ZelkUiFramework::UIButton>();
  c.mQuitBtn = ActionButton(*menu, "QuitButton", LKeys::QUIT, "Danger", {0.5f, 1}, {0, 0}, size, c,
                            &MacTitleScene::showQuitDialog)
                   ->HandleAs<ZelkUiFramework::UIButton>();
}

}  // namespace

// Builds from the outside in: root, safe area, controller, page, windows. The controller comes
// before the page because the builders that follow store their handles in it and bind their
// buttons to it.
void buildMacTitleScene(engine::Scene& scene) {
  const auto [root, bg] = title_build::MenuSceneRoot(scene, "TitleCanvas");
  // The picture may be distorted to cover the whole canvas, so no bare strips remain at other
  // window shapes.
  bg->preserveAspect = false;

  auto* safe = AddStretched(*root, "SafeArea");
  safe->AddComponent<ZelkUiFramework::SafeArea>();

  // The controller has its own object under the root, beside the safe area, so hiding the page or
  // a window does not deactivate it.
  auto* controllerObject = root->CreateChild("TitleController");
  auto* controller = controllerObject->AddComponent<MacTitleScene>();
  controllerObject->AddComponent<TitleKeyboard>()->title = controller->HandleAs<MacTitleScene>();

  auto* page = AddStretched(*safe, "TitleScreen");
  page->AddComponent<canvas::CanvasGroup>();
  auto* screen = page->AddComponent<UIScreen>();
  screen->screenName = UIScreens::MainMenuScreen;
  screen->panelEntryPos = {0, -200};
  screen->panelExitPos = {0, 200};
  screen->showBannerAd = false;

  Sprite(*page, "Logo", "logo", {0.5f, 1}, {0, -70}, {640, 260});
  BuildProfile(*page, *controller);
  // The music switch is held in `mSoundToggle` and the effects switch in `mSfxToggle`. With the
  // settings button they form a row from the right edge at -48, -178 and -308: steps of 130, which
  // is a 110 wide button and a gap of 20.
  controller->mSoundToggle =
      SoundSwitch(*page, "MusicToggle", "icon_music", {-178, -48})->HandleAs<canvas::Toggle>();
  controller->mSfxToggle =
      SoundSwitch(*page, "SfxToggle", "icon_sound", {-48, -48})->HandleAs<canvas::Toggle>();
  controller->mSettingsBtn =
      title_build::IconButton(*page, "SettingsButton", "icon_settings", {1, 1}, {-308, -48}, 110, *controller,
                              &MacTitleScene::onSettingsClick)
          ->GetHandle();
  BuildMenu(*page, *controller);
  auto* version = AddRect(*page, "Version", {1, 0}, {-40, 30}, {300, 44});
  auto* versionLabel = ZelkUiFramework::AddLabel(*version, "Caption", "");
  versionLabel->label->align = canvas::HAlign::Right;
  controller->mVersion = versionLabel->label;

  // The windows are children of the safe area and not of the page, so they can stay visible when
  // the page is hidden.
  title_build::BuildPlayerCountWindow(*safe, *controller);
  title_build::BuildPrivateRoomWindow(*safe, *controller);
  title_build::BuildRoomCodeWindow(*safe, *controller);
  title_build::BuildNoInternetPanel(*safe, *controller);
  title_build::BuildSettingsWindow(*safe, *controller);
  // The background hangs under the root, outside the page, so the layout component needs this
  // handle to reach it.
  page->AddComponent<TitlePageLayout>()->background = bg->GetGameObject().GetHandle();

  // Inserting at the front makes the main menu the first screen in the list, even if other entries
  // are already there.
  controller->screens.insert(controller->screens.begin(), screen->HandleAs<UIScreen>());
}

}  // namespace ruvo
