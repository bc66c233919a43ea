// Where the title page's pieces go for the canvas size. A wide canvas keeps the logo centred at the
// top, the profile at the top left and the round buttons at the top right; when the centred logo would
// run into the profile (4:3 windows) the profile moves down beside the menu. A tall canvas (a phone held
// upright) stacks logo, profile and menu in one column and puts the round buttons in a row at the
// bottom. The background is drawn for the window's own pixel size, covering it without stretching.
#include <algorithm>
#include <cmath>

#include "frontend/mac_title_build.h"
#include "platform/canvas/image.h"
#include "platform/canvas/screen.h"
#include "platform/engine/object.h"
#include "ui/sprite_library.h"

namespace ruvo {

using engine::GameObject;
using engine::Vec2;

namespace {

void Place(GameObject* o, Vec2 anchor, Vec2 position) {
  if (!o) return;
  auto& t = o->GetTransform();
  t.SetAnchors(anchor, anchor);
  t.SetPivot(anchor);
  t.SetAnchoredPosition(position);
}

constexpr float kLogoTop = 70, kLogoHeight = 260, kMargin = 48, kProfileWidth = 560;
constexpr float kRound = 110, kRoundGap = 20;

}  // namespace

void FitToCanvas::LateUpdate() {
  GameObject* parent = GetGameObject().Parent();
  if (!parent) return;
  const Vec2 room = parent->GetTransform().Size();
  if (room == room_ && preferred == applied_) return;
  room_ = room;
  applied_ = preferred;
  GetGameObject().GetTransform().SetSize({std::min(preferred.x, std::max(200.0f, room.x - 40)),
                                          std::min(preferred.y, std::max(200.0f, room.y - 40))});
}

void TitlePageLayout::LateUpdate() {
  GameObject& page = GetGameObject();
  const Vec2 size = page.GetTransform().Size();
  const auto& screen = canvas::Screen::Get();
  const Vec2 pixels{screen.width * screen.pixelsPerPoint, screen.height * screen.pixelsPerPoint};
  if (size == size_ && pixels == pixels_) return;
  size_ = size;
  if (!(pixels == pixels_)) {
    pixels_ = pixels;
    if (auto* bg = background.Get())
      if (auto* image = bg->GetComponent<canvas::Image>()) {
        image->sprite = ZelkUiFramework::SpriteLibrary::Current().Get(
            "title_background", int(std::clamp(pixels.x, 320.0f, 3840.0f)),
            int(std::clamp(pixels.y, 240.0f, 3840.0f)));
        if (image->sprite) image->color = {1, 1, 1, 1};
      }
  }
  Relayout(page);
}

void TitlePageLayout::Relayout(GameObject& page) {
  GameObject* logo = page.FindChild("Logo");
  GameObject* profile = page.FindChild("ProfilePanel");
  GameObject* menu = page.FindChild("Menu");
  GameObject* round[] = {page.FindChild("SettingsButton"), page.FindChild("MusicToggle"),
                         page.FindChild("SfxToggle")};
  const bool tall = size_.y > size_.x;
  const float menuHeight = menu ? menu->GetTransform().Size().y : 470;
  if (tall) {
    Place(logo, {0.5f, 1}, {0, -kLogoTop});
    const float profileTop = kLogoTop + kLogoHeight + 40;
    Place(profile, {0.5f, 1}, {0, -profileTop});
    // The menu below the profile, centred in what is left above the bottom row.
    const float below = profileTop + 180 + 40, bottomRow = 110 + kRound + 40;
    const float menuTop = below + std::max(0.0f, (size_.y - below - bottomRow - menuHeight) / 2);
    Place(menu, {0.5f, 1}, {0, -menuTop});
    for (int i = 0; i < 3; ++i)
      Place(round[i], {0.5f, 0}, {(float(i) - 1) * (kRound + 40), 110});  // above the version
    return;
  }
  Place(logo, {0.5f, 1}, {0, -kLogoTop});
  // The round buttons at the top right, settings first.
  for (int i = 0; i < 3; ++i)
    Place(round[i], {1, 1}, {-(kMargin + float(2 - i) * (kRound + kRoundGap)), -kMargin});
  const float logoLeft = size_.x / 2 - 320;
  const bool logoMeetsProfile = kMargin + kProfileWidth + 24 > logoLeft;
  Place(profile, {0, 1}, {kMargin, logoMeetsProfile ? -(kLogoTop + kLogoHeight + 20) : -kMargin});
  Place(menu, {0.5f, 0.5f}, {0, -150});
}

}  // namespace ruvo
