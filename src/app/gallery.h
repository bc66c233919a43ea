// The gallery: one scene that shows every widget of the framework, a window, dialogs, the loading
// screen and a toast, so the interface can be looked at (and photographed by the screenshot tests)
// before the table exists.
#pragma once

#include "platform/engine/scene.h"
#include "ui/ui_controller.h"

namespace ruvo::app {

void BuildGalleryScene(engine::Scene& scene);
// Leaves out the gallery's endless animations (spinner, pulse), so an untouched window has nothing to
// redraw: the idle check.
inline bool galleryStill = false;

class GalleryController : public ZelkUiFramework::UIController {
 public:
  void InitApp() override;
  void HandleBack() override;

  void ShowOkDialog();
  void ShowYesNoDialog();
  void ShowLoading();
  void ShowToast();
  void NextLanguage();
  void OpenWindow();

  int yesAnswers = 0, noAnswers = 0, cancels = 0;
};

// Builds the widgets of the gallery's pages (gallery_widgets.cpp).
void BuildWidgetPage(engine::GameObject& page, GalleryController& controller);
void BuildHowToPlayWindow(engine::GameObject& window, GalleryController& controller);

}  // namespace ruvo::app
