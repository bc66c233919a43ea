// The objects of the main menu scene: canvas, background, the splash, the language choice and the main
// menu screens, the shared builders; the windows come from intro_windows.cpp. Every page is one centred
// column, so the same layout serves a wide window and a phone held upright.
#include <algorithm>

#include "backend/local_notification_handler.h"
#include "backend/player_preference.h"
#include "cards/game.h"
#include "cards/game_manager.h"
#include "common/sound_manager.h"
#include "frontend/game_redirect_system.h"
#include "frontend/intro_build.h"
#include "frontend/mac_title_build.h"
#include "frontend/recycling_list.h"
#include "frontend/ui_social_panels.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/layout.h"
#include "platform/canvas/screen.h"
#include "platform/canvas/scroll_view.h"
#include "platform/wire/fortune_wheel.h"
#include "ui/sprite_library.h"
#include "ui/ui_build.h"
#include "ui/ui_framework.h"
#include "ui/ui_layout.h"

namespace ruvo {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;
using ZelkUiFramework::SpriteLibrary;

namespace intro_build {

// Builds the main menu scene: small makers for buttons, labels, fields, windows and lists come
// first, then the pages made from them, and buildIntroScene puts everything together. The
// controller is the shared state, as builders store handles to their objects in it and register
// pages and windows in its lists, so it has to exist before they run. Pages and windows are
// created inactive and appear only when something activates them. The later builders also add
// pieces to the main menu page, which must therefore be built before them.
ZelkUiFramework::UIButton* Button(GameObject& parent, const std::string& name, LKeys key,
                                  const std::string& style, Vec2 anchor, Vec2 position, Vec2 size,
                                  std::function<void()> action) {
  ZelkUiFramework::ButtonOptions options;
  options.name = name;
  options.key = key;
  options.style = style;
  options.anchor = anchor;
  options.position = position;
  options.size = size;
  auto* button = ZelkUiFramework::AddButton(parent, options);
  // A null action leaves the button without a listener, to be attached later, as CheckForPeboAds
  // does for the download button. Adding the empty function itself would throw when it was called.
  if (action) button->AddListener(std::move(action));
  title_build::AddFocusRing(button->GetGameObject(), 16);
  return button;
}

// Takes a literal caption where Button takes a text key, so the words stay the same in every game
// language. The language choice relies on this.
ZelkUiFramework::UIButton* TextButton(GameObject& parent, const std::string& name, const std::string& caption,
                                      const std::string& style, Vec2 anchor, Vec2 position, Vec2 size,
                                      std::function<void()> action) {
  ZelkUiFramework::ButtonOptions options;
  options.name = name;
  options.label = caption;
  options.style = style;
  options.anchor = anchor;
  options.position = position;
  options.size = size;
  auto* button = ZelkUiFramework::AddButton(parent, options);
  if (action) button->AddListener(std::move(action));
  title_build::AddFocusRing(button->GetGameObject(), 16);
  return button;
}

GameObject* KeyLabel(GameObject& parent, const std::string& name, const std::string& textStyle, LKeys key,
                     Vec2 anchor, Vec2 position, Vec2 size) {
  auto* o = AddRect(parent, name, anchor, position, size);
  // The literal text stays empty because the key supplies the words. The caller gets the object
  // and not the label, so it can still change the layout, as Window does with its title.
  ZelkUiFramework::AddLabel(*o, textStyle, "", key);
  return o;
}

GameObject* Picture(GameObject& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                    Vec2 position, Vec2 size) {
  auto* o = AddRect(parent, name, anchor, position, size);
  auto* image = AddImage(*o, {1, 1, 1, 1});
  // The sprite is requested at the size of the rectangle, with fractions cut off, so it is drawn
  // for the place it fills.
  image->sprite = SpriteLibrary::Current().Get(sprite, int(size.x), int(size.y));
  image->preserveAspect = true;
  // Pictures often lie on top of buttons, so they must let the tap through to what is beneath.
  image->raycastTarget = false;
  return o;
}

canvas::InputField* TextField(GameObject& parent, const std::string& name, LKeys placeholder, Vec2 anchor,
                              Vec2 position, Vec2 size, int limit) {
  auto* field = AddRect(parent, name, anchor, position, size);
  AddImage(*field, {0.96f, 0.97f, 0.98f, 1}, 14);
  auto* textObject = AddStretched(*field, "Text", 0);
  auto* text = canvas::AddText(*textObject, "", 44, {0.1f, 0.12f, 0.16f, 1});
  // The text stays on one line, and the margin keeps it off the rounded edge: a field 400 wide
  // leaves 364 for the text.
  text->wrap = false;
  text->margin = {18, 0, 18, 0};
  auto* holderObject = AddStretched(*field, "Placeholder", 0);
  auto* holder = ZelkUiFramework::AddLabel(*holderObject, "InputPlaceholder", "", placeholder);
  auto* input = field->AddComponent<canvas::InputField>();
  // The input component works on the two child texts, so both are made before it is wired up.
  input->textComponent = text->HandleAs<canvas::Text>();
  input->placeholder = holder->label;
  // The limit must not be negative, since the cast would turn -1 into a huge number and so into no
  // limit at all.
  input->characterLimit = size_t(limit);
  title_build::AddFocusRing(*field, 14);
  return input;
}

// Makes an inactive window with dim layer, panel, title and optional close button, and registers
// it with the controller. The caller adds the contents to the returned object and has no
// registration to do.
GameObject* Window(GameObject& safeArea, const std::string& name, UIWindows id, Vec2 size, LKeys title,
                   IntroScreenUIController& c, std::function<void()> onClose) {
  auto* window = AddRect(safeArea, name, {0.5f, 0.5f}, {0, 0}, size);
  window->AddComponent<canvas::CanvasGroup>();
  auto* ui = window->AddComponent<UIWindow>();
  // ShowWindow and HideWindow address the window by this id, so each window needs its own.
  ui->windowName = id;
  // With y pointing up, the window comes from below and leaves the same way. One 680 high and
  // centred at -1300 has its top edge at -960, well under the middle of the screen.
  ui->panelEntryPos = {0, -1300};
  ui->panelExitPos = {0, -1300};
  ui->showBannerAd = false;
  // The dim layer reaches far past any screen, so nothing behind an open window takes a tap.
  auto* blocker = AddRect(*window, "Blocker", {0.5f, 0.5f}, {0, 0}, {4000, 4000});
  // Added before the panel and the contents so that it lies beneath them; added later, it would
  // cover the window's own buttons.
  AddImage(*blocker, {0, 0, 0, 0.5f});
  title_build::PanelBackground(*AddStretched(*window, "Background"));
  auto* heading = KeyLabel(*window, "Title", "DialogTitle", title, {0.5f, 1}, {0, -30}, {size.x - 260, 70});
  // Tied to both top corners, the title follows the window's width. In a window 1000 wide it gets
  // 740, which leaves 130 on each side, enough for the close button's 84 and its margin of 24.
  heading->GetTransform().SetAnchors({0, 1}, {1, 1});
  heading->GetTransform().SetSizeDelta({-260, 70});
  // Without a close action there is no close button, and the window has to be closed by its own
  // contents or by code.
  if (onClose) {
    auto* close = AddRect(*window, "CloseButton", {1, 1}, {-24, -24}, {84, 84});
    auto* bg = AddImage(*close, {1, 1, 1, 1}, -1);
    bg->sprite = SpriteLibrary::Current().Get("button_round", 84, 84);
    // If the skin has no such sprite, a dark fill keeps the button visible behind its icon.
    if (!bg->sprite) bg->color = {0.29f, 0.33f, 0.41f, 1};
    auto* glyph = Picture(*close, "Icon", "icon_close", {0.5f, 0.5f}, {0, 0}, {50, 50});
    glyph->GetComponent<canvas::Image>()->raycastTarget = false;
    auto* button = close->AddComponent<canvas::Button>();
    // The holder sits on the button's own object, so the subscription is kept as long as the
    // button exists and goes with it.
    close->AddComponent<SubscriptionHolder>()->subscriptions.push_back(
        button->onClick.Subscribe(std::move(onClose)));
    title_build::AddFocusRing(*close, -1);
  }
  // The controller keeps a handle, not ownership; the window itself belongs to the scene.
  c.windows.push_back(ui->HandleAs<UIWindow>());
  window->SetActive(false);
  return window;
}

// Makes a scrolling list that fills the window apart from the given strips at the top and bottom.
// The caller gets the list component and still has to supply the rows.
RecyclingList* List(GameObject& window, const std::string& name, float top, float bottom, float rowHeight) {
  auto* view = AddRect(window, name, {0.5f, 1}, {0, 0}, {0, 0});
  auto& t = view->GetTransform();
  t.SetAnchors({0, 0}, {1, 1});
  t.SetPivot({0.5f, 1});
  t.SetAnchoredPosition({0, -top});
  // The view is stretched over the window and hangs from its top edge, so the size is an amount
  // taken off the parent. In a window of 1000 by 680 with top 120 and bottom 100 it becomes 920 by
  // 460, starting 120 below the top and ending 100 above the bottom.
  t.SetSizeDelta({-80, -(top + bottom)});
  // The backdrop takes touches, so a drag that begins between two rows still lands on the list.
  AddImage(*view, {0, 0, 0, 0.25f}, 18)->raycastTarget = true;
  // Clips rows that are partly scrolled out, which would otherwise be drawn over the title and the
  // buttons.
  view->AddComponent<canvas::RectMask>();
  auto* scroll = view->AddComponent<canvas::ScrollRect>();
  scroll->horizontal = false;
  auto* content = AddRect(*view, "Content", {0, 1}, {0, 0}, {0, 0});
  scroll->content = content->GetHandle();
  auto* list = view->AddComponent<RecyclingList>();
  list->scroll = scroll->HandleAs<canvas::ScrollRect>();
  list->rowHeight = rowHeight;
  return list;
}

}  // namespace intro_build

namespace {

using intro_build::KeyLabel;

// Keeps the background drawn at the window's own pixel size, so it covers a wide and an upright window
// without being stretched.
class CoverBackground : public engine::Component {
 public:
  // Compares the window's pixel size in each frame but asks for a new drawing only when it has
  // changed. A window of 1280 by 720 points at 2 pixels per point gives 2560 by 1440.
  void LateUpdate() override {
    const auto& screen = canvas::Screen::Get();
    const Vec2 pixels{screen.width * screen.pixelsPerPoint, screen.height * screen.pixelsPerPoint};
    if (pixels == pixels_) return;
    // Stored before the sprite is requested, so a missing sprite is not requested again in every
    // frame, only after the next change of size.
    pixels_ = pixels;
    if (auto* image = GetGameObject().GetComponent<canvas::Image>()) {
      // The limits bound the cost of the drawing and rule out an empty one: 5120 by 1440 is drawn
      // as 3840 by 1440, and a window reported as 0 by 0 as 320 by 240.
      image->sprite =
          SpriteLibrary::Current().Get("title_background", int(std::clamp(pixels.x, 320.0f, 3840.0f)),
                                       int(std::clamp(pixels.y, 240.0f, 3840.0f)));
      // Without a sprite the image keeps the colour it had, so a plain background remains instead
      // of a white one.
      if (image->sprite) image->color = {1, 1, 1, 1};
    }
  }

 private:
  // Starts at zero, which differs from any real window size, so the first frame draws the
  // background.
  Vec2 pixels_{};
};
using intro_build::Picture;
using ZelkUiFramework::LKeys;

// Makes an inactive page over the whole safe area. Unlike Window it does not register the page;
// each builder adds it to the controller's screens itself.
UIScreen* Screen(GameObject& safe, const std::string& name, UIScreens id) {
  auto* page = AddStretched(safe, name);
  page->AddComponent<canvas::CanvasGroup>();
  auto* screen = page->AddComponent<UIScreen>();
  screen->screenName = id;
  // Pages enter from 200 below and leave to 200 above, so a change of page moves upwards
  // throughout.
  screen->panelEntryPos = {0, -200};
  screen->panelExitPos = {0, 200};
  screen->showBannerAd = false;
  page->SetActive(false);
  return screen;
}

void BuildSplash(GameObject& safe, IntroScreenUIController& c) {
  auto* screen = Screen(safe, "SplashScreen", UIScreens::SplashScreen);
  auto& page = screen->GetGameObject();
  Picture(page, "Logo", "logo", {0.5f, 0.5f}, {0, 80}, {640, 260});
  auto* status = AddRect(page, "StatusLabel", {0.5f, 0.5f}, {0, -140}, {900, 60});
  // The controller keeps the label so that it can replace the loading text with another status.
  c.splashScreenStatusLabel = ZelkUiFramework::AddLabel(*status, "Body", "", LKeys::LOADING)->label;
  c.screens.push_back(screen->HandleAs<UIScreen>());
}

void BuildLanguageChoice(GameObject& safe, IntroScreenUIController& c) {
  auto* screen = Screen(safe, "LoginScreen", UIScreens::LoginScreen);
  auto& page = screen->GetGameObject();
  Picture(page, "Logo", "logo", {0.5f, 1}, {0, -60}, {560, 228});
  auto* group = AddRect(page, "LanguageButtons", {0.5f, 0.5f}, {0, -110}, {900, 560});
  KeyLabel(*group, "Title", "Heading", LKeys::SELECTLANGUAGE, {0.5f, 1}, {0, 0}, {880, 80});
  KeyLabel(*group, "Tip", "Caption", LKeys::TIPSELECTLANG, {0.5f, 1}, {0, -76}, {880, 76});
  // Each language in its own name, two to a row.
  struct Language {
    const char* name;
    const char* caption;
    // Points at the controller's own member, so the loop can store each button's handle without a
    // case for each language.
    engine::Handle<GameObject>* field;
  };
  const Language languages[] = {
      {"English", "English", &c._splashscreenLangButtonEnglish},
      {"French", "Français", &c._splashscreenLangButtonFrench},
      {"Italian", "Italiano", &c._splashscreenLangButtonItalian},
      {"Deutsch", "Deutsch", &c._splashscreenLangButtondeutsch},
      {"Portugues", "Português", &c._splashscreenLangButtonPortugues},
      {"Spanish", "Español", &c._splashscreenLangButtonSpanish},
  };
  // The count has to match the table above: a language added there gets no button until this
  // number grows too.
  for (int i = 0; i < 6; ++i) {
    // The remainder picks the column and the whole division the row. Entry 3 lands at 220, -320
    // and entry 5 at 220, -440; its lower edge at -536 still fits into the group's height of 560.
    const Vec2 position{float(i % 2) * 440 - 220, -200 - float(i / 2) * 120};
    // No action is attached here; the controller gets the handles and can attach one to each
    // button.
    auto* b = intro_build::TextButton(*group, languages[i].name, languages[i].caption, "Secondary", {0.5f, 1},
                                      position, {400, 96}, nullptr);
    *languages[i].field = b->GetGameObject().GetHandle();
  }
  // The page shows only the logo until the group is activated through the handle stored next.
  group->SetActive(false);
  c._selectLangButtons = group->GetHandle();
  c.screens.push_back(screen->HandleAs<UIScreen>());
}

// Builds the strip with avatar, name, level and coins, and hands it back so that the profile
// buttons can be added to it.
GameObject* BuildHeader(GameObject& page, IntroScreenUIController& c) {
  auto* header = AddRect(page, "Header", {0.5f, 1}, {0, -40}, {1000, 190});
  title_build::PanelBackground(*header);
  Picture(*header, "AvatarFrame", "avatar_frame", {0, 0.5f}, {20, 0}, {150, 150});
  // Centred in the frame: the frame spans 20 to 170 and the avatar 35 to 155.
  auto* avatar = AddRect(*header, "Avatar", {0, 0.5f}, {35, 0}, {120, 120});
  auto* image = AddImage(*avatar, {0.5f, 0.55f, 0.6f, 1}, -1);
  image->raycastTarget = false;
  c._mainMenuProfileImage = image->HandleAs<canvas::Image>();
  auto* name = AddRect(*header, "Name", {0, 1}, {196, -24}, {300, 70});
  auto* nameLabel = ZelkUiFramework::AddLabel(*name, "DialogTitle", "");
  nameLabel->label->align = canvas::HAlign::Left;
  c.mainMenuProfileNameLabel = nameLabel->label;
  // Level: the caption and the progress bar under the name.
  auto* level = AddRect(*header, "Level", {0, 0}, {196, 70}, {300, 40});
  auto* levelLabel = ZelkUiFramework::AddLabel(*level, "Caption", "");
  levelLabel->label->align = canvas::HAlign::Left;
  c.mainMenuLevelLabel = levelLabel->label;
  auto* slider = AddRect(*header, "LevelSlider", {0, 0}, {196, 30}, {300, 24});
  AddImage(*slider, {0.08f, 0.1f, 0.13f, 1}, 12)->raycastTarget = false;
  auto* fillObject = AddStretched(*slider, "Fill", 0);
  AddImage(*fillObject, {0.3f, 0.78f, 0.55f, 1}, 12)->raycastTarget = false;
  auto* ui = slider->AddComponent<UISlider>();
  ui->fill = fillObject->GetHandle();
  // The fill is assigned first, so the slider has a bar to set; it stays empty until the
  // controller puts in the real progress.
  ui->setValue(0);
  c._mainMenuProfileLevelSlider = ui->HandleAs<UISlider>();
  // Coins at the right.
  auto* coins = AddRect(*header, "Coins", {1, 0.5f}, {-24, 0}, {420, 96});
  // A corner radius of half the height of 96 gives the box fully round ends.
  AddImage(*coins, {0.08f, 0.1f, 0.13f, 1}, 48)->raycastTarget = false;
  Picture(*coins, "Icon", "icon_coins", {0, 0.5f}, {14, 0}, {68, 68});
  // Starts at 96, clear of the icon, which ends at 82, and ends at 396, inside the box's 420.
  auto* amount = AddRect(*coins, "Amount", {0, 0.5f}, {96, 0}, {300, 80});
  auto* amountLabel = ZelkUiFramework::AddLabel(*amount, "DialogTitle", "0");
  amountLabel->label->align = canvas::HAlign::Left;
  c.mainMenuCoinsLabel = amountLabel->label;
  return header;
}

void BuildMainMenu(GameObject& safe, IntroScreenUIController& c) {
  auto* screen = Screen(safe, "MainMenuScreen", UIScreens::MainMenuScreen);
  auto& page = screen->GetGameObject();
  // The header is built while the arguments are evaluated, so it exists before the profile buttons
  // are added to it.
  intro_build::BuildProfileButtons(page, *BuildHeader(page, c), c);
  Picture(page, "Logo", "logo", {0.5f, 1}, {0, -250}, {440, 180});
  auto* menu = AddRect(page, "Menu", {0.5f, 0.5f}, {0, -170}, {640, 420});
  auto* column = menu->AddComponent<canvas::VerticalLayoutGroup>();
  column->spacing = 26;
  column->childControlWidth = true;
  column->childForceExpandWidth = true;
  // The column sets position and width, but each button keeps its own height of 96. With the
  // spacing of 26, every button starts 122 below the one before, and the zero positions passed
  // below have no effect.
  column->childControlHeight = false;
  column->childAlignment = {0.5f, 1};
  auto self = c.HandleAs<IntroScreenUIController>();
  // Turns a controller method into a button action. The handle is copied into it because the
  // action outlives this function, and it is tested at each tap.
  auto call = [self](void (IntroScreenUIController::*action)()) {
    return [self, action] {
      if (self) ((*self).*action)();
    };
  };
  const Vec2 size{640, 96};
  intro_build::Button(*menu, "PlayOfflineButton", LKeys::OFFLINE, "Primary", {0.5f, 1}, {0, 0}, size,
                      call(&IntroScreenUIController::PlayOfflineGame));
  intro_build::Button(*menu, "PlayOnlineButton", LKeys::ONLINE, "Secondary", {0.5f, 1}, {0, 0}, size,
                      call(&IntroScreenUIController::PlayOnlineRandom));
  intro_build::Button(*menu, "PlayWithFriendsButton", LKeys::PLAYWTHFRIENDS, "Secondary", {0.5f, 1}, {0, 0},
                      size, call(&IntroScreenUIController::PlayOnlinePrivate));
  intro_build::Button(*menu, "QuitButton", LKeys::QUIT, "Danger", {0.5f, 1}, {0, 0}, size,
                      call(&IntroScreenUIController::ShowQuitDialog));
  auto* version = AddRect(page, "Version", {1, 0}, {-40, 30}, {300, 44});
  auto* versionLabel = ZelkUiFramework::AddLabel(*version, "Caption", "");
  versionLabel->label->align = canvas::HAlign::Right;
  // The label is created empty; the controller fills in the version through this handle.
  c.versionLabel = versionLabel->label;
  c.screens.push_back(screen->HandleAs<UIScreen>());
}

}  // namespace

void buildIntroScene(engine::Scene& scene) {
  const auto [root, bg] = title_build::MenuSceneRoot(scene, "IntroCanvas");
  bg->GetGameObject().AddComponent<CoverBackground>();

  auto* safe = AddStretched(*root, "SafeArea");
  safe->AddComponent<ZelkUiFramework::SafeArea>();
  auto* controllerObject = root->CreateChild("IntroController");
  // Added before any builder runs, because they all write their handles and registrations into it.
  auto* controller = controllerObject->AddComponent<IntroScreenUIController>();
  // The free-coins notification is set up once per run, when the menu first starts.
  controllerObject->AddComponent<ZelkUiFramework::LocalNotificationHandler>();

  BuildSplash(*safe, *controller);
  BuildLanguageChoice(*safe, *controller);
  BuildMainMenu(*safe, *controller);
  intro_build::BuildSettingsScreen(*safe, *controller);
  intro_build::BuildRulesWindows(*safe, *controller);
  intro_build::BuildGuestLoginWindow(*safe, *controller);
  // The same builder makes both bet windows, and the flag alone tells them apart.
  intro_build::BuildBetWindow(*safe, *controller, false);
  intro_build::BuildBetWindow(*safe, *controller, true);
  intro_build::BuildPrivateRoomWindows(*safe, *controller);
  intro_build::BuildProfileWindows(*safe, *controller);
  // The number of sectors comes from the wheel's own table, so the drawn wheel cannot differ from
  // it in count.
  intro_build::BuildFortuneWheelWindow(*safe, *controller, wire::WheelSectors().size());
  // The page is looked up by name and used at once as a reference, so BuildMainMenu must already
  // have run and its page must keep exactly this name. The same holds for the next three calls.
  intro_build::BuildSocialWindows(*safe, *controller, *safe->FindChild("MainMenuScreen"));
  intro_build::BuildDailyRewardsWindow(*safe, *controller, *safe->FindChild("MainMenuScreen"));
  intro_build::BuildAchievementsWindow(*safe, *controller, *safe->FindChild("MainMenuScreen"));
  intro_build::BuildRetentionPieces(*safe, *controller, *safe->FindChild("MainMenuScreen"));
  // The redirect of a retired build listens for the backend's setup beside the controller.
  controllerObject->AddComponent<ZelkUiFramework::GameRedirectSystem>();
}

}  // namespace ruvo
