// The settings window of the desktop title: name field, avatar tiles, language buttons, music and
// effects switches, Save. Its behaviour is TitleSettings (title_settings.cpp).
#include "cards/game.h"
#include "frontend/mac_title_build.h"
#include "frontend/mac_title_scene.h"
#include "frontend/title_settings.h"
#include "platform/art/card_art.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/input_field.h"
#include "platform/engine/held_subscriptions.h"
#include "ui/game_skins.h"
#include "ui/sprite_library.h"
#include "ui/ui_build.h"
#include "ui/ui_framework.h"

namespace ruvo::title_build {

using canvas::AddImage;
using canvas::AddRect;
using canvas::AddStretched;
using engine::GameObject;
using engine::Vec2;
using ZelkUiFramework::LanguageCode;
using ZelkUiFramework::SpriteLibrary;

namespace {

// TitleKeyboard lists Avatar0 to Avatar8 by name, so a change here needs the same change there.
constexpr int kAvatarChoices = 9;  // the guest avatars a first start picks from
constexpr float kTile = 88, kTileGap = 16;

// The sprite is requested at the size it is drawn, with the fractions cut off. Pictures do not
// take pointer hits by default, so a decoration does not cover the control it lies on.
GameObject* Picture(GameObject& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                    Vec2 position, Vec2 size) {
  auto* o = AddRect(parent, name, anchor, position, size);
  auto* image = AddImage(*o, {1, 1, 1, 1});
  image->sprite = SpriteLibrary::Current().Get(sprite, int(size.x), int(size.y));
  image->raycastTarget = false;
  return o;
}

// An on/off switch row: icon, word and the switch; the whole row is the toggle.
canvas::Toggle* SwitchRow(GameObject& parent, const std::string& name, LKeys key, const std::string& icon,
                          Vec2 position) {
  auto* row = AddRect(parent, name, {0.5f, 1}, position, {470, 90});
  // This faint background is the part of the row that takes the pointer, since the icon and both
  // switch pictures have hits turned off.
  AddImage(*row, {1, 1, 1, 0.1f}, 18);
  Picture(*row, "Icon", icon, {0, 0.5f}, {18, 0}, {58, 58});
  auto* label = KeyLabel(*row, "Label", "Body", key, {0, 0.5f}, {90, 0}, {230, 80});
  label->GetComponent<canvas::Text>()->align = canvas::HAlign::Left;
  auto* sw = Picture(*row, "Switch", "toggle_off", {1, 0.5f}, {-18, 0}, {120, 64});
  // The "on" picture lies over the "off" one at the same size. As the toggle's graphic it is the
  // part that shows the state, while the "off" picture stays beneath it.
  auto* on = Picture(*sw, "On", "toggle_on", {0.5f, 0.5f}, {0, 0}, {120, 64});
  auto* toggle = row->AddComponent<canvas::Toggle>();
  toggle->graphic = on->GetHandle();
  AddFocusRing(*row, 18);
  return toggle;
}

}  // namespace

// Builds the window once, hidden, and wires it both ways: the scene gets handles to the settings
// component and the window, and the component gets handles to its controls. No stored values are
// read here; TitleSettings::Load fills the controls when the window opens. Object names matter,
// because TitleKeyboard finds its focus stops by them and TitleSettings::Refresh looks for
// "Chosen".
void BuildSettingsWindow(GameObject& safeArea, MacTitleScene& c) {
  auto* window = TitleWindow(safeArea, "SettingsWindow", UIWindows::UpdateProfileWindow, {1100, 880},
                             LKeys::SETTINGS, c);
  auto* settings = window->AddComponent<TitleSettings>();
  settings->title = c.HandleAs<MacTitleScene>();
  c.mSettings = settings->HandleAs<TitleSettings>();
  // A handle for the button listeners below, which test it before use instead of holding a raw
  // pointer to the component.
  auto self = settings->HandleAs<TitleSettings>();

  // Name: the caption and the field.
  auto* caption = KeyLabel(*window, "NameCaption", "Body", LKeys::PLAYER, {0.5f, 1}, {-370, -130}, {220, 84});
  caption->GetComponent<canvas::Text>()->align = canvas::HAlign::Left;
  auto* field = AddRect(*window, "NameField", {0.5f, 1}, {110, -130}, {640, 84});
  AddImage(*field, {0.96f, 0.97f, 0.98f, 1}, 14);
  auto* textObject = AddStretched(*field, "Text", 0);
  auto* text = canvas::AddText(*textObject, "", 40, {0.1f, 0.12f, 0.16f, 1});
  // The name stays on one line.
  text->wrap = false;
  text->margin = {18, 0, 18, 0};
  auto* holderObject = AddStretched(*field, "Placeholder", 0);
  auto* holder = ZelkUiFramework::AddLabel(*holderObject, "InputPlaceholder", "", LKeys::ENTERTHEGUESTNAME);
  auto* input = field->AddComponent<canvas::InputField>();
  input->textComponent = text->HandleAs<canvas::Text>();
  input->placeholder = holder->label;
  // The only upper limit on the name's length: NameProblem checks just the minimum, and CleanName
  // can shorten the text but not lengthen it.
  input->characterLimit = 16;
  settings->nameField = input->HandleAs<canvas::InputField>();
  AddFocusRing(*field, 14);

  // Avatars: a row of tiles, the chosen one ringed.
  const auto& avatars = ZelkUiFramework::GameSkinData::gameSkin().currentGameData().guestAvatars;
  // 9 tiles of 88 and 8 gaps of 16 make 920, which fits the window's 1100. More or wider tiles
  // must keep within that.
  const float rowWidth = kAvatarChoices * kTile + (kAvatarChoices - 1) * kTileGap;
  auto* group = window->AddComponent<canvas::ToggleGroup>();
  for (int i = 0; i < kAvatarChoices; ++i) {
    // Centres the row on the window: tile 0 is at -460 + 44 = -416, each next one 104 further, so
    // tile 4 is at 0 and tile 8 at 416.
    const float x = -rowWidth / 2 + kTile / 2 + float(i) * (kTile + kTileGap);
    auto* tile = AddRect(*window, "Avatar" + std::to_string(i), {0.5f, 1}, {x, -250}, {kTile, kTile});
    auto* ring = AddStretched(*tile, "Chosen", -5);
    auto* ringImage = AddImage(*ring, {0.25f, 0.8f, 0.55f, 1}, -1);
    ringImage->raycastTarget = false;
    // A skin may list fewer avatars than there are tiles; the remaining tiles take the sprite name
    // made from their index.
    const std::string sprite = i < int(avatars.size()) ? avatars[size_t(i)] : art::AvatarSpriteName(i);
    auto* face = Picture(*tile, "Face", sprite, {0.5f, 0.5f}, {0, 0}, {kTile - 6, kTile - 6});
    // Turned back on after Picture turned it off: the tile has no image of its own and the ring
    // ignores hits, so without this the tile could not be tapped.
    face->GetComponent<canvas::Image>()->raycastTarget = true;
    auto* toggle = tile->AddComponent<canvas::Toggle>();
    toggle->graphic = ring->GetHandle();
    // The link is made in both directions: the toggle knows its group, which TitleKeyboard::Press
    // reads, and the group lists its toggles.
    toggle->group = group->HandleAs<canvas::ToggleGroup>();
    group->toggles.push_back(toggle->HandleAs<canvas::Toggle>());
    tile->AddComponent<ZelkUiFramework::ObjectTag>(std::to_string(i));
    AddFocusRing(*tile, -1);
    // The position in this vector is the avatar index that TitleSettings selects and stores, so
    // tiles must be added in order.
    settings->avatarTiles.push_back(toggle->HandleAs<canvas::Toggle>());
  }

  // Languages, each in its own name, three to a row.
  static const char* kNames[] = {"English", "Français", "Deutsch", "Español", "Italiano", "Português"};
  for (int i = 0; i < ZelkUiFramework::kLanguageCount; ++i) {
    ZelkUiFramework::ButtonOptions options;
    // Gives names such as "Language_en", the form TitleKeyboard looks up.
    options.name = std::string("Language_") + std::string(ZelkUiFramework::ToString(LanguageCode(i)));
    options.label = kNames[i];
    options.style = "Secondary";
    options.anchor = {0.5f, 1};
    // The remainder picks the column and the whole quotient the row: i = 4 gives x = 0 and y =
    // -420 - 90 = -510, the middle of the second row.
    options.position = {float(i % 3 - 1) * 320, -420 - float(i / 3) * 90};  // the button's centre
    options.size = {300, 74};
    options.popIn = false;
    auto* button = ZelkUiFramework::AddButton(*window, options);
    auto* chosen = AddStretched(button->GetGameObject(), "Chosen", -4);
    auto* mark = AddImage(*chosen, {1.0f, 1.0f, 1.0f, 1}, 20);
    mark->outline = 5;
    mark->raycastTarget = false;
    // Every mark starts off; TitleSettings::Refresh turns on the one for the current language.
    chosen->SetActive(false);
    const auto code = LanguageCode(i);
    // code is copied for each button, so every listener keeps its own language after the loop has
    // moved on.
    button->AddListener([self, code] {
      if (self) self->ChooseLanguage(code);
    });
    AddFocusRing(button->GetGameObject(), 16);
    // Added in LanguageCode order, because Refresh compares the position in this vector with the
    // current language.
    settings->languages.push_back(button->HandleAs<ZelkUiFramework::UIButton>());
  }

  // Music and sound effects.
  settings->musicSwitch =
      SwitchRow(*window, "MusicSwitch", LKeys::MUSIC, "icon_music", {-250, -590})->HandleAs<canvas::Toggle>();
  settings->sfxSwitch =
      SwitchRow(*window, "SfxSwitch", LKeys::SFX, "icon_sound", {250, -590})->HandleAs<canvas::Toggle>();

  // The button goes through the scene's onSaveSettings, not straight to TitleSettings::Save, whose
  // result tells whether the window may close.
  ActionButton(*window, "SaveButton", LKeys::SAVE, "Primary", {0.5f, 0}, {0, 50}, {420, 96}, c,
               &MacTitleScene::onSaveSettings);
  // TitleKeyboard searches below this handle while the settings window is showing.
  c.mSettingsDlg = window->GetHandle();
  window->SetActive(false);
}

}  // namespace ruvo::title_build
