/*
 * Gives the objects of a headless table their pictures, texts, clips and click handlers.
 * BuildTableScene builds the plain scene first, then hands its GameScene to DressTable, which
 * works through the table's handles and named children and calls DressSeat for each profile it
 * finds. Parts that are missing are skipped, so a table with fewer objects is still dressed.
 * Clicks travel the other way: button handlers hold a handle to the GameScene and call its
 * methods. Sibling order decides what is drawn on top, so the many SetAsFirstSibling and
 * SetAsLastSibling calls matter as much as the positions do.
 */
#include "table/view/table_view.h"

#include <algorithm>

#include "cards/deck.h"
#include "cards/game.h"
#include "common/localization/l_keys.h"
#include "platform/canvas/build.h"
#include "platform/canvas/button.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/clip_player.h"
#include "platform/canvas/screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/held_subscriptions.h"
#include "platform/engine/object.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"
#include "table/profile.h"
#include "table/view/art_clip.h"
#include "table/view/game_scene_ui_controller.h"
#include "table/view/table_cues.h"
#include "table/view/table_parts.h"
#include "ui/sprite_library.h"
#include "ui/ui_build.h"
#include "ui/ui_image.h"
#include "ui/ui_localization.h"

namespace ruvo {

// The same constant is the scene's registered name here and the root object's name looked up in
// BuildTableScene, so both uses have to change together.
void registerTableScenes(engine::SceneManager& scenes) {
  scenes.Register(Game::GAMESCENENAME, tableview::BuildTableScene);
}

namespace tableview {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;
using ZelkUiFramework::LKeys;

namespace {

void Rect(GameObject& o, Vec2 size) {
  o.GetTransform().MakeRect();
  o.GetTransform().SetSize(size);
}

void OnClick(GameObject& o, std::function<void()> f) {
  auto* b = o.AddComponent<canvas::Button>();
  engine::HoldSubscription(o, b->onClick.Subscribe(std::move(f)));
}

// The aliases map one sequence name to another, as in {"ruvo", "shout"} for the shout clip.
// Callers whose names already match leave the map empty.
void Clip(GameObject& o, const std::string& file, std::map<std::string, std::string> aliases = {}) {
  auto* player = o.AddComponent<canvas::ClipPlayer>();
  player->clip = LoadArtClip(file);
  auto* follower = o.AddComponent<ClipFollower>();
  follower->aliases = std::move(aliases);
}

// Lays out one seat around its centre, with y pointing up: the bet at 104, the count badge at 68,
// the face at 22, the name at -58 and the status at -84. The profile's own objects are reused
// through their handles and each is checked first, while frames, plates and badges are created
// new. A new child lands after the existing ones, so labels that belong on top of new art must be
// moved again.
void DressSeat(Profile& profile, int seat) {
  auto& o = profile.GetGameObject();
  o.AddComponent<SeatView>()->seat = seat;
  Rect(o, {160, 175});
  const Vec2 face{0, 22};
  auto* frame = AddRect(o, "avatar_frame", {0.5f, 0.5f}, face, {116, 116});
  Picture(*frame, "avatar_frame", {200, 200});
  auto* avatar = AddRect(*frame, "avatar", {0.5f, 0.5f}, {0, 0}, {92, 92});
  Picture(*avatar, "avatar_placeholder", {192, 192});
  // The timer is a child that already exists, so it is placed on the face by position rather than
  // nested in the frame. Its ring has the frame's size of 116 and starts disabled, which keeps a
  // fresh seat free of a countdown.
  if (auto* timer = profile.mTimer.Get()) {
    auto& t = timer->GetGameObject();
    Rect(t, {116, 116});
    t.GetTransform().SetAnchoredPosition(face);
    auto* ring = Picture(t, "timer_ring", {200, 200});
    ring->type = canvas::Image::Type::Filled;
    ring->SetEnabled(false);
  }
  auto* plate = AddRect(o, "name_plate", {0.5f, 0.5f}, {0, -58}, {160, 34});
  AddImage(*plate, {0.02f, 0.06f, 0.1f, 0.7f}, 17)->raycastTarget = false;
  if (auto* name = profile.mName.Get()) {
    name->GetTransform().SetAnchoredPosition({0, -58});
    name->GetTransform().SetSize({152, 32});
    auto* text = canvas::AddText(*name, "", 20, {1, 1, 1, 1});
    text->font.bold = true;
    text->wrap = false;
    text->autoSize = true;
    text->fontSizeMin = 12;
    name->AddComponent<LabelMirror>();
    // The plate was created after the name object, so without this move the plate would be drawn
    // over the text.
    name->SetAsLastSibling();
  }
  auto* badge = AddRect(o, "count_badge", {0.5f, 0.5f}, {48, 68}, {44, 44});
  Picture(*badge, "count_badge", {64, 64});
  if (auto* count = profile.mCardCountText.Get()) {
    // Moved into the badge so that the number follows it; position {0, 0} set afterwards then
    // means the middle of the badge, not of the seat. The reparenting has to come before the
    // position and size.
    count->SetParent(badge, false);
    count->GetTransform().SetAnchoredPosition({0, 0});
    count->GetTransform().SetSize({40, 40});
    auto* text = canvas::AddText(*count, "", 20, {1, 1, 1, 1});
    text->font.bold = true;
    text->autoSize = true;
    text->fontSizeMin = 12;
    count->AddComponent<LabelMirror>();
  }
  if (auto* status = profile.mStatusText.Get()) {
    status->GetTransform().SetAnchoredPosition({0, -84});
    status->GetTransform().SetSize({160, 22});
    auto* text = canvas::AddText(*status, "", 15, {0.85f, 0.9f, 0.95f, 1});
    text->autoSize = true;
    text->fontSizeMin = 10;
    status->AddComponent<LabelMirror>();
  }
  if (auto* bet = profile.mBetUI.Get()) {
    bet->GetTransform().SetAnchoredPosition({0, 104});
    bet->GetTransform().SetSize({130, 40});
    AddImage(*bet, {0.02f, 0.06f, 0.1f, 0.75f}, 20)->raycastTarget = false;
    // Anchored to the left edge of the 130 wide bet box: a centre at 22 and a width of 34 make the
    // chip span 5 to 39, leaving the rest for the amount.
    auto* chip = AddRect(*bet, "chip", {0, 0.5f}, {22, 0}, {34, 36});
    Picture(*chip, "chip", {80, 84});
    if (auto* amount = profile.mBetAmount.Get()) {
      // The chip has just been added behind this object in the sibling list, so the amount is
      // raised again to stay above it.
      amount->SetAsLastSibling();
      amount->GetTransform().SetAnchoredPosition({18, 0});
      amount->GetTransform().SetSize({84, 36});
      auto* text = canvas::AddText(*amount, "", 20, {1, 0.55f, 0.5f, 1});
      text->font.bold = true;
      text->autoSize = true;
      text->fontSizeMin = 11;
      amount->AddComponent<LabelMirror>();
    }
  }
  if (auto* pass = profile.mPassUI.Get()) {
    pass->GetTransform().SetAnchoredPosition(face);
    pass->GetTransform().SetSize({160, 60});
    Picture(*pass, "pass_badge", {180, 72});
    auto* word = AddStretched(*pass, "Text", 6);
    AddKeyedText(*word, int(LKeys::PASS), 24)->margin = {58, 0, 8, 0};  // the badge's own mark is on the left
    pass->SetAsLastSibling();
  }
  if (auto* anim = profile.mActionAnim.Get()) {
    anim->GetTransform().SetAnchoredPosition(face);
    anim->GetTransform().SetSize({170, 170});
    Clip(*anim, "seat_action.json");
    anim->SetAsLastSibling();  // effects play over the avatar
  }
  if (auto* pop = profile.mChatPop.Get()) {
    // The chat bubble leans toward the middle of the table, so it stays on screen beside any seat.
    const Vec2 at = seat == 1   ? Vec2{150, 150}
                    : seat == 3 ? Vec2{-150, 150}
                    : seat == 2 ? Vec2{0, -120}
                                : Vec2{0, 130};
    pop->GetTransform().SetAnchoredPosition(at);
    pop->GetTransform().SetSize({240, 64});
    AddImage(*pop, {0.98f, 0.97f, 0.93f, 0.97f}, 24)->raycastTarget = false;
    if (auto* text = profile.mChatText.Get()) {
      text->GetTransform().SetAnchoredPosition({0, 0});
      text->GetTransform().SetSize({224, 56});
      auto* label = canvas::AddText(*text, "", 20, {0.1f, 0.13f, 0.18f, 1});
      label->autoSize = true;
      label->fontSizeMin = 11;
      text->AddComponent<LabelMirror>();
    }
    // Raised after the pass badge and the action clip, so the chat bubble covers both when they
    // show together.
    pop->SetAsLastSibling();
  }
  for (const char* hidden : {"voice", "score"})
    if (auto* h = o.FindChild(hidden)) Rect(*h, {10, 10});
}

}  // namespace

// Expects the headless objects to exist already, because it mostly looks them up. The steps run
// from the canvas through the table's parts to the seats and hands, then fix the drawing order,
// and attach the HUD last. Calling it twice on one table would add a second set of components and
// children.
void DressTable(engine::Scene& scene, GameScene& table) {
  GameObject& root = table.GetGameObject();
  auto* canvas = root.AddComponent<canvas::Canvas>();
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 0.5f;
  // Replaces the whole template list with the one builder, so cards the deck makes from its
  // templates come out as drawn objects.
  if (auto* deck = root.GetComponent<Deck>()) deck->mCardTemplates = {BuildCardObject};

  if (auto* bg = table.mBg.Get()) {
    // Anchors at both corners with a zero size delta make the background exactly as large as its
    // parent at any window shape.
    bg->GetTransform().SetAnchors({0, 0}, {1, 1});
    bg->GetTransform().SetSizeDelta({0, 0});
    static const char* kFelts[] = {"table_teal", "table_indigo", "table_berry"};
    auto* felt = bg->AddComponent<FeltView>();
    // The bound 3 is the length of kFelts; adding or removing a felt means changing both.
    felt->sprite = kFelts[table.GetEngine().LooksRandom().Range(0, 3)];
    // Called once by hand, after the sprite name is set, instead of waiting for the engine's first
    // late update.
    felt->LateUpdate();
  }
  if (auto* circle = table.mCenterPileCircle.Get()) Picture(*circle, "pile_circle", {420, 420});
  if (auto* colour = table.mColorSprite.Get()) {
    Rect(*colour, {200, 200});
    // The image starts disabled, so no running colour is drawn until something enables it.
    Picture(*colour, "running_color_r", {360, 360})->SetEnabled(false);
    colour->AddComponent<RunningColourView>();
  }
  for (auto& slot : table.mCenterPileSlots)
    if (auto* o = slot.Get()) o->AddComponent<PileView>();
  {
    auto* direction = AddRect(root, "PlayDirection", {0.5f, 0.5f}, {0, 0}, {300, 300});
    auto* img = Picture(*direction, "direction_clockwise", {400, 400});
    img->color = {1, 1, 1, 0.7f};
    img->SetEnabled(false);
    direction->AddComponent<PlayDirectionView>();
    // Only the parts of this badge are hidden at the start: the disc by its image, the ring and
    // symbol by their objects. The badge object itself stays active and carries WildColourBadge.
    auto* badge = AddRect(root, "WildColour", {0.5f, 0.5f}, {0, 0}, {84, 84});
    auto* disc = AddImage(*badge, {0.02f, 0.06f, 0.1f, 0.85f}, -1);
    disc->raycastTarget = false;
    disc->SetEnabled(false);
    auto* ring = AddStretched(*badge, "Ring", 3);
    auto* ringImage = AddImage(*ring, {1, 1, 1, 1}, -1);
    ringImage->outline = 7;
    ringImage->raycastTarget = false;
    auto* symbol = AddRect(*badge, "Symbol", {0.5f, 0.5f}, {0, 0}, {46, 46});
    Picture(*symbol, "symbol_r", {64, 64});
    ring->SetActive(false);
    symbol->SetActive(false);
    badge->AddComponent<WildColourBadge>();
  }
  for (auto [ref, sprite] : {std::pair{table.mTurnClockwise, "direction_clockwise"},
                             std::pair{table.mTurnAntiClockwise, "direction_anticlockwise"}})
    if (auto* o = ref.Get()) Picture(*o, sprite, {512, 512})->color = {1, 1, 1, 0.35f};
  // The click handlers below keep this handle instead of a reference to the table and test it on
  // every click, so a click that arrives after the table is gone does nothing.
  auto self = table.HandleAs<GameScene>();
  if (auto* deck = root.FindChild("Deck")) {
    Rect(*deck, {102, 153});
    if (auto* glow = table.mDeckGlow.Get()) {
      Rect(*glow, {136, 187});
      Picture(*glow, "deck_glow", {320, 440});
    }
    auto* stack = AddStretched(*deck, "DeckStack");
    // Counts down so that the top card is created last and drawn over the others. With 2.5 per
    // step, back2 sits at {-5, 5}, back1 at {-2.5, 2.5} and back0 at the centre. Only back0 passes
    // true to Picture, as the pass and shout buttons do.
    for (int i = 2; i >= 0; --i) {
      auto* back =
          AddRect(*stack, "back" + std::to_string(i), {0.5f, 0.5f}, {-2.5f * i, 2.5f * i}, {102, 153});
      Picture(*back, "card_back", {240, 360}, i == 0);
    }
    // The handler sits on the stack rather than on a single card back, and reports the tap as the
    // local player's.
    OnClick(*stack, [self] {
      if (self) self->onDeckTap(GameScene::YOU);
    });
  }
  if (auto* pass = table.mEndTurnBtn.Get()) {
    Rect(*pass, {220, 76});
    Picture(*pass, "button_pass", {240, 84}, true);
    auto* word = AddStretched(*pass, "Text", 8);
    AddKeyedText(*word, int(LKeys::PASS), 26);
    OnClick(*pass, [self] {
      // A click counts only while the button is shown, so a late one cannot pass the turn.
      if (self && isShown(self->mEndTurnBtn)) self->onPass();
    });
  }
  if (auto* shout = table.mRuvoBtn.Get()) {
    Rect(*shout, {140, 140});
    Picture(*shout, "button_shout", {220, 220}, true);
    OnClick(*shout, [self] {
      if (self) self->onPlayerShoutRuvo();
    });
  }
  if (auto* picker = table.mColorSelector.Get()) {
    Rect(*picker, {270, 270});
    // The title sits centred just above the wheel, never on it.
    auto* title = AddRect(*picker, "Title", {0.5f, 1}, {0, 6}, {290, 44});
    // The pivot is at the title's bottom edge, so the 6 units are the gap between the wheel's top
    // and the title whatever the title's height.
    title->GetTransform().SetPivot({0.5f, 0});
    AddImage(*title, {0.02f, 0.06f, 0.1f, 0.8f}, 22)->raycastTarget = false;
    auto* titleText = AddStretched(*title, "Text", 4);
    AddKeyedText(*titleText, int(LKeys::SELECTCOLOR), 24);
    Picture(*picker, "color_picker", {400, 400});
    // The wheel's quarters: red top-left, green top-right, blue bottom-right, yellow bottom-left.
    static const Vec2 kAt[4] = {{-67, 67}, {67, 67}, {67, -67}, {-67, -67}};
    static const int kColour[4] = {0, 1, 2, 3};
    static const char* kNames[4] = {"Red", "Green", "Blue", "Yellow"};
    for (int i = 0; i < 4; ++i) {
      // A 132 wide square centred 67 from the middle spans 1 to 133 on each axis. The quarters
      // therefore leave a gap of 2 between them and stay inside the picker's half width of 135.
      auto* sector = AddRect(*picker, kNames[i], {0.5f, 0.5f}, kAt[i], {132, 132});
      sector->AddComponent<UITransparentButton>();
      // Copied into a local so that each handler captures its own colour. kAt, kColour and kNames
      // share the index i and must be reordered together.
      const int colour = kColour[i];
      OnClick(*sector, [self, colour] {
        if (self) self->onColorSelected(colour);
      });
      // The key hint is pushed a quarter of the sector's offset further outward: for red that is
      // {-16.75, 16.75} from the sector's centre. The digits run from 1 to 4 in the order of
      // kNames.
      auto* key = AddRect(*sector, "Key", {0.5f, 0.5f}, {kAt[i].x * 0.25f, kAt[i].y * 0.25f}, {34, 34});
      AddImage(*key, {0.02f, 0.06f, 0.1f, 0.75f}, -1)->raycastTarget = false;
      auto* digit = canvas::AddText(*key, std::to_string(i + 1), 20);
      digit->font.bold = true;
    }
  }
  if (auto* wait = table.mAckWaitNotification.Get()) {
    Rect(*wait, {600, 70});
    AddImage(*wait, {0.02f, 0.06f, 0.1f, 0.8f}, 30)->raycastTarget = false;
    if (auto* t = table.mNotificationText.Get()) {
      t->GetTransform().SetAnchors({0, 0}, {1, 1});
      // With the anchors on the parent's corners, the negative delta shrinks the text to 24 less
      // in width and 8 less in height than its parent, which leaves a margin inside the rounded
      // box.
      t->GetTransform().SetSizeDelta({-24, -8});
      canvas::AddText(*t, "", 26)->autoSize = true;
      t->AddComponent<LabelMirror>();
    }
  }
  if (auto* o = table.mActionAnim.Get()) Clip(*o, "action.json");
  if (auto* o = table.mWildRevAnim.Get()) Clip(*o, "wild_reverse.json");
  for (auto& ref : table.mRuvoAnimations)
    if (auto* o = ref.Get()) {
      Rect(*o, {220, 220});
      o->GetTransform().SetAnchoredPosition({0, 22});
      Clip(*o, "shout.json", {{"ruvo", "shout"}});
    }
  // The index i is the seat number, and it links a profile with its turn indicator. The indicator
  // list may be shorter than the profile list; seats beyond its end get none.
  for (size_t i = 0; i < table.mPlayerProfiles.size(); ++i) {
    auto* o = table.mPlayerProfiles[i].Get();
    if (!o) continue;
    if (auto* ind = i < table.mTurnIndicators.size() ? table.mTurnIndicators[i].Get() : nullptr) {
      Rect(*ind, {168, 168});
      ind->GetTransform().SetAnchoredPosition({0, 22});
      Picture(*ind, "turn_indicator", {260, 260});
      // At 168 the indicator is larger than the 116 avatar frame, so placed behind its siblings it
      // shows as a rim around the face.
      ind->SetAsFirstSibling();
    }
    if (auto* profile = o->GetComponent<Profile>()) DressSeat(*profile, int(i));
    // Has to follow DressSeat, which raises the pass badge, the action clip and the chat bubble;
    // done earlier, the shout would end up beneath them.
    if (auto* shout = o->FindChild("RuvoAnim")) shout->SetAsLastSibling();
  }
  for (const char* name : {"LeftCards", "TopCards", "RightCards"})
    if (auto* h = root.FindChild(name)) {
      Rect(*h, {10, 10});
      auto* fan = h->AddComponent<HandFan>();
      // The top hand advances sideways by 18 a step and the side hands downward by 16, each with
      // its own limit on the span.
      fan->step = std::string(name) == "TopCards" ? Vec2{18, 0} : Vec2{0, -16};
      fan->maxSpan = std::string(name) == "TopCards" ? 260 : 200;
    }
  if (auto* h = root.FindChild("PlayerCards")) Rect(*h, {10, 10});

  // Drawing order: felt, pile ring and colour, direction, deck, pile, effects, seats, hands, buttons,
  // colour picker on top.
  for (const char* name : {"Bg",
                           "CenterPileCircle",
                           "ColorSprite",
                           "PlayDirection",
                           "TurnClockwise",
                           "TurnAntiClockwise",
                           "Deck",
                           "CenterPile",
                           "WildColour",
                           "Profile0",
                           "Profile1",
                           "Profile2",
                           "Profile3",
                           "LeftCards",
                           "TopCards",
                           "RightCards",
                           "PlayerCards",
                           "ActionAnim",
                           "WildRevAnim",
                           "EndTurnBtn",
                           "RuvoBtn",
                           "AckWaitNotification",
                           "ColorSelector"})
    if (auto* o = root.FindChild(name)) o->SetAsLastSibling();
  if (auto* bg = table.mBg.Get()) bg->SetName("Bg");
  // Added once the objects are dressed and in their drawing order.
  root.AddComponent<TableLayout>();
  root.AddComponent<TableKeyboard>();

  // A scene without a HUD root keeps the table's existing mHud. Otherwise the new controller takes
  // that place, and the headless HUD component is disabled so that the two do not both act on the
  // table.
  if (auto* hudRoot = scene.FindRoot(Game::GAMESCENEHUDNAME)) {
    auto* controller = BuildTableHud(*hudRoot, table);
    table.mHud = controller;
    if (auto* headless = hudRoot->GetComponent<HeadlessTableHud>()) headless->SetEnabled(false);
    if (auto* toast = hudRoot->FindChild("Toast")) toast->SetActive(false);
  }
}

// The headless build must come first, since dressing only finds what it left behind. If the root
// or its GameScene is missing, the scene stays undressed and no error is raised.
void BuildTableScene(engine::Scene& scene) {
  buildGameScene(scene);
  GameObject* root = scene.FindRoot(Game::GAMESCENENAME);
  GameScene* table = root ? root->GetComponent<GameScene>() : nullptr;
  if (table) DressTable(scene, *table);
}

}  // namespace tableview
}  // namespace ruvo
