/*
 * Builds the gallery scene in code and answers its controls. BuildGalleryScene creates the canvas,
 * one screen and one window, has the widget builders fill them, and hands both to the controller,
 * whose InitApp shows the screen. The controller's other methods are mostly button actions that go
 * through the static DialogBox. Answers arrive later in callbacks, which count them in yesAnswers,
 * noAnswers and cancels.
 */
#include "app/gallery.h"

#include "cards/game.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/screen.h"
#include "platform/engine/engine.h"
#include "ui/dialog_box.h"
#include "ui/style_library.h"
#include "ui/ui_image.h"
#include "ui/ui_layout.h"
#include "ui/ui_localization.h"

namespace ruvo::app {

using ZelkUiFramework::LKeys;
using ZelkUiFramework::StyleLibrary;

void BuildGalleryScene(engine::Scene& scene) {
  auto* root = scene.CreateObject("GalleryCanvas");
  root->GetTransform().MakeRect();
  auto* canvas = root->AddComponent<canvas::Canvas>();
  canvas->referenceResolution = {1920, 1080};
  canvas->matchWidthOrHeight = 0.5f;
  auto* scaler = root->AddComponent<ZelkUiFramework::UIRootScaler>();
  scaler->uiCam = [] { return double(canvas::Screen::Aspect()); };
  scaler->Eighteen_X_Nine = 1280;  // wide screens get a taller reference, so the page keeps its height
  scaler->Init();

  auto* backdrop = canvas::AddStretched(*root, "Backdrop");
  canvas::AddImage(*backdrop, {0.05f, 0.16f, 0.23f, 1});
  auto* backdropStyle = backdrop->AddComponent<ZelkUiFramework::UIImage>();
  backdropStyle->style = StyleLibrary::Current().Image("Backdrop");
  backdropStyle->UpdateGraphic();

  auto* safe = canvas::AddStretched(*root, "SafeArea");
  safe->AddComponent<ZelkUiFramework::SafeArea>();

  // Created before the page and the window because their builders take the controller by reference
  // for the click handlers.
  auto* controllerObject = root->CreateChild("GalleryController");
  auto* controller = controllerObject->AddComponent<GalleryController>();

  auto* page = canvas::AddStretched(*safe, "MainMenuScreen");
  page->AddComponent<canvas::CanvasGroup>();
  auto* screen = page->AddComponent<UIScreen>();
  screen->screenName = UIScreens::MainMenuScreen;
  // Offsets count upwards, so the screen's entry position lies 300 below its place and its exit
  // position 300 above.
  screen->panelEntryPos = {0, -300};
  screen->panelExitPos = {0, 300};
  screen->showBannerAd = false;
  BuildWidgetPage(*page, *controller);

  auto* window = canvas::AddRect(*safe, "HowToPlayWindow", {0.5f, 0.5f}, {0, 0}, {1240, 760});
  window->AddComponent<canvas::CanvasGroup>();
  auto* uiWindow = window->AddComponent<UIWindow>();
  uiWindow->windowName = UIWindows::HowToPlayWindow;
  // Far enough to be out of sight: centred at -1100, the 760 high window has its top at -720,
  // while the 1080 reference height ends at -540. Entry and exit are equal, so it leaves the way
  // it came.
  uiWindow->panelEntryPos = {0, -1100};
  uiWindow->panelExitPos = {0, -1100};
  uiWindow->showBannerAd = false;
  BuildHowToPlayWindow(*window, *controller);

  controller->screens = {screen->HandleAs<UIScreen>()};
  controller->windows = {uiWindow->HandleAs<UIWindow>()};
}

void GalleryController::InitApp() {
  UIController::InitApp();
  ShowScreen(UIScreens::MainMenuScreen);
}

// Back acts on the topmost thing first: a running transition swallows the press, then come the
// dialog, the loading screen and the window. Only when none of these is up does it ask about
// quitting.
void GalleryController::HandleBack() {
  if (Game::tweeningUI) return;
  if (DialogBox::showingDialog()) return DialogBox::CloseDialogWithCancelCallback();
  if (DialogBox::showingLoadingScreen()) return;  // the layer cancels it when it may be cancelled
  // An open window can only be this one, as the scene gives the controller no other.
  if (IsAnyWindowOpen()) return HideWindow(UIWindows::HowToPlayWindow);
  // The callback ignores the cancelled flag: quitting depends on yes alone.
  DialogBox::Show(Game::GetLocTxt(LKeys::QUIT), Game::GetLocTxt(LKeys::QUITCONFIRMATION),
                  Game::GetLocTxt(LKeys::YES), Game::GetLocTxt(LKeys::NO), [this](bool yes, bool) {
                    if (yes) GetEngine().Quit();
                  });
}

void GalleryController::ShowOkDialog() {
  DialogBox::Show(Game::GetLocTxt(LKeys::NONET), Game::GetLocTxt(LKeys::CHECKCONNECTION),
                  Game::GetLocTxt(LKeys::OK), [this](bool yes, bool cancelled) {
                    // Cancelled is tested first, so a dismissed dialog counts as a cancel whatever
                    // `yes` holds.
                    if (cancelled)
                      ++cancels;
                    else if (yes)
                      ++yesAnswers;
                  });
}

void GalleryController::ShowYesNoDialog() {
  DialogBox::Show(
      Game::GetLocTxt(LKeys::QUIT), Game::GetLocTxt(LKeys::QUITCONFIRMATION), Game::GetLocTxt(LKeys::YES),
      Game::GetLocTxt(LKeys::NO),
      [this](bool yes, bool cancelled) {
        if (cancelled)
          ++cancels;
        else if (yes)
          ++yesAnswers;
        else
          ++noAnswers;
      },
      true);
}

// A repeated call restarts the timer. Were the old one kept, calls at 0 and 2 seconds would hide
// the second loading screen at 3, after one second instead of three.
void GalleryController::ShowLoading() {
  DialogBox::ShowLoadingScreen(Game::GetLocTxt(LKeys::PLEASEWAIT), true, [this] { ++cancels; });
  // The gallery's loading screen ends by itself after a while; Escape cancels it sooner.
  CancelInvoke("EndLoading");
  // The player may have cancelled the loading screen before the timer fires, hence the check.
  Invoke("EndLoading", 3.0, [] {
    if (DialogBox::showingLoadingScreen()) DialogBox::HideLoadingScreen();
  });
}

void GalleryController::ShowToast() {
  DialogBox::ShowToastMessage(Game::GetLocTxt(LKeys::RECEIVEDFREECOINS));
}

void GalleryController::NextLanguage() {
  // The remainder wraps the last language round to index 0. This needs the LanguageCode values to
  // run from 0 to kLanguageCount - 1 without gaps.
  const int next = (static_cast<int>(ZelkUiFramework::UILocalization::CurrentLanguage()) + 1) %
                   ZelkUiFramework::kLanguageCount;
  ZelkUiFramework::UILocalization::SetLanguage(static_cast<ZelkUiFramework::LanguageCode>(next));
}

void GalleryController::OpenWindow() {
  ShowWindow(UIWindows::HowToPlayWindow);
}

}  // namespace ruvo::app
