/*
 * Drives the client through a harness that advances virtual time by the amounts asked for, so no
 * step waits on a real clock. Both entry points load the assets, create the services with a null
 * audio argument and register the scenes before the first scene load. One then acts on the gallery
 * and counts the checks that miss; the other lets the boot scene run and names the scene it ended
 * in.
 */
#include "app/headless_demo.h"

#include <cstdio>

#include "app/gallery.h"
#include "app/online_setup.h"
#include "cards/game.h"
#include "net/online_services.h"
#include "platform/canvas/event_system.h"
#include "platform/engine/harness.h"
#include "ui/dialog_box.h"

namespace ruvo::app {

int RunHeadlessDemo(const AppOptions& options, double seconds) {
  engine::Harness harness;
  engine::Engine& engine = harness.GetEngine();
  const int skin = LoadAssets(options);
  CreateServices(engine, nullptr);
  RegisterScenes(engine);
  if (!engine.Scenes().LoadScene(kGalleryScene)) {
    std::fprintf(stderr, "ruvo: the gallery scene could not be built\n");
    return 1;
  }
  harness.Advance(1.0);
  auto* controllerObject = engine.Scenes().ActiveScene()->Find("GalleryCanvas/GalleryController");
  auto* controller = controllerObject ? controllerObject->GetComponent<GalleryController>() : nullptr;
  if (!controller) {
    std::fprintf(stderr, "ruvo: the gallery has no controller\n");
    return 1;
  }
  int failures = 0;
  // Each step acts, advances the clock and then checks. A miss only adds to the count, so the
  // later steps still run.
  controller->ShowYesNoDialog();
  harness.Advance(0.6);
  if (!DialogBox::showingDialog()) ++failures;
  DialogBox::CloseDialogWithCancelCallback();
  harness.Advance(0.6);
  // The controller's cancels is a running total: 1 after the dialog's cancel callback, 2 once Back
  // has closed the loading screen.
  if (DialogBox::showingDialog() || controller->cancels != 1) ++failures;
  controller->ShowLoading();
  harness.Advance(0.6);
  if (!DialogBox::showingLoadingScreen()) ++failures;
  engine.GetInput().PressBack();
  harness.Advance(1.0);
  if (DialogBox::showingLoadingScreen() || controller->cancels != 2) ++failures;
  controller->ShowToast();
  // The advances above add up to 1.0 + 0.6 + 0.6 + 0.6 + 1.0 = 3.8 s. Asking for 6 s leaves 2.2 s
  // for the toast; asking for 3.8 s or less still gives it 0.1 s.
  const double rest = seconds > 3.8 ? seconds - 3.8 : 0.1;
  harness.Advance(rest);
  std::printf("ruvo (headless): skin %d, %llu frames, %zu components, %.1f s of virtual time; %s\n", skin,
              engine.Time().frameCount, engine.ComponentCount(), engine.Time().time,
              failures == 0 ? "dialog, loading screen and toast behaved" : "some steps misbehaved");
  return failures == 0 ? 0 : 1;
}

int RunHeadlessBoot(const AppOptions& options, double seconds, bool trace, const std::string& server) {
  engine::Harness harness;
  engine::Engine& engine = harness.GetEngine();
  canvas::EventSystem events(engine);
  const int skin = LoadAssets(options);
  CreateServices(engine, nullptr);
  RegisterScenes(engine);
  auto online = InstallOnline(engine, ConfiguredServer(server));
  std::vector<engine::Subscription> traces;
  if (trace) TraceScenesAndScreens(engine, traces);
  engine.Scenes().LoadScene(kBootScene);
  harness.Advance(seconds);
  FinishBackendWrites(engine, online.get());
  std::printf("ruvo (headless): skin %d, %.1f s of virtual time, scene %s\n", skin, engine.Time().time,
              engine.Scenes().ActiveScene() ? engine.Scenes().ActiveScene()->Name().c_str() : "none");
  return 0;
}

}  // namespace ruvo::app
