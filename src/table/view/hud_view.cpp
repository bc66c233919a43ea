// The HUD's canvas: the gameplay bar, the pause screen, the result screen holding the table's result
// panel, and the rules and how-to-play windows. Every text a player reads comes from the localisation
// table.
#include <algorithm>
#include <span>

#include "backend/player_preference.h"
#include "cards/game.h"
#include "platform/art/card_art.h"
#include "platform/canvas/build.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/clip_player.h"
#include "platform/canvas/layout.h"
#include "platform/engine/held_subscriptions.h"
#include "platform/engine/object.h"
#include "table/game_scene.h"
#include "table/ui_game_over_panel.h"
#include "table/view/art_clip.h"
#include "table/view/chat_view.h"
#include "table/view/game_scene_ui_controller.h"
#include "table/view/table_parts.h"
#include "ui/sprite_library.h"
#include "ui/style_library.h"
#include "ui/ui_build.h"
#include "ui/ui_framework.h"
#include "ui/ui_image.h"
#include "ui/ui_localization.h"

namespace ruvo::tableview {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;
using ZelkUiFramework::AddButton;
using ZelkUiFramework::AddLabel;
using ZelkUiFramework::ButtonOptions;
using ZelkUiFramework::LKeys;
using ZelkUiFramework::UIButton;

namespace {

// Shared by the buttons in this HUD. A key of nullopt makes a button without a word on it, as
// IconButton needs.
UIButton* Button(GameObject& parent, const std::string& name, std::optional<LKeys> key,
                 const std::string& style, Vec2 anchor, Vec2 at, Vec2 size, std::function<void()> onClick) {
  ButtonOptions buttonDef;
  buttonDef.name = name;
  buttonDef.key = key;
  buttonDef.style = style;
  buttonDef.anchor = anchor;
  buttonDef.position = at;
  buttonDef.size = size;
  auto* b = AddButton(parent, buttonDef);
  b->AddListener(std::move(onClick));
  return b;
}

// A round button showing one icon.
UIButton* IconButton(GameObject& parent, const std::string& name, const std::string& icon, Vec2 anchor,
                     Vec2 at, std::function<void()> onClick) {
  auto* b = Button(parent, name, std::nullopt, "Secondary", anchor, at, {96, 96}, std::move(onClick));
  auto* image = b->GetGameObject().GetComponent<canvas::Image>();
  // Replaces the picture that the "Secondary" style gave the button, so it has to come after
  // Button(). White leaves the sprite's own colours unchanged.
  image->sprite = ZelkUiFramework::SpriteLibrary::Current().Get("button_round", 112, 112);
  image->color = {1, 1, 1, 1};
  auto* glyph = AddRect(b->GetGameObject(), "Icon", {0.5f, 0.5f}, {0, 0}, {60, 60});
  Picture(*glyph, icon, {96, 96});
  glyph->AddComponent<ZelkUiFramework::ObjectTag>(Game::TAG_NONBUTTONCHILDTAG);
  return b;
}

// The text comes from the localisation key, so the literal passed to AddLabel stays empty. The
// alignment is set afterwards on the label that AddLabel created.
GameObject* Label(GameObject& parent, const std::string& name, const std::string& style, LKeys key,
                  Vec2 anchor, Vec2 at, Vec2 size, canvas::HAlign align = canvas::HAlign::Center) {
  auto* o = AddRect(parent, name, anchor, at, size);
  AddLabel(*o, style, "", key)->label->align = align;
  return o;
}

GameObject* Panel(GameObject& parent, const std::string& name, Vec2 size, bool light = false) {
  auto* p = AddRect(parent, name, {0.5f, 0.5f}, {0, 0}, size);
  auto* img = AddImage(
      *p, light ? engine::Color{0.97f, 0.96f, 0.93f, 1} : engine::Color{0.09f, 0.2f, 0.27f, 0.97f}, 36);
  auto* style = p->AddComponent<ZelkUiFramework::UIImage>();
  style->style = ZelkUiFramework::StyleLibrary::Current().Image("Panel");
  if (!light) style->UpdateGraphic();
  img->raycastTarget = true;  // the panel takes taps that miss its buttons
  return p;
}

// Creates a page that stays inactive until the controller shows it under the given id. A sliding
// page comes in from 300 units below and leaves 300 above; the others stay in place.
GameObject* Screen(GameObject& safe, const std::string& name, UIScreens id, bool slides) {
  auto* page = AddStretched(safe, name);
  page->AddComponent<canvas::CanvasGroup>();
  auto* s = page->AddComponent<UIScreen>();
  s->screenName = id;
  s->panelEntryPos = slides ? Vec2{0, -300} : Vec2{0, 0};
  s->panelExitPos = slides ? Vec2{0, 300} : Vec2{0, 0};
  s->showBannerAd = false;
  page->SetActive(false);
  return page;
}

// Call it before adding the page's panel: siblings are drawn in order, and the shade has to lie
// behind the panel.
void Shade(GameObject& page, float alpha) {
  auto* shade = AddStretched(page, "Shade");
  AddImage(*shade, {0.01f, 0.03f, 0.05f, alpha});  // blocks taps on the table below
}

// A switch row of the pause screen: the word and an on/off switch; the whole row is the tap target.
GameObject* SwitchRow(GameObject& parent, const std::string& name, LKeys key, const std::string& icon,
                      Vec2 at, ObjectRef& tick, std::function<void()> onClick) {
  auto* row = AddRect(parent, name, {0.5f, 0.5f}, at, {560, 90});
  AddImage(*row, {1, 1, 1, 0.08f}, 20);
  auto* glyph = AddRect(*row, "Icon", {0, 0.5f}, {20, 0}, {60, 60});
  Picture(*glyph, icon, {96, 96});
  Label(*row, "Label", "Body", key, {0, 0.5f}, {100, 0}, {290, 80}, canvas::HAlign::Left);
  auto* sw = AddRect(*row, "Switch", {1, 0.5f}, {-20, 0}, {128, 68});
  Picture(*sw, "toggle_off", {128, 68});
  // The "on" picture covers the "off" one completely, so showing or hiding this single object
  // flips the switch.
  auto* on = AddStretched(*sw, "On");
  Picture(*on, "toggle_on", {128, 68});
  // Written into the controller's own field through the reference; refreshSwitches later shows or
  // hides the object by it. The row itself does not know the setting.
  tick = on->GetHandle();
  auto* button = row->AddComponent<canvas::Button>();
  button->tint = false;
  // The subscription is tied to the row, so the click handler lasts as long as the row does.
  engine::HoldSubscription(*row, button->onClick.Subscribe(std::move(onClick)));
  return row;
}

// Keeps a window inside the canvas: its preferred size where there is room, narrower on a narrow
// canvas, and taller (up to `tallGrowth` times) on an upright one, where the text wraps into more lines.
class FitToHud : public engine::Component {
 public:
  // Forgetting the last room makes Fit work again even if the parent has not changed size, so new
  // preferences take effect at once.
  void Set(Vec2 preferredSize, float growth) {
    preferred = preferredSize;
    tallGrowth = growth;
    room_ = {};
    Fit();
  }
  // Fitting on enable gives a window the right size in its first frame; LateUpdate then follows a
  // canvas that is resized while the window is open.
  void OnEnable() override { Fit(); }
  void LateUpdate() override { Fit(); }

 private:
  void Fit() {
    auto* parent = GetGameObject().Parent();
    if (!parent) return;
    const Vec2 room = parent->GetTransform().Size();
    // Makes the check in each frame cheap, and stops a resize when nothing changed. A parent that
    // still measures zero equals the cleared room_, so the window keeps its size until there is a
    // real one.
    if (room == room_) return;
    room_ = room;
    // For a window of 1300 by 860 with growth 1.1, a room of 1920 by 1080 leaves the size as it
    // is. An upright room of 1080 by 1920 gives a width of 1080 - 80 = 1000 and a height of 860 *
    // 1.1 = 946.
    Vec2 size{std::min(preferred.x, room.x - 2 * margin), preferred.y};
    if (room.y > room.x) size.y = preferred.y * tallGrowth;
    // The cap comes after the growth, so a taller window still keeps its margin. In a room 900
    // high, 860 becomes 820.
    size.y = std::min(size.y, room.y - 2 * margin);
    GetGameObject().GetTransform().SetSize(size);
  }
  Vec2 preferred{100, 100};
  float margin = 40, tallGrowth = 1;
  Vec2 room_{};
};

// Builds the frame shared by the text windows: sizing, animation, blocker, background and title
// bar. The caller adds the content and puts the window in the controller's list.
GameObject* Window(GameObject& safe, const std::string& name, UIWindows id, LKeys title, Vec2 size) {
  auto* window = AddRect(safe, name, {0.5f, 0.5f}, {0, 0}, size);
  window->AddComponent<FitToHud>()->Set(size, 1.1f);
  window->AddComponent<canvas::CanvasGroup>();
  auto* w = window->AddComponent<UIWindow>();
  w->windowName = id;
  // Windows rise from 1100 units below their place and go back the same way.
  w->panelEntryPos = {0, -1100};
  w->panelExitPos = {0, -1100};
  w->showBannerAd = false;
  // Under the window a dim layer far larger than any screen takes every tap, so nothing of the table
  // can be pressed while the window is open (it slides and fades with the window).
  auto* blocker = AddRect(*window, "Blocker", {0.5f, 0.5f}, {0, 0}, {6000, 6000});
  // Even at the 1100 offset the layer still covers the view: its upper edge is 3000 - 1100 = 1900
  // units above the centre. It is added before the background, so the window's own parts lie over
  // it and can be tapped.
  AddImage(*blocker, {0.01f, 0.03f, 0.05f, 0.55f});
  AddImage(*AddStretched(*window, "Background"), {0.97f, 0.96f, 0.93f, 1}, 36);
  auto* header = AddRect(*window, "Header", {0.5f, 1}, {0, 0}, {size.x, 120});
  // Anchored to both upper corners with a width delta of 0, the bar takes the window's width. With
  // the fixed width given above it would stick out once FitToHud narrows the window.
  header->GetTransform().SetAnchors({0, 1}, {1, 1});
  header->GetTransform().SetSizeDelta({0, 120});
  AddImage(*header, {0.12f, 0.36f, 0.55f, 1}, 36);
  auto* t = AddStretched(*header, "Title", 12);
  AddLabel(*t, "DialogTitle", "", title);
  window->SetActive(false);
  return window;
}

void BuildGameplayScreen(GameObject& page, GameSceneUIController& c) {
  // The click handlers keep a handle instead of the reference `c`, and do nothing once the
  // controller is gone.
  auto self = c.HandleAs<GameSceneUIController>();
  IconButton(page, "PauseButton", "icon_pause", {0, 1}, {70, -70}, [self] {
    if (self) self->TogglePauseScreen();
  });
  IconButton(page, "HelpButton", "icon_help", {0, 1}, {186, -70}, [self] {
    if (self) self->ShowHowToPlayWindow();
  });
  auto* stake = AddRect(page, "Stake", {1, 1}, {-190, -70}, {340, 96});
  // The stake plate is only for reading, so taps on it go through to what lies below.
  AddImage(*stake, {0.02f, 0.08f, 0.12f, 0.55f}, 48)->raycastTarget = false;
  auto* chip = AddRect(*stake, "BetsIcon", {0, 0.5f}, {50, 0}, {70, 74});
  Picture(*chip, "chip", {80, 84});
  // Skins 10 and 11 play without stakes: the whole stake display goes there, not only the icon.
  c.mBetsIcon = stake->GetHandle();
  Label(*stake, "Caption", "Caption", LKeys::STAKE, {0, 0.5f}, {170, 22}, {150, 40}, canvas::HAlign::Left);
  auto* amount = AddRect(*stake, "Coins", {0, 0.5f}, {200, -16}, {210, 50});
  auto* text = canvas::AddText(*amount, "0", 40, {1, 0.84f, 0.3f, 1}, canvas::HAlign::Left);
  text->font.bold = true;
  // updateCollectiveBet writes the running amount through this handle; the "0" here is what stands
  // before its first call.
  c.gamePlayScreenCoinsLabel = text->HandleAs<canvas::Text>();
}

void BuildPauseScreen(GameObject& page, GameSceneUIController& c) {
  Shade(page, 0.62f);
  auto* panel = Panel(page, "PausePanel", {700, 880});
  Label(*panel, "Title", "Heading", LKeys::GAMEPAUSED, {0.5f, 1}, {0, -20}, {620, 96});
  auto self = c.HandleAs<GameSceneUIController>();
  // Turns a member function into a click handler that first checks that the controller is alive,
  // so the rows and buttons below need only name the method.
  auto call = [self](void (GameSceneUIController::*f)()) {
    return [self, f] {
      if (self) ((*self).*f)();
    };
  };
  // The toggle serves as resume because gamePaused is true while this screen is up.
  Button(*panel, "ResumeButton", LKeys::RESUME, "Primary", {0.5f, 1}, {0, -150}, {560, 96},
         call(&GameSceneUIController::TogglePauseScreen));
  // The two switch rows are 90 high and 105 apart, which leaves a gap of 15. Their state is not
  // set here: refreshSwitches does that when the game is paused.
  SwitchRow(*panel, "MusicRow", LKeys::MUSIC, "icon_music", {0, 160}, c.toggleMusicTickMark,
            call(&GameSceneUIController::ToggleMusic));
  SwitchRow(*panel, "SoundRow", LKeys::SFX, "icon_sound", {0, 55}, c.toggleSFXTickMark,
            call(&GameSceneUIController::ToggleSFX));
  Button(*panel, "RulesButton", LKeys::GAMERULES, "Secondary", {0.5f, 0.5f}, {0, -60}, {560, 90},
         call(&GameSceneUIController::ShowGameRulesWindow));
  Button(*panel, "HowToPlayButton", LKeys::HOWTOPLAY, "Secondary", {0.5f, 0.5f}, {0, -170}, {560, 90},
         call(&GameSceneUIController::ShowHowToPlayWindow));
  Button(*panel, "QuitButton", LKeys::QUIT, "Danger", {0.5f, 0}, {0, 50}, {560, 96},
         call(&GameSceneUIController::QuitGame));
}

// The result panel the table fills: its rows get a plate, an avatar, the name and the place. Below them
// the countdown line and the way off the table for the mouse (Esc asks the same).
void DressResultPanel(GameObject& page, UIGameOverPanel& panel, GameSceneUIController& c) {
  // Added before the panel is moved in, so that it lies behind it.
  Shade(page, 0.5f);
  auto& o = panel.GetGameObject();
  // The table already owns this panel; it is moved under the page, not created. The anchors,
  // position and size are then set afresh, since the old ones belonged to another parent.
  o.SetParent(&page, false);
  // The panel itself stays active from here on, and the page decides whether it is seen.
  o.SetActive(true);
  auto& t = o.GetTransform();
  t.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  t.SetAnchoredPosition({0, 0});
  t.SetSize({980, 920});
  AddImage(o, {0.09f, 0.2f, 0.27f, 0.97f}, 36)->raycastTarget = true;
  auto* header = AddRect(o, "Header", {0.5f, 1}, {0, -20}, {900, 90});
  AddLabel(*header, "Heading", "", LKeys::SCORECARD);
  // Puts the title first among the children, so the rows already in the panel are drawn over it.
  header->SetSiblingIndex(0);
  // These clips may be missing, hence the test. Those present are shrunk to 10 by 10 and not
  // destroyed, so the panel's handles to them stay valid.
  for (auto* clip : {panel.winAnimation.Get(), panel.loseAnimation.Get(), panel.winnerCrownAnimation.Get()})
    if (clip) clip->GetTransform().SetSize({10, 10});
  // Each result item must already have its row, name, score and win objects, since they are used
  // here without a test.
  for (size_t i = 0; i < panel.mResultItems.size(); ++i) {
    auto& item = panel.mResultItems[i];
    auto* row = item.row.Get();
    // Rows go downwards from 205 in steps of 125: 205, 80, -45, -170. At 110 high they have 15
    // units between them.
    row->GetTransform().SetAnchoredPosition({0, 205 - 125.0f * float(i)});
    row->GetTransform().SetSize({860, 110});
    // The special plate belongs to the top row by position, whoever the table puts there.
    Picture(*row, i == 0 ? "result_row_first" : "result_row", {560, 96});
    // ResultAvatars finds this child by the name "avatar", so the two have to change together.
    auto* avatar = AddRect(*row, "avatar", {0, 0.5f}, {80, 0}, {88, 88});
    avatar->GetTransform().SetPivot({0.5f, 0.5f});
    Picture(*avatar, "avatar_placeholder", {192, 192});
    // Moved to the front of the child list, so the avatar is drawn beneath the row's other parts.
    avatar->SetSiblingIndex(0);
    auto* name = item.mPlayerName.Get();
    name->GetTransform().SetAnchors({0, 0.5f}, {0, 0.5f});
    name->GetTransform().SetPivot({0, 0.5f});
    name->GetTransform().SetAnchoredPosition({150, 0});
    name->GetTransform().SetSize({400, 80});
    auto* nameText = canvas::AddText(*name, "", 38, {0.1f, 0.13f, 0.18f, 1}, canvas::HAlign::Left);
    nameText->font.bold = true;
    // A long name is made smaller, from 38 down to 22 at the least, to fit its 400 units.
    nameText->autoSize = true;
    nameText->fontSizeMin = 22;
    name->AddComponent<LabelMirror>();
    auto* place = item.mPlayerScore.Get();
    place->GetTransform().SetAnchors({1, 0.5f}, {1, 0.5f});
    place->GetTransform().SetPivot({1, 0.5f});
    place->GetTransform().SetAnchoredPosition({-110, 0});
    place->GetTransform().SetSize({220, 80});
    auto* placeText = canvas::AddText(*place, "", 34, {0.62f, 0.36f, 0.02f, 1}, canvas::HAlign::Right);
    placeText->font.bold = true;
    placeText->autoSize = true;
    placeText->fontSizeMin = 20;
    place->AddComponent<LabelMirror>();
    auto* win = item.mWinAnim.Get();
    win->GetTransform().SetAnchors({1, 0.5f}, {1, 0.5f});
    win->GetTransform().SetAnchoredPosition({-40, 8});
    win->GetTransform().SetSize({110, 82});
    auto* player = win->AddComponent<canvas::ClipPlayer>();
    player->clip = LoadArtClip("win.json");
    // Starts the clip whenever the win object becomes active, so activating the object is enough
    // to play it.
    struct PlayOnEnable : engine::Component {
      void OnEnable() override {
        if (auto* p = GetGameObject().GetComponent<canvas::ClipPlayer>()) p->Play("win");
      }
    };
    // Added after the player and its clip, because OnEnable looks for the player on the same
    // object and needs the clip in place.
    win->AddComponent<PlayOnEnable>();
  }
  auto* notice = panel.mNewGameNoticeText.Get();
  notice->GetTransform().SetAnchors({0.5f, 0}, {0.5f, 0});
  notice->GetTransform().SetAnchoredPosition({0, 160});
  notice->GetTransform().SetSize({900, 80});
  auto* noticeText = canvas::AddText(*notice, "", 34, {0.92f, 0.95f, 0.97f, 1});
  noticeText->autoSize = true;
  noticeText->fontSizeMin = 20;
  notice->AddComponent<LabelMirror>();
  auto self = c.HandleAs<GameSceneUIController>();
  Button(o, "QuitButton", LKeys::QUIT, "Danger", {0.5f, 0}, {0, 70}, {420, 96}, [self] {
    if (self) self->QuitGame();
  });
}

// The avatar of each result row follows the seat the table put there.
class ResultAvatars : public engine::Component {
 public:
  // Checks the avatar numbers in each frame but looks up a sprite only where one differs from what
  // was last drawn.
  void LateUpdate() override {
    auto* panel = GetGameObject().GetComponent<UIGameOverPanel>();
    if (!panel) return;
    // The second limit is the size of shown_; a fifth row would be left with its placeholder.
    for (size_t i = 0; i < panel->mResultItems.size() && i < 4; ++i) {
      auto& item = panel->mResultItems[i];
      // An item without a row is passed over with shown_ untouched, so it is tried again in the
      // next frame.
      if (item.mAvatar == shown_[i] || !item.row) continue;
      shown_[i] = item.mAvatar;
      if (auto* a = item.row->FindChild("avatar"))
        if (auto* img = a->GetComponent<canvas::Image>())
          img->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(
              item.mAvatar >= 0 ? art::AvatarSpriteName(item.mAvatar % art::kGuestAvatarCount)
                                : "avatar_placeholder",
              192, 192);
    }
  }

 private:
  // The start value differs from -1 as well as from real avatar numbers, so the first pass sets a
  // sprite even for a seat without an avatar.
  int shown_[4] = {-100, -100, -100, -100};
};

void BuildTextWindow(GameObject& window, GameSceneUIController& c, UIWindows id,
                     std::span<const LKeys> paragraphs) {
  ZelkUiFramework::AddParagraphs(window, paragraphs, {120, 300}, "DialogBody");
  auto self = c.HandleAs<GameSceneUIController>();
  // Closing goes through the controller by id, so the same code serves both text windows.
  Button(window, "CloseButton", LKeys::CLOSE, "Primary", {0.5f, 0}, {0, 40}, {360, 96}, [self, id] {
    if (self) self->HideWindow(id);
  });
}

}  // namespace

// Builds from the back to the front: the canvas, the screens, the windows, then the online parts.
// The controller is created before any of them, because the builders store their labels, switches
// and icons in its fields.
GameSceneUIController* BuildTableHud(GameObject& hud, GameScene& table) {
  hud.GetTransform().MakeRect();
  auto* canvas = hud.AddComponent<canvas::Canvas>();
  canvas->sortOrder = 5;
  canvas->referenceResolution = {1920, 1080};
  // Width and height count equally when the canvas is scaled from its 1920 by 1080 reference.
  canvas->matchWidthOrHeight = 0.5f;
  auto* safe = AddStretched(hud, "SafeArea");
  auto* controller = safe->AddComponent<GameSceneUIController>();
  controller->table = table.HandleAs<GameScene>();

  auto* gameplay = Screen(*safe, "GameplayScreen", UIScreens::GameplayScreen, false);
  BuildGameplayScreen(*gameplay, *controller);
  auto* pause = Screen(*safe, "PauseScreen", UIScreens::PauseScreen, true);
  BuildPauseScreen(*pause, *controller);
  auto* result = Screen(*safe, "GameOverScreen", UIScreens::GameOverScreen, true);
  // A table may come without a result panel; the result screen is then empty but still registered,
  // so its id remains known.
  if (auto* panel = table.mGameOverPanel.Get()) {
    DressResultPanel(*result, *panel, *controller);
    // ResultAvatars reads the panel from its own object, so it is attached there and not to the
    // page. It comes after the dressing, which creates the avatar children it fills.
    panel->GetGameObject().AddComponent<ResultAvatars>();
  }
  // Added after the screens, so the windows lie over the pause screen from which they can be
  // opened.
  auto* rules = Window(*safe, "GameRulesWindow", UIWindows::GameRulesWindow, LKeys::GAMERULES, {1300, 860});
  BuildTextWindow(*rules, *controller, UIWindows::GameRulesWindow, ZelkUiFramework::kGameRulesParagraphs);
  auto* howTo = Window(*safe, "HowToPlayWindow", UIWindows::HowToPlayWindow, LKeys::HOWTOPLAY, {1300, 860});
  BuildTextWindow(*howTo, *controller, UIWindows::HowToPlayWindow, ZelkUiFramework::kHowToPlayParagraphs);

  BuildChatButton(*gameplay, *controller, table);
  BuildChatWindows(*safe, *controller);
  BuildOnlinePanels(*safe, *controller);

  // The controller works from these lists, so a new page or window has to be added here as well as
  // built.
  for (auto* page : {gameplay, pause, result})
    controller->screens.push_back(page->GetComponent<UIScreen>()->HandleAs<UIScreen>());
  for (auto* w : {rules, howTo})
    controller->windows.push_back(w->GetComponent<UIWindow>()->HandleAs<UIWindow>());
  return controller;
}

}  // namespace ruvo::tableview
