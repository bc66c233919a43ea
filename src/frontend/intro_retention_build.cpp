// The main menu's share and more-games buttons and the cross-promotion window (intro_retention.cpp).
#include "cards/game.h"
#include "frontend/intro_build.h"
#include "platform/canvas/build.h"
#include "platform/canvas/image.h"
#include "ui/ui_framework.h"

namespace ruvo::intro_build {

using canvas::AddImage;
using canvas::AddRect;
using engine::GameObject;
using engine::Vec2;

namespace {

template <class Action>
std::function<void()> Call(IntroScreenUIController& c, Action action) {
  auto self = c.HandleAs<IntroScreenUIController>();
  return [self, action] {
    if (self && !Game::tweeningUI) action(*self);
  };
}

}  // namespace

void BuildRetentionPieces(GameObject& safeArea, IntroScreenUIController& c, GameObject& mainMenu) {
  // At the top right, facing the daily rewards and achievements buttons at the left. Sharing invites
  // through the player's own account, so the button shows on backend skins only (ContinueToMainMenu).
  Button(mainMenu, "MoreGamesButton", LKeys::MOREGAMES, "Secondary", {1, 1}, {-190, -280}, {300, 84},
         Call(c, [](IntroScreenUIController& s) { s.ShowMoreGamesWindow(); }));
  auto* share = Button(mainMenu, "ShareButton", LKeys::SHARE, "Secondary", {1, 1}, {-190, -385}, {300, 84},
                       Call(c, [](IntroScreenUIController& s) { s.ShareTheGame(); }));
  c._shareButton = share->GetGameObject().GetHandle();

  auto* window =
      Window(safeArea, "PeboAdsWindow", UIWindows::PeboAdsWindow, {1000, 680}, LKeys::CHECKOUTNEWGAME, c,
             Call(c, [](IntroScreenUIController& s) { s.HideWindow(UIWindows::PeboAdsWindow); }));
  auto* banner = AddRect(*window, "Banner", {0.5f, 1}, {0, -110},
                         {float(IntroScreenUIController::kPromotionPictureWidth),
                          float(IntroScreenUIController::kPromotionPictureHeight)});
  auto* picture = AddImage(*banner, {0.08f, 0.1f, 0.13f, 1}, 18);
  picture->raycastTarget = false;
  c._adBannerImage = picture->HandleAs<canvas::Image>();
  // Its action is set when a promotion is due (CheckForPeboAds) and taken away by its first tap.
  auto* checkOut =
      Button(*window, "CheckOutButton", LKeys::DOWNLOAD, "Primary", {0.5f, 0}, {0, 82}, {420, 96}, nullptr);
  c._checkOutButton = checkOut->GetGameObject().GetHandle();
}

}  // namespace ruvo::intro_build
