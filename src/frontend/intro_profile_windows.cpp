// The objects of the main menu's profile window, profile editor, settings screen, news window, feedback
// form and the rules and how-to-play windows, and the main menu's buttons that open them
// (intro_profile.cpp, intro_settings.cpp).
#include <span>

#include "frontend/intro_build.h"
#include "frontend/mac_title_build.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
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
using ZelkUiFramework::SpriteLibrary;

namespace {

// Wraps an action on the controller for use as a click handler. It stores a handle instead of the
// reference, so a click that comes after the controller is gone does nothing. The action is copied
// into the result and must therefore not capture locals of the builder by reference.
template <class Action>
std::function<void()> Call(IntroScreenUIController& c, Action action) {
  auto self = c.HandleAs<IntroScreenUIController>();
  return [self, action] {
    if (self) action(*self);
  };
}

// A label whose text the menu writes (a name, a number), in a text style.
canvas::Text* ValueLabel(GameObject& parent, const std::string& name, const std::string& textStyle,
                         Vec2 anchor, Vec2 position, Vec2 size,
                         canvas::HAlign align = canvas::HAlign::Center) {
  // The label starts empty and is filled through the handle the builder stores in the controller.
  // Callers that need the object itself, to make it tappable for example, reach it through the
  // returned text.
  auto* o = AddRect(parent, name, anchor, position, size);
  auto* label = ZelkUiFramework::AddLabel(*o, textStyle, "")->label.Get();
  label->align = align;
  return label;
}

// Makes an object a tap target that calls `action`.
void Tappable(GameObject& o, std::function<void()> action) {
  // A label has no picture of its own, so it gets a fully transparent one as the area a tap can
  // hit. An existing image is left alone.
  if (!o.GetComponent<canvas::Image>()) AddImage(o, {1, 1, 1, 0});
  auto* button = o.AddComponent<canvas::Button>();
  // The subscription is kept in a component of the same object, so the click handler stays
  // connected as long as the button exists and no caller has to hold it.
  o.AddComponent<SubscriptionHolder>()->subscriptions.push_back(button->onClick.Subscribe(std::move(action)));
  title_build::AddFocusRing(o, 14);
}

// A round button with an icon.
GameObject* IconButton(GameObject& parent, const std::string& name, const std::string& icon, Vec2 anchor,
                       Vec2 position, float size, std::function<void()> action) {
  // The position is that of the edge or corner named by the anchor, and the square's side is
  // `size`.
  auto* o = AddRect(parent, name, anchor, position, {size, size});
  auto* bg = AddImage(*o, {1, 1, 1, 1}, -1);
  bg->sprite = SpriteLibrary::Current().Get("button_round", int(size), int(size));
  // Without the round sprite the white tint would give a plain white shape, so a slate colour
  // takes its place.
  if (!bg->sprite) bg->color = {0.29f, 0.33f, 0.41f, 1};
  // The icon scales with the button: a size of 96 gives a picture of about 56 units, centred.
  Picture(*o, "Icon", icon, {0.5f, 0.5f}, {0, 0}, {size * 0.58f, size * 0.58f});
  auto* button = o->AddComponent<canvas::Button>();
  o->AddComponent<SubscriptionHolder>()->subscriptions.push_back(
      button->onClick.Subscribe(std::move(action)));
  title_build::AddFocusRing(*o, -1);
  return o;
}

// A statistic of the profile window: its caption over its value.
canvas::Text* StatBox(GameObject& window, const std::string& name, LKeys caption, float x) {
  // Only the horizontal place varies, which keeps all boxes in one line. Returned is the value's
  // text, since the caption needs no later change.
  auto* box = AddRect(window, name, {0.5f, 1}, {x, -320}, {280, 110});
  // The background takes no taps; it is there to be seen only.
  AddImage(*box, {0.08f, 0.1f, 0.13f, 0.6f}, 18)->raycastTarget = false;
  KeyLabel(*box, "Caption", "Caption", caption, {0.5f, 1}, {0, -8}, {260, 40});
  return ValueLabel(*box, "Value", "DialogTitle", {0.5f, 0}, {0, 8}, {260, 56});
}

// A switch of the settings screen: the row is the button, the tick shows while the setting is on.
GameObject* TickRow(GameObject& page, const std::string& name, LKeys key, const std::string& icon,
                    Vec2 position, std::function<void()> action) {
  // Builds the row and returns its tick rather than the row, because the tick is what must be
  // shown or hidden when the setting changes.
  auto* row = AddRect(page, name, {0.5f, 1}, position, {440, 96});
  AddImage(*row, {1, 1, 1, 0.1f}, 18);
  // The icon ends at 18 + 58 = 76, and the label begins at 90, which leaves a gap of 14.
  Picture(*row, "Icon", icon, {0, 0.5f}, {18, 0}, {58, 58});
  auto* label = KeyLabel(*row, "Label", "Body", key, {0, 0.5f}, {90, 0}, {240, 84});
  label->GetComponent<canvas::Text>()->align = canvas::HAlign::Left;
  auto* box = Picture(*row, "Box", "checkbox", {1, 0.5f}, {-22, 0}, {64, 64});
  // The tick is a child of the box with the same size, so it covers the box exactly and can be
  // switched without moving anything.
  auto* tick = Picture(*box, "Tick", "checkbox_ticked", {0.5f, 0.5f}, {0, 0}, {64, 64});
  auto* button = row->AddComponent<canvas::Button>();
  row->AddComponent<SubscriptionHolder>()->subscriptions.push_back(
      button->onClick.Subscribe(std::move(action)));
  title_build::AddFocusRing(*row, 18);
  return tick;
}

}  // namespace

void BuildProfileButtons(GameObject& mainMenu, GameObject& header, IntroScreenUIController& c) {
  // The header's avatar opens the profile window.
  auto* profile = AddRect(header, "ProfileButton", {0, 0.5f}, {20, 0}, {150, 150});
  // The tap goes to the guarded entry, so being offline or logged out stops the window from
  // opening.
  Tappable(*profile, Call(c, [](IntroScreenUIController& s) { s.ShowPlayerProfileWindow(); }));
  c._playerProfileButton = profile->GetHandle();
  // Settings, news, feedback and the free-reward wheel in the lower left corner.
  auto* corner = AddRect(mainMenu, "Corner", {0, 0}, {40, 30}, {4 * 96 + 3 * 24, 96});
  IconButton(*corner, "SettingsButton", "icon_settings", {0, 0}, {0, 0}, 96,
             Call(c, [](IntroScreenUIController& s) { s.ShowSettingsScreen(); }));
  IconButton(*corner, "NewsButton", "icon_info", {0, 0}, {120, 0}, 96,
             Call(c, [](IntroScreenUIController& s) { s.ShowTitleNewsWindow(); }));
  IconButton(*corner, "FeedbackButton", "icon_chat", {0, 0}, {240, 0}, 96,
             Call(c, [](IntroScreenUIController& s) { s.ShowUserReportingWindow(); }));
  // Adding a fifth button here means widening the corner rectangle as well as continuing the step
  // of 120.
  IconButton(*corner, "FreeRewardButton", "icon_coins", {0, 0}, {360, 0}, 96,
             Call(c, [](IntroScreenUIController& s) { s.ShowFreeRewardWindow(); }));
}

void BuildProfileWindows(GameObject& safeArea, IntroScreenUIController& c) {
  // This helper captures the controller by reference, which is fine because it runs only while the
  // windows are built. The function it returns outlives this call and holds a handle and the id by
  // value.
  auto close = [&c](UIWindows id) { return Call(c, [id](IntroScreenUIController& s) { s.HideWindow(id); }); };
  {
    // Each window has its own block, so the local names can be used again; what must last is
    // stored in the controller as handles.
    auto* window = Window(safeArea, "ProfileWindow", UIWindows::ProfileWindow, {1000, 760},
                          LKeys::PLAYERSTATS, c, close(UIWindows::ProfileWindow));
    Picture(*window, "AvatarFrame", "avatar_frame", {0.5f, 1}, {-330, -110}, {190, 190});
    // The frame is 190 wide and the picture 154, so the picture sits (190 - 154) / 2 = 18 lower to
    // share the frame's centre.
    auto* avatar = AddRect(*window, "Avatar", {0.5f, 1}, {-330, -128}, {154, 154});
    // The grey is a placeholder, seen until SetSprite sets a picture and turns the tint white.
    auto* image = AddImage(*avatar, {0.5f, 0.55f, 0.6f, 1}, -1);
    image->raycastTarget = false;
    c._profileWindowPlayerProfileSprite = image->HandleAs<canvas::Image>();
    // A child of the avatar, so it lies over the picture's place while the image is being fetched.
    // fillProfileWindow shows and hides it.
    c._profileLoader =
        KeyLabel(*avatar, "Loader", "Caption", LKeys::LOADING, {0.5f, 0.5f}, {0, 0}, {150, 40})->GetHandle();
    auto* name =
        ValueLabel(*window, "Name", "DialogTitle", {0.5f, 1}, {90, -110}, {560, 64}, canvas::HAlign::Left);
    c._profileWindowPlayerNameLabel = name->HandleAs<canvas::Text>();
    // The name itself is a button to the editor, beside the larger one at the bottom. Its object
    // is stored too, since openProfileWindow activates both.
    Tappable(name->GetGameObject(), Call(c, [](IntroScreenUIController& s) { s.ShowUpdateProfileWindow(); }));
    c._profileWindowEditNameButton = name->GetGameObject().GetHandle();
    // Tall enough for two lines: the menu writes the level and, after a line break, the XP as
    // current over next level.
    c._profileWindowPlayerLevelLabel =
        ValueLabel(*window, "Level", "Body", {0.5f, 1}, {90, -178}, {560, 84}, canvas::HAlign::Left)
            ->HandleAs<canvas::Text>();
    auto* slider = AddRect(*window, "LevelSlider", {0.5f, 1}, {90, -272}, {560, 22});
    AddImage(*slider, {0.08f, 0.1f, 0.13f, 1}, 11)->raycastTarget = false;
    auto* fill = AddStretched(*slider, "Fill", 0);
    AddImage(*fill, {0.3f, 0.78f, 0.55f, 1}, 11)->raycastTarget = false;
    auto* ui = slider->AddComponent<UISlider>();
    // The fill is attached before the first value is set. Starting at 0 also gives the first
    // opening's animation its starting point.
    ui->fill = fill->GetHandle();
    ui->setValue(0);
    c._profileWindowProfileLevelSlider = ui->HandleAs<UISlider>();
    // Boxes of 280 at -300, 0 and 300 leave gaps of 20 between them.
    c._profileWindowPlayerCoinsLabel =
        StatBox(*window, "Coins", LKeys::COINS, -300)->HandleAs<canvas::Text>();
    c._profileWindowGamePlayedStatsLabel =
        StatBox(*window, "GamesPlayed", LKeys::GAMESPLAYED, 0)->HandleAs<canvas::Text>();
    c._profileWindowPlayerGamesWonLabel =
        StatBox(*window, "GamesWon", LKeys::GAMESWON, 300)->HandleAs<canvas::Text>();
    // The account id: a tap copies it.
    auto* account = ValueLabel(*window, "AccountID", "Caption", {0.5f, 1}, {0, -450}, {860, 56});
    // Filled at each opening with a caption and the account id, while CopyUserID puts only the id
    // on the clipboard.
    c._accountIDLabel = account->HandleAs<canvas::Text>();
    Tappable(account->GetGameObject(), Call(c, [](IntroScreenUIController& s) { s.CopyUserID(); }));
    auto* hint = KeyLabel(*window, "CopiedHint", "Caption", LKeys::IDCOPIED, {0.5f, 1}, {0, -508}, {860, 44});
    c._accountIDCopiedHintText = hint->GetComponent<canvas::Text>()->HandleAs<canvas::Text>();
    // Hidden until CopyUserID activates it; the handle is taken first, so the controller can reach
    // the inactive text.
    hint->SetActive(false);
    c._updateProfileButton =
        Button(*window, "UpdateProfileButton", LKeys::UPDATEPROFILE, "Primary", {0.5f, 0}, {-220, 80},
               {400, 90}, Call(c, [](IntroScreenUIController& s) { s.ShowUpdateProfileWindow(); }))
            ->GetGameObject()
            .GetHandle();
    // Opens a confirmation and leaves this window up; it is closed from there once the player
    // agrees.
    Button(*window, "LogoutButton", LKeys::LOGOUT, "Danger", {0.5f, 0}, {220, 80}, {400, 90},
           Call(c, [](IntroScreenUIController& s) { s.LogOutFromBackend(); }));
  }
  {
    // Closing runs the controller's own method instead of a plain HideWindow, because the stored
    // avatar must be put back and the profile window shown again.
    auto* window = Window(safeArea, "UpdateProfileWindow", UIWindows::UpdateProfileWindow, {1000, 760},
                          LKeys::UPDATEPROFILE, c,
                          Call(c, [](IntroScreenUIController& s) { s.CloseUpdateProfileWindow(); }));
    KeyLabel(*window, "NameCaption", "Body", LKeys::ENTERTHEGUESTNAME, {0.5f, 1}, {0, -120}, {860, 60});
    // The field stops the typing at its limit of 16, but submitting still cleans the text and has
    // NameProblem check the length in bytes.
    c._updateGuestNameInputField =
        TextField(*window, "NameField", LKeys::ENTERTHEGUESTNAME, {0.5f, 1}, {0, -190}, {700, 92}, 16)
            ->HandleAs<canvas::InputField>();
    KeyLabel(*window, "AvatarCaption", "Caption", LKeys::CHOOSE, {0.5f, 1}, {0, -310}, {860, 50});
    // The row is left empty here. buildUpdateAvatarTiles adds the tiles under the content at the
    // editor's first opening, so both the view and the content are kept.
    const auto [scroll, content] = AvatarRow(*window, {0, -370});
    c._updateAvatarScrollView = scroll->HandleAs<canvas::ScrollRect>();
    c._updateGuestAvatarParent = content->GetHandle();
    // Reads the field and the pending avatar at the moment of the click; neither is applied before
    // that.
    Button(*window, "SubmitButton", LKeys::SAVE, "Primary", {0.5f, 0}, {0, 50}, {420, 96},
           Call(c, [](IntroScreenUIController& s) { s.SubmitUpdateUserName(); }));
  }
  {
    auto* window = Window(safeArea, "TitleNewsWindow", UIWindows::TitleNewsWindow, {1000, 700}, LKeys::NEWS,
                          c, close(UIWindows::TitleNewsWindow));
    // Both news texts are empty at first and are stored so that the menu can write them later.
    c._titleNewsTitleText = ValueLabel(*window, "NewsTitle", "DialogTitle", {0.5f, 1}, {0, -120}, {880, 70})
                                ->HandleAs<canvas::Text>();
    auto* body = ValueLabel(*window, "NewsBody", "Body", {0.5f, 1}, {0, -210}, {880, 440});
    // Aligned to the top so a short text starts right under the headline instead of floating in
    // the middle of the 440 units.
    body->valign = canvas::VAlign::Top;
    c._titleNewsBodyText = body->HandleAs<canvas::Text>();
  }
  {
    auto* window = Window(safeArea, "FeebackWindow", UIWindows::FeebackWindow, {1000, 760},
                          LKeys::GAMEFEEDBACK, c, close(UIWindows::FeebackWindow));
    KeyLabel(*window, "TitleCaption", "Body", LKeys::FEEDBACKTITLE, {0.5f, 1}, {0, -110}, {860, 56});
    c._feedbackTitleField =
        TextField(*window, "TitleField", LKeys::WRITETITLE, {0.5f, 1}, {0, -170}, {860, 88}, 60)
            ->HandleAs<canvas::InputField>();
    KeyLabel(*window, "DescriptionCaption", "Body", LKeys::DESCRIPTION, {0.5f, 1}, {0, -280}, {860, 56});
    auto* description = TextField(*window, "DescriptionField", LKeys::WRITEDESCRIPTION, {0.5f, 1}, {0, -340},
                                  {860, 200}, 400);
    // The shared field is made for one line. Here its text wraps and starts at the top, with a
    // margin, so that up to 400 characters can run over several lines.
    if (auto* text = description->textComponent.Get()) {
      text->wrap = true;
      text->valign = canvas::VAlign::Top;
      text->margin = {18, 14, 18, 14};
    }
    c._feedbackDescriptionField = description->HandleAs<canvas::InputField>();
    Button(*window, "SendButton", LKeys::SHAREFEEDBACK, "Primary", {0.5f, 0}, {0, 50}, {460, 96},
           Call(c, [](IntroScreenUIController& s) { s.SubmitFeedback(); }));
  }
}

// Built as a full screen, not with Window, so the steps Window does for the others, such as
// registering with the controller and starting hidden, are written out here.
void BuildSettingsScreen(GameObject& safeArea, IntroScreenUIController& c) {
  auto* page = AddStretched(safeArea, "SettingsScreen");
  page->AddComponent<canvas::CanvasGroup>();
  auto* screen = page->AddComponent<UIScreen>();
  screen->screenName = UIScreens::SettingsScreen;
  // Upward is positive, so the page's entry position lies 200 below and its exit position 200
  // above the zero point.
  screen->panelEntryPos = {0, -200};
  screen->panelExitPos = {0, 200};
  screen->showBannerAd = false;
  page->SetActive(false);
  // The controller keeps a handle in its list of screens; the page is already inactive at this
  // point, so building it shows nothing.
  c.screens.push_back(screen->HandleAs<UIScreen>());

  // Goes through the general back handling, so the button does not name a screen to return to.
  IconButton(*page, "BackButton", "icon_back", {0, 1}, {40, -40}, 96,
             Call(c, [](IntroScreenUIController& s) { s.HandleBack(); }));
  auto* column = AddRect(*page, "Column", {0.5f, 1}, {0, -40}, {980, 760});
  KeyLabel(*column, "Title", "Heading", LKeys::SETTINGS, {0.5f, 1}, {0, 0}, {700, 84});
  // Rows 440 wide at -240 and 240 cover -460 to -20 and 20 to 460, a gap of 40 within the column's
  // 980. The stored handle is the tick's.
  c._toggleMusicTickMark = TickRow(*column, "MusicToggle", LKeys::MUSIC, "icon_music", {-240, -120},
                                   Call(c, [](IntroScreenUIController& s) { s.ToggleMusic(); }))
                               ->GetHandle();
  c._toggleSFXTickMark = TickRow(*column, "SFXToggle", LKeys::SFX, "icon_sound", {240, -120},
                                 Call(c, [](IntroScreenUIController& s) { s.ToggleSFX(); }))
                             ->GetHandle();
  KeyLabel(*column, "LanguageCaption", "Body", LKeys::LANGUAGE, {0.5f, 1}, {0, -250}, {900, 60});
  // Ties a button's object name and caption to the controller field that receives its handle, so
  // one loop can fill all the fields. The captions stay in their own language whatever the menu's
  // language is.
  struct Language {
    const char* name;
    const char* caption;
    engine::Handle<GameObject>* field;
  };
  const Language languages[] = {
      {"English", "English", &c._langButtonEnglish},       {"French", "Français", &c._langButtonFrench},
      {"Italian", "Italiano", &c._langButtonItalian},      {"Deutsch", "Deutsch", &c._langButtondeutsch},
      {"Portugues", "Português", &c._langButtonPortugues}, {"Spanish", "Español", &c._langButtonSpanish},
  };
  auto* group = AddRect(*column, "LanguageButtons", {0.5f, 1}, {0, -320}, {980, 216});
  // The bound must match the table's length, and a seventh language would also need a taller
  // group. The buttons are made without an action; the stored handles are the way to reach them
  // afterwards.
  for (int i = 0; i < 6; ++i) {
    // Three columns, filled row by row. Index 0 gives (-325, -48) and index 4 gives column 0 and
    // row 1, so (0, -168). The second row ends at -168 - 48 = -216, the height of the group.
    const Vec2 position{float(i % 3 - 1) * 325, -48 - float(i / 3) * 120};  // a button's centre
    *languages[i].field = TextButton(*group, languages[i].name, languages[i].caption, "Secondary", {0.5f, 1},
                                     position, {300, 96}, nullptr)
                              ->GetGameObject()
                              .GetHandle();
  }
  // The last four buttons form a grid of two by two with the columns of the tick rows, at -240 and
  // 240, and rows 120 apart.
  Button(*column, "TermsButton", LKeys::TERMSOFUSE, "Secondary", {0.5f, 1}, {-240, -600}, {440, 96},
         Call(c, [](IntroScreenUIController& s) { s.ShowTermsOfUse(); }));
  Button(*column, "CommunityButton", LKeys::FACEBOOKPAGE, "Secondary", {0.5f, 1}, {240, -600}, {440, 96},
         Call(c, [](IntroScreenUIController& s) { s.ShowFacebookPage(); }));
  Button(*column, "RulesButton", LKeys::GAMERULES, "Secondary", {0.5f, 1}, {-240, -720}, {440, 96},
         Call(c, [](IntroScreenUIController& s) { s.ShowGameRulesWindow(); }));
  Button(*column, "HowToPlayButton", LKeys::HOWTOPLAY, "Secondary", {0.5f, 1}, {240, -720}, {440, 96},
         Call(c, [](IntroScreenUIController& s) { s.ShowHowToPlayWindow(); }));
}

// Builds both text windows from one table, since they differ only in name, id, title and
// paragraphs. To add another, add an entry.
void BuildRulesWindows(GameObject& safeArea, IntroScreenUIController& c) {
  struct TextWindow {
    const char* name;
    UIWindows id;
    LKeys title;
    // A view, not a copy: the paragraph keys stay in the shared arrays, which the loop reads while
    // building.
    std::span<const LKeys> paragraphs;
  };
  const TextWindow windows[] = {
      {"GameRulesWindow", UIWindows::GameRulesWindow, LKeys::GAMERULES,
       ZelkUiFramework::kGameRulesParagraphs},
      {"HowToPlayWindow", UIWindows::HowToPlayWindow, LKeys::HOWTOPLAY,
       ZelkUiFramework::kHowToPlayParagraphs},
  };
  for (const auto& w : windows) {
    // Copied out of the table entry because the close action runs long after this function has
    // returned and the table is gone.
    const UIWindows id = w.id;
    auto* window = Window(safeArea, w.name, id, {1000, 860}, w.title, c,
                          Call(c, [id](IntroScreenUIController& s) { s.HideWindow(id); }));
    // Below the title, a margin on the other sides.
    auto* body = ZelkUiFramework::AddParagraphs(*window, w.paragraphs, {100, 170}, "Body");
    // Moves the text 55 down from its centred place, which leaves more room above it, for the
    // title, than below.
    body->GetTransform().SetAnchoredPosition({0, -55});
  }
}

}  // namespace ruvo::intro_build
