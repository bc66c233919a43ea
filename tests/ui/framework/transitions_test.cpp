// Screens and windows: their slide-and-fade transitions, the one tweening flag that drops requests
// (with no callbacks), the banner rule, unknown names, the guards and the back key.
#include <string>
#include <vector>

#include "ui/ui_controller.h"
#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

using ZelkUiFramework::UIController;

// Replaces only the back handling with a counter, so everything else in these tests runs through
// the real UIController.
class CountingController : public UIController {
 public:
  void HandleBack() override { ++backs; }
  int backs = 0;
};

class Transitions : public UiFixture {
 protected:
  // The order matters: the base fixture supplies `root`, and the controller must exist before
  // AddScreen and AddWindow put entries in its lists. All of them have to be registered before the
  // frames at the end, or InitApp would not hide and count them.
  void SetUp() override {
    UiFixture::SetUp();
    auto* o = root->CreateChild("Controller");
    controller = o->AddComponent<CountingController>();
    splash = AddScreen("Splash", UIScreens::SplashScreen, true);
    menu = AddScreen("Menu", UIScreens::MainMenuScreen, true);
    instant = AddScreen("Settings", UIScreens::SettingsScreen, false);
    windowA = AddWindow("A", UIWindows::ProfileWindow, true);
    windowB = AddWindow("B", UIWindows::FriendsWindow, false);
    Frames(2);  // Start → InitApp hides everything
  }

  // `animated` switches the entry and exit animations together. An animated screen comes in from y
  // = -500, rests at 0 and leaves towards y = 500. The banner is wanted on every screen, so only
  // windows differ in that.
  UIScreen* AddScreen(const std::string& name, UIScreens id, bool animated) {
    auto* o = canvas::AddStretched(*root, name);
    o->AddComponent<canvas::CanvasGroup>();
    auto* s = o->AddComponent<UIScreen>();
    s->screenName = id;
    s->panelEntryPos = {0, -500};
    s->panelExitPos = {0, 500};
    s->hasEntryAnimation = s->hasExitAnimation = animated;
    s->showBannerAd = true;
    controller->screens.push_back(s->HandleAs<UIScreen>());
    return s;
  }
  // Windows enter from and leave to the same place, y = -1000. Only the banner wish varies: it is
  // true for window A and false for B.
  UIWindow* AddWindow(const std::string& name, UIWindows id, bool banner) {
    auto* o = canvas::AddRect(*root, name, {0.5f, 0.5f}, {0, 0}, {800, 600});
    o->AddComponent<canvas::CanvasGroup>();
    auto* w = o->AddComponent<UIWindow>();
    w->windowName = id;
    w->panelEntryPos = {0, -1000};
    w->panelExitPos = {0, -1000};
    w->showBannerAd = banner;
    controller->windows.push_back(w->HandleAs<UIWindow>());
    return w;
  }

  CountingController* controller = nullptr;
  UIScreen *splash = nullptr, *menu = nullptr, *instant = nullptr;
  UIWindow *windowA = nullptr, *windowB = nullptr;
  std::vector<std::string> calls;
  // The text is captured by value, so the callback can run long after the call that made it. Begin
  // and done notes share one list, which also records their order.
  auto Note(std::string what) {
    return [this, what] { calls.push_back(what); };
  }
};

TEST_F(Transitions, InitAppLeavesEveryScreenAndWindowHidden) {
  for (auto* s : {splash, menu, instant})
    EXPECT_FALSE(s->IsActive());
  for (auto* w : {windowA, windowB})
    EXPECT_FALSE(w->IsActive());
  EXPECT_EQ(controller->_screensCount, 3);
  EXPECT_EQ(controller->_windowsCount, 2);
}

TEST_F(Transitions, ScreenReplacementWaitsForTheOldScreenAndSetsTheStateAtTheEnd) {
  controller->ShowScreen(UIScreens::SplashScreen, Note("splash begin"), Note("splash done"));
  Advance(0.5);
  ASSERT_EQ(calls, (std::vector<std::string>{"splash begin", "splash done"}));
  ASSERT_EQ(Game::uiScreen, int(UIScreens::SplashScreen));
  // Removes the notes of the first screen, so that the comparisons below see only the replacement.
  calls.clear();

  controller->ShowScreen(UIScreens::MainMenuScreen, Note("menu begin"), Note("menu done"));
  // The active screen is still the old one after the request, because the new one has to wait for
  // the exit to finish.
  EXPECT_EQ(UIGame::activeScreen.Get(), splash);  // the new one is not shown yet
  Advance(0.1);
  EXPECT_TRUE(Game::tweeningUI);
  EXPECT_TRUE(splash->IsActive());
  EXPECT_FALSE(menu->IsActive());
  Advance(0.15);  // the 0.2 s exit is over: the menu has begun
  EXPECT_FALSE(splash->IsActive());
  EXPECT_TRUE(menu->IsActive());
  EXPECT_EQ(calls, (std::vector<std::string>{"menu begin"}));
  EXPECT_EQ(Game::uiScreen, int(UIScreens::SplashScreen))
      << "the state changes only when the entry completes";
  // By now 0.1 + 0.15 + 0.4 = 0.65 s have passed since the request: 0.2 s of exit, and the rest is
  // more than the entry needs.
  Advance(0.4);
  EXPECT_EQ(calls, (std::vector<std::string>{"menu begin", "menu done"}));
  EXPECT_EQ(Game::uiScreen, int(UIScreens::MainMenuScreen));
  EXPECT_EQ(Game::prevUIScreen, int(UIScreens::SplashScreen));
  EXPECT_FALSE(Game::tweeningUI);
  EXPECT_EQ(menu->GetTransform().AnchoredPosition(), (engine::Vec2{0, 0}));
  EXPECT_FLOAT_EQ(menu->GetGameObject().GetComponent<canvas::CanvasGroup>()->alpha, 1);
}

TEST_F(Transitions, RequestsDuringATransitionAreDroppedWithoutCallbacks) {
  controller->ShowScreen(UIScreens::SplashScreen, Note("splash begin"), Note("splash done"));
  // Two frames are enough to start the entry but not to finish it, so the flag is up for the
  // requests that follow.
  Frames(2);
  ASSERT_TRUE(Game::tweeningUI);
  controller->ShowScreen(UIScreens::MainMenuScreen, Note("menu begin"), Note("menu done"));
  controller->ShowWindow(UIWindows::ProfileWindow, Note("window begin"), Note("window done"));
  // Closing the screen directly, without the controller, is held back by the same flag.
  splash->CloseScreen(false, Note("close begin"), Note("close done"));
  // Two seconds would be enough for postponed requests to run as well, so their missing notes show
  // that they were dropped for good.
  Advance(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"splash begin", "splash done"}));
  EXPECT_TRUE(splash->IsActive());
  EXPECT_FALSE(menu->IsActive());
  EXPECT_FALSE(windowA->IsActive());
  EXPECT_EQ(UIGame::activeScreen.Get(), splash);
}

TEST_F(Transitions, AScreenWithoutEntryAnimationShowsInTheSameFrameWithoutItsBeginCallback) {
  // Shows and hides are added up so that a call of either kind changes the number. This screen
  // does want the banner, so it is the missing animation that leaves the banner alone.
  const int before = bannerShows + bannerHides;
  controller->ShowScreen(UIScreens::SettingsScreen, Note("begin"), Note("done"));
  EXPECT_TRUE(instant->IsActive());
  EXPECT_EQ(instant->GetTransform().AnchoredPosition(), (engine::Vec2{0, 0}));
  EXPECT_FLOAT_EQ(instant->GetGameObject().GetComponent<canvas::CanvasGroup>()->alpha, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
  EXPECT_EQ(Game::uiScreen, int(UIScreens::SettingsScreen));
  EXPECT_EQ(bannerShows + bannerHides, before) << "the banner is not touched";
}

TEST_F(Transitions, ReplacingAWindowRunsBothTransitionsTogether) {
  controller->ShowWindow(UIWindows::ProfileWindow);
  Advance(0.6);
  ASSERT_TRUE(windowA->IsActive());
  controller->ShowWindow(UIWindows::FriendsWindow, Note("B begin"), Note("B done"));
  // Both windows are active a quarter of a second in, whereas a screen replacement never has the
  // old and the new one up together.
  Advance(0.25);
  EXPECT_TRUE(windowA->IsActive());
  EXPECT_TRUE(windowB->IsActive());
  Advance(0.4);
  EXPECT_FALSE(windowA->IsActive());
  EXPECT_TRUE(windowB->IsActive());
  EXPECT_TRUE(controller->IsAnyWindowOpen());
  EXPECT_EQ(UIGame::activeWindow.Get(), windowB);
  EXPECT_EQ(calls, (std::vector<std::string>{"B begin", "B done"}));
  EXPECT_FALSE(Game::tweeningUI);
}

TEST_F(Transitions, ClosingAWindowRestoresTheBannerOfTheScreenUnderneathAsItStartsToLeave) {
  controller->ShowScreen(UIScreens::SplashScreen);  // showBannerAd true
  Advance(0.5);
  controller->ShowWindow(UIWindows::FriendsWindow);  // showBannerAd false
  Advance(0.6);
  ASSERT_FALSE(lastBanner);
  // The hide call only requests the exit. The banner returns when the exit starts in the next
  // frame, well before the window is gone.
  controller->HideWindow(UIWindows::FriendsWindow);
  EXPECT_FALSE(lastBanner) << "not before the exit begins";
  Frames(1);
  EXPECT_TRUE(lastBanner);
  Advance(0.6);
  EXPECT_FALSE(windowB->IsActive());
}

// ChatWindow and PauseScreen were never registered with the controller. Hiding the unknown window
// runs both callbacks at once, hiding the unknown screen runs only the completion, and showing the
// unknown window runs neither.
TEST_F(Transitions, UnknownScreensAndWindowsStillRunTheCallbacksTheRulesName) {
  controller->HideWindow(UIWindows::ChatWindow, Note("begin"), Note("done"));
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "done"}));
  calls.clear();
  controller->HideScreen(UIScreens::PauseScreen, false, Note("begin"), Note("done"));
  EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
  calls.clear();
  controller->ShowWindow(UIWindows::ChatWindow, Note("begin"), Note("done"));
  Advance(1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Transitions, HideAllWindowsForcedClosesEverythingInTheSameFrame) {
  controller->ShowWindow(UIWindows::ProfileWindow);
  Advance(0.6);
  // The argument forces the close: no time is advanced before the checks, although an ordinary
  // window exit takes several frames.
  controller->HideAllWindows(true);
  EXPECT_FALSE(windowA->IsActive());
  EXPECT_FALSE(Game::tweeningUI);
  EXPECT_FALSE(controller->IsAnyWindowOpen());
}

TEST_F(Transitions, NetworkGuardShowsTheStandardDialogOnlyWhenAsked) {
  // The probe stands in for the real connection check, so the result does not depend on the
  // machine's network.
  Game::connectivityProbe = [] { return false; };
  EXPECT_FALSE(controller->CheckIfConnectedToInternet(false));
  EXPECT_FALSE(DialogBox::showingDialog());
  bool called = false;
  EXPECT_FALSE(controller->CheckIfConnectedToInternet(true, [&] { called = true; }));
  ASSERT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(Layer().title->GetText(), "NO INTERNET") << "title NONET in upper case";
  // The callback handed to the guard belongs to the dialog and runs only after OK has been pressed
  // and the exit has had time to finish.
  Layer().okButton->TriggerClick();
  Advance(0.6);
  EXPECT_TRUE(called);
  Game::connectivityProbe = [] { return true; };
  EXPECT_TRUE(controller->CheckIfConnectedToInternet(true));
  EXPECT_FALSE(DialogBox::showingDialog());
}

TEST_F(Transitions, LoginGuardUsesTheBackendFlag) {
  // With no login hook set by this test, the session counts as not logged in and the guard shows
  // its dialog.
  EXPECT_FALSE(controller->CheckIfLoggedInToCurrentSession(true));
  EXPECT_TRUE(DialogBox::showingDialog());
  // The guard asks this hook on each call, so replacing it changes the next answer without
  // touching the controller.
  ZelkUiFramework::UIHooks::loggedInToCurrentSession = [] { return true; };
  EXPECT_TRUE(controller->CheckIfLoggedInToCurrentSession(true));
}

TEST_F(Transitions, TheBackKeyReachesHandleBackOncePerFrame) {
  engine->GetInput().PressBack();
  // A second press before the frame runs is merged with the first. The three idle frames later
  // show that a handled press is not reported again, while a fresh press is.
  engine->GetInput().PressBack();
  Frames(1);
  EXPECT_EQ(controller->backs, 1);
  Frames(3);
  EXPECT_EQ(controller->backs, 1);
  engine->GetInput().PressBack();
  Frames(1);
  EXPECT_EQ(controller->backs, 2);
}

}  // namespace
}  // namespace ruvo::testing
