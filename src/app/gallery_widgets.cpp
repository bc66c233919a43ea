// The widgets of the gallery page and its window. Every text a player reads comes from the
// localisation table, so the page shows the chosen language.
#include <filesystem>
#include <string>

#include "app/gallery.h"
#include "cards/game.h"
#include "platform/canvas/build.h"
#include "platform/canvas/button.h"
#include "platform/canvas/clip_player.h"
#include "platform/canvas/input_field.h"
#include "platform/canvas/layout.h"
#include "platform/canvas/scroll_view.h"
#include "platform/engine/held_subscriptions.h"
#include "platform/engine/object.h"
#include "ui/art_clip.h"
#include "ui/sprite_library.h"
#include "ui/style_library.h"
#include "ui/ui_animation.h"
#include "ui/ui_build.h"
#include "ui/ui_image.h"

namespace ruvo::app {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;
using ZelkUiFramework::AddButton;
using ZelkUiFramework::AddLabel;
using ZelkUiFramework::ButtonOptions;
using ZelkUiFramework::LKeys;
using ZelkUiFramework::StyleLibrary;
using ZelkUiFramework::UIButton;

namespace {

// UpdateGraphic has to come after the style is assigned, since it is what applies the style to the
// image.
GameObject* Panel(GameObject& page, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
  auto* p = AddRect(page, name, anchor, offset, size);
  AddImage(*p, {0.09f, 0.27f, 0.35f, 1}, 32);
  auto* style = p->AddComponent<ZelkUiFramework::UIImage>();
  style->style = StyleLibrary::Current().Image("Panel");
  style->UpdateGraphic();
  return p;
}

// The literal text is left empty and `key` supplies the words, so the label follows the chosen
// language. The zero offset is enough where a layout group places the label.
GameObject* Label(GameObject& parent, const std::string& name, Vec2 size, const std::string& textStyle,
                  LKeys key, canvas::HAlign align = canvas::HAlign::Center) {
  auto* o = AddRect(parent, name, {0.5f, 1}, {0, 0}, size);
  auto* ui = AddLabel(*o, textStyle, "", key);
  ui->label->align = align;
  return o;
}

// Stacks the panel's children from the top. They take the inner width, 560 - 30 - 30 = 500 for the
// gallery's panels, but keep their own heights, so each child must be created with the height it
// needs.
void Column(GameObject& panel, float spacing) {
  auto* v = panel.AddComponent<canvas::VerticalLayoutGroup>();
  v->padding = {30, 30, 28, 28};
  v->spacing = spacing;
  v->childControlWidth = true;
  v->childForceExpandWidth = true;
  v->childControlHeight = false;
  v->childAlignment = {0.5f, 1};
}

// The default size suits a column. In the action bar the layout group decides the width, and only
// the height passed here is kept.
UIButton* MakeButton(GameObject& parent, const std::string& name, LKeys key, const std::string& style,
                     Vec2 size = {500, 100}) {
  ButtonOptions buttonDef;
  buttonDef.name = name;
  buttonDef.key = key;
  buttonDef.style = style;
  buttonDef.size = size;
  buttonDef.anchor = {0.5f, 1};
  return AddButton(parent, buttonDef);
}

// Builds a box with a check inside it and a label beside it. The toggle sits on the row, not on
// the box, so a click on the label switches it too.
GameObject* ToggleRow(GameObject& parent, const std::string& name, LKeys key, bool on) {
  auto* row = AddRect(parent, name, {0.5f, 1}, {0, 0}, {500, 70});
  auto* hit = row->AddComponent<UITransparentButton>();
  (void)hit;
  auto* box = AddRect(*row, "Box", {0, 0.5f}, {0, 0}, {64, 64});
  AddImage(*box, {1, 1, 1, 0.9f}, 14);
  auto* check = AddRect(*box, "Check", {0.5f, 0.5f}, {0, 0}, {40, 40});
  auto* checkImage = AddImage(*check, {0.95f, 0.66f, 0.23f, 1}, 8);
  // The check is decoration: as a raycast target it would lie in the way of the row's own hit
  // area.
  checkImage->raycastTarget = false;
  auto* accent = check->AddComponent<ZelkUiFramework::UIImage>();
  accent->overrideSprite = true;
  accent->style = StyleLibrary::Current().Image("Accent");
  accent->UpdateGraphic();
  auto* text = AddRect(*row, "Label", {0, 0.5f}, {90, 0}, {410, 70});
  AddLabel(*text, "Body", "", key)->label->align = canvas::HAlign::Left;
  auto* toggle = row->AddComponent<canvas::Toggle>();
  toggle->targetGraphic = box->GetComponent<canvas::Image>()->HandleAs<canvas::Image>();
  toggle->graphic = check->GetHandle();
  toggle->SetIsOn(on, false);
  // Makes the check's visibility agree with `on` from the start, before any click.
  check->SetActive(on);
  return row;
}

// Two stretched texts share the field: one for what is typed, one for the localised hint. Both are
// built before the InputField, which needs them as its textComponent and placeholder.
GameObject* Input(GameObject& parent) {
  auto* field = AddRect(parent, "NameField", {0.5f, 1}, {0, 0}, {500, 90});
  AddImage(*field, {0.96f, 0.97f, 0.98f, 1}, 18);
  auto* textObj = AddStretched(*field, "Text", 0);
  auto* text = canvas::AddText(*textObj, "", 34, {0.1f, 0.12f, 0.16f, 1}, canvas::HAlign::Left);
  text->margin = {24, 0, 24, 0};
  // Keeps the name on one line, as the field is only one line high.
  text->wrap = false;
  auto* holderObj = AddStretched(*field, "Placeholder", 0);
  auto* holder = AddLabel(*holderObj, "InputPlaceholder", "", LKeys::ENTERTHEGUESTNAME);
  holder->label->align = canvas::HAlign::Left;
  auto* input = field->AddComponent<canvas::InputField>();
  input->textComponent = text->HandleAs<canvas::Text>();
  input->placeholder = holder->label;
  input->characterLimit = 16;
  return field;
}

std::shared_ptr<canvas::CodeClip> SpinnerClip() {
  auto clip = std::make_shared<canvas::CodeClip>();
  // The angle falls by a full turn while t goes from 0 to 1: -90 degrees at 0.25, -360 at 1. That
  // is the same orientation as 0, so the loop restarts without a visible jump.
  clip->Add("Spin", 1.2f, true, [](GameObject& o, float t) {
    o.GetTransform().SetLocalEulerAngles({0, 0, -360 * t});
  });
  return clip;
}

// Shows a timer ring, a spinner and a pulsing dot side by side. Ring and spinner are made alike: a
// partly filled disc with a smaller disc over its middle, which leaves a band of (150 - 112) / 2 =
// 19 for the ring and (110 - 76) / 2 = 17 for the spinner.
GameObject* TimerRow(GameObject& parent, GalleryController& controller) {
  auto* row = AddRect(parent, "TimerRow", {0.5f, 1}, {0, 0}, {500, 170});
  auto* ring = AddRect(*row, "TimerRing", {0, 0.5f}, {20, 0}, {150, 150});
  auto* fill = AddImage(*ring, {0.95f, 0.66f, 0.23f, 1}, -1);
  fill->type = canvas::Image::Type::Filled;
  // The fill and the number 13 are fixed samples; nothing here counts down.
  fill->fillAmount = 0.65f;
  auto* hole = AddRect(*ring, "Hole", {0.5f, 0.5f}, {0, 0}, {112, 112});
  // Uses the same colour that Panel gives its image, so the disc looks like a hole. Change the two
  // together.
  AddImage(*hole, {0.09f, 0.27f, 0.35f, 1}, -1)->raycastTarget = false;
  auto* count = AddStretched(*hole, "Seconds");
  canvas::AddText(*count, "13", 46)->font.bold = true;
  // Added after the hole and the number so that it lies over them and the whole ring can be
  // tapped.
  auto* tap = AddStretched(*ring, "TapTarget")->AddComponent<UITransparentButton>();
  auto* tapButton = tap->GetGameObject().AddComponent<canvas::Button>();
  tapButton->tint = false;
  // The handler holds the controller by reference, so the controller must live as long as the
  // subscription kept on the row. Both hang under the same gallery canvas.
  engine::HoldSubscription(*row, tapButton->onClick.Subscribe([&controller] { controller.ShowToast(); }));

  auto* spinner = AddRect(*row, "Spinner", {0, 0.5f}, {265, 0}, {110, 110});
  spinner->GetTransform().SetPivot({0.5f, 0.5f});  // spins about its centre
  auto* arc = AddImage(*spinner, {0.35f, 0.8f, 0.95f, 1}, -1);
  arc->type = canvas::Image::Type::Filled;
  arc->fillAmount = 0.3f;
  auto* spinHole = AddRect(*spinner, "Hole", {0.5f, 0.5f}, {0, 0}, {76, 76});
  AddImage(*spinHole, {0.09f, 0.27f, 0.35f, 1}, -1)->raycastTarget = false;
  auto* player = spinner->AddComponent<canvas::ClipPlayer>();
  player->clip = SpinnerClip();
  // In still mode the clip is assigned but not started, so the arc stays at its initial angle.
  if (!galleryStill) player->Play("Spin");

  // The animator pulses the dot beside the spinner (scale ping-pong).
  auto* dot = AddRect(*row, "Pulse", {0, 0.5f}, {380, 0}, {70, 70});
  AddImage(*dot, {0.9f, 0.35f, 0.45f, 1}, -1);
  auto* animator = dot->AddComponent<UIAnimator>();
  animator->scale = true;
  animator->scaleFrom = {0.8f, 0.8f};
  animator->scaleTo = {1.1f, 1.1f};
  animator->scaleTime = 0.8f;
  animator->scaleLoopType = engine::LoopType::PingPong;
  animator->scaleTweenType = engine::Ease::SineInOut;
  // This assignment decides: in still mode scaling is off by the time OnEnable runs.
  animator->scale = !galleryStill;
  // Called by hand so that it runs with the fields set above, which were still at their defaults
  // when the component was added.
  animator->OnEnable();
  return row;
}

// Builds a masked view over a taller content object. The rows add up to 15 * 56 + 14 * 8 + 20 =
// 972 against a view of 320, so there are 652 units to scroll.
void Leaderboard(GameObject& panel) {
  auto* view = AddRect(panel, "ScrollView", {0.5f, 1}, {0, -100}, {500, 320});
  AddImage(*view, {0, 0, 0, 0.25f}, 18);
  view->AddComponent<canvas::RectMask>();
  auto* scroll = view->AddComponent<canvas::ScrollRect>();
  // Starts with no height; the ContentSizeFitter below grows it to fit the rows.
  auto* content = AddRect(*view, "Content", {0, 1}, {0, 0}, {500, 0});
  auto* v = content->AddComponent<canvas::VerticalLayoutGroup>();
  v->padding = {10, 10, 10, 10};
  v->spacing = 8;
  v->childControlWidth = true;
  v->childControlHeight = false;
  content->AddComponent<canvas::ContentSizeFitter>()->fitHeight = true;
  scroll->content = content->GetHandle();
  // The loop below has a fixed bound of 15, so this list must not become shorter than that.
  static const char* names[] = {"Mira",  "Tomas", "Ines", "Kofi",  "Lena",  "Arjun", "Noor", "Pavel",
                                "Sofia", "Diego", "Yuki", "Amara", "Jonas", "Lucia", "Omar"};
  for (int i = 0; i < 15; ++i) {
    auto* row = AddRect(*content, "Row" + std::to_string(i + 1), {0.5f, 1}, {0, 0}, {480, 56});
    // Even indices get the brighter stripe. Rows are no raycast targets, so a drag that starts on
    // one reaches the scroll view behind it.
    AddImage(*row, i % 2 ? engine::Color{1, 1, 1, 0.06f} : engine::Color{1, 1, 1, 0.12f}, 10)->raycastTarget =
        false;
    auto* name = AddStretched(*row, "Name");
    auto* t = canvas::AddText(*name, "<b>" + std::to_string(i + 1) + ".</b>  " + names[i], 28, {1, 1, 1, 1},
                              canvas::HAlign::Left);
    t->margin = {16, 0, 16, 0};
    // Name and score both cover the whole row; their opposite alignments keep them apart.
    auto* score = AddStretched(*row, "Score");
    // Sample scores fall by 137 a row, from 2900 in the first to 2900 - 14 * 137 = 982 in the
    // last.
    auto* s = canvas::AddText(*score, "<#FFC93C>" + std::to_string(2900 - i * 137) + "</color>", 28,
                              {1, 1, 1, 1}, canvas::HAlign::Right);
    s->margin = {16, 0, 16, 0};
  }
}

// Eight cards in four columns make two rows: 2 * 130 + 14 = 274, which just fits the height of
// 276.
void CardTable(GameObject& panel) {
  auto* table = AddRect(panel, "Cards", {0.5f, 0}, {0, 24}, {500, 276});
  auto* grid = table->AddComponent<canvas::TableLayoutGroup>();
  grid->columnWidths = {110, 110, 110, 110};
  grid->columnSpacing = 20;
  grid->rowSpacing = 14;
  grid->minimumRowHeight = 130;
  grid->padding = {5, 5, 0, 0};
  static const char* cards[] = {"card_r7",     "card_g0",   "card_bskip", "card_yreverse",
                                "card_rplus2", "card_wild", "card_wild4", "card_back"};
  for (const char* c : cards) {
    auto* o = AddRect(*table, c, {0.5f, 0.5f}, {0, 0}, {110, 130});
    auto* img = AddImage(*o, {1, 1, 1, 1}, 10);
    // The art is requested at 176 by 264, which is 2 to 3, while the cell is 110 by 130. Keeping
    // the aspect draws a card about 87 wide instead of stretching it.
    img->preserveAspect = true;
    img->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(c, 176, 264);
    // A card without art shows as a reddish block, which stands out more than a plain white one.
    if (!img->sprite) img->color = {0.8f, 0.3f, 0.3f, 1};
  }
}

}  // namespace

// Lays the page out for a width of 1920: three panels of 560 span 60 to 620, 680 to 1240 and 1300
// to 1860, with 60 between them and at both edges. A change to one width or offset needs the
// others adjusted.
void BuildWidgetPage(GameObject& page, GalleryController& controller) {
  auto* title = AddRect(page, "Title", {0.5f, 1}, {0, -24}, {1400, 96});
  AddLabel(*title, "Heading", "", LKeys::TITLE);
  auto* subtitle = AddRect(page, "Subtitle", {0.5f, 1}, {0, -104}, {1400, 40});
  AddLabel(*subtitle, "Caption", "", LKeys::TIPSELECTLANG);
  // The skin's keyframe clip of the free coins, played by the same clip player as the code clips.
  auto* coins = AddRect(page, "CoinsClip", {1, 1}, {-70, -10}, {140, 140});
  auto* coinPlayer = coins->AddComponent<canvas::ClipPlayer>();
  coinPlayer->clip =
      ZelkUiFramework::ArtClip::Load(std::filesystem::path(Game::assetDir) / "anim" / "coins.json");
  // Still mode poses the clip on its first frame, so the coins remain visible without causing
  // redraws.
  if (galleryStill)
    coinPlayer->JumpToFirstFrame("FreeChips");
  else
    coinPlayer->Play("FreeChips");

  auto* buttons = Panel(page, "ButtonsPanel", {0, 1}, {60, -160}, {560, 730});
  Column(*buttons, 26);
  Label(*buttons, "Header", {500, 60}, "Body", LKeys::CHOOSE);
  MakeButton(*buttons, "OkButton", LKeys::OK, "Primary");
  MakeButton(*buttons, "CancelButton", LKeys::CANCEL, "Secondary");
  MakeButton(*buttons, "QuitButton", LKeys::QUIT, "Danger");
  auto* later = MakeButton(*buttons, "DisabledButton", LKeys::LATER, "Primary");
  later->ChangeButtonState(ZelkUiFramework::ButtonState::Disabled);
  auto* claim = MakeButton(*buttons, "ClaimButton", LKeys::CLAIM, "Secondary");
  auto* coin = AddRect(claim->GetGameObject(), "Coin", {0, 0.5f}, {30, 0}, {50, 50});
  // Lets a click on the coin go through to the button beneath it.
  AddImage(*coin, {1, 0.8f, 0.2f, 1}, -1)->raycastTarget = false;
  coin->AddComponent<ZelkUiFramework::ObjectTag>(Game::TAG_NONBUTTONCHILDTAG);

  auto* controls = Panel(page, "ControlsPanel", {0.5f, 1}, {0, -160}, {560, 730});
  Column(*controls, 22);
  Label(*controls, "Header", {500, 60}, "Body", LKeys::SETTINGS);
  ToggleRow(*controls, "MusicToggle", LKeys::MUSIC, true);
  ToggleRow(*controls, "SfxToggle", LKeys::SFX, false);
  Input(*controls);
  auto* rich = AddRect(*controls, "RichText", {0.5f, 1}, {0, 0}, {500, 150});
  auto* richText =
      canvas::AddText(*rich,
                      "<size=44><#FFC93C>Ruvo</color></size> <b>+2</b> <color=#7FD1FF>wild</color>\n"
                      "<size=24>small</size> normal <size=34>large</size>\n<align=right>right</align>",
                      30, {0.9f, 0.94f, 0.97f, 1}, canvas::HAlign::Left);
  richText->raycastTarget = false;
  TimerRow(*controls, controller);

  // This panel has no Column, so its children are placed by hand: the header takes 24 to 84 from
  // the top, the list 100 to 420, and the cards begin at 730 - 24 - 276 = 430.
  auto* list = Panel(page, "ListPanel", {1, 1}, {-60, -160}, {560, 730});
  auto* header = AddRect(*list, "Header", {0.5f, 1}, {0, -24}, {500, 60});
  AddLabel(*header, "Body", "", LKeys::LEADERBOARD);
  Leaderboard(*list);
  CardTable(*list);

  auto* bar = AddRect(page, "ActionBar", {0.5f, 0}, {0, 36}, {0, 110});
  bar->GetTransform().SetAnchors({0, 0}, {1, 0});  // as wide as the page, less 60 on each side
  bar->GetTransform().SetSizeDelta({-120, 110});
  // The group shares out the width evenly: on a page 1920 wide the bar has 1800, so six buttons
  // with five gaps of 20 get about 283 each.
  auto* h = bar->AddComponent<canvas::HorizontalLayoutGroup>();
  h->spacing = 20;
  h->childControlWidth = true;
  h->childForceExpandWidth = true;
  h->childControlHeight = false;
  h->childAlignment = {0.5f, 0.5f};
  struct Action {
    const char* name;
    LKeys key;
    const char* style;
    void (GalleryController::*run)();
  };
  // One entry makes one button, in this order from left to right. A new action needs only a
  // controller method without parameters and a line here.
  const Action actions[] = {{"DialogButton", LKeys::ALERT, "Primary", &GalleryController::ShowOkDialog},
                            {"YesNoButton", LKeys::QUIT, "Danger", &GalleryController::ShowYesNoDialog},
                            {"LoadingButton", LKeys::LOADING, "Secondary", &GalleryController::ShowLoading},
                            {"ToastButton", LKeys::NEWS, "Secondary", &GalleryController::ShowToast},
                            {"LanguageButton", LKeys::LANGUAGE, "Primary", &GalleryController::NextLanguage},
                            {"WindowButton", LKeys::HOWTOPLAY, "Primary", &GalleryController::OpenWindow}};
  auto self = controller.HandleAs<GalleryController>();
  for (const Action& a : actions) {
    auto* b = MakeButton(*bar, a.name, a.key, a.style, {280, 100});
    // Copied out because the handler outlives this local array, so it must not refer to `a`.
    auto run = a.run;
    b->AddListener([self, run] {
      // The handle is tested at click time, so a click after the controller has gone does nothing.
      if (self) ((*self).*run)();
    });
  }
}

// Measured from the window's middle, which reaches 380 each way: the header ends at 250, the body
// spans 200 down to -160, and the close button -240 down to -340. A longer text has only these
// gaps of 50 and 80 to spare.
void BuildHowToPlayWindow(GameObject& window, GalleryController& controller) {
  AddImage(window, {0.97f, 0.96f, 0.93f, 1}, 36);
  auto* header = AddRect(window, "Header", {0.5f, 1}, {0, 0}, {1240, 130});
  AddImage(*header, {0.12f, 0.36f, 0.55f, 1}, 36);
  auto* title = AddStretched(*header, "Title", 16);
  AddLabel(*title, "DialogTitle", "", LKeys::HOWTOPLAY);
  auto* body = AddRect(window, "Body", {0.5f, 0.5f}, {0, 20}, {1080, 360});
  AddLabel(*body, "DialogBody", "", LKeys::TIPYOUCANCHECKHOWTOPLAY);
  ButtonOptions buttonDef;
  buttonDef.name = "CloseButton";
  buttonDef.key = LKeys::CLOSE;
  buttonDef.anchor = {0.5f, 0};
  buttonDef.position = {0, 90};  // the button's pivot is its middle
  buttonDef.size = {360, 100};
  auto* close = AddButton(window, buttonDef);
  auto self = controller.HandleAs<GalleryController>();
  close->AddListener([self] {
    // Hides through the controller, as HandleBack does, so the button and the back key close the
    // window the same way.
    if (self) self->HideWindow(UIWindows::HowToPlayWindow);
  });
}

}  // namespace ruvo::app
