/*
 * Builds the boot scene, a canvas with background and logo, and gives it the component that later
 * loads the first real scene in the background.
 */
#include "frontend/ui_boot_scene.h"

#include "cards/game.h"
#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "ui/sprite_library.h"

namespace ruvo {

std::string UIBootScene::firstSceneName() {
  return Game::currentSkinIndex() == kDesktopSkinIndex ? Game::MACTITLESCENE : Game::INTROSCENENAME;
}

void UIBootScene::Start() {
  // The scene name is worked out when the delay ends, not when Start runs, so the skin in force at
  // that moment decides.
  Invoke("LoadFirstScene", _loadDelay, [this] {
    const std::string name = firstSceneName();
    engine::log::Info("Boot: loading {} (skin {})", name, Game::currentSkinIndex());
    GetEngine().Scenes().LoadSceneAsync(name);
  });
}

void buildBootScene(engine::Scene& scene) {
  // The title's background and the logo, so the first second is not an empty window.
  auto* boot = scene.CreateObject("Boot");
  boot->GetTransform().MakeRect();
  auto* canvas = boot->AddComponent<canvas::Canvas>();
  canvas->referenceResolution = {1920, 1080};
  canvas->matchWidthOrHeight = 0.5f;
  auto* background = canvas::AddStretched(*boot, "Background");
  auto* bg = canvas::AddImage(*background, {0.1f, 0.13f, 0.17f, 1});
  bg->sprite = ZelkUiFramework::SpriteLibrary::Current().Get("title_background", 1920, 1080);
  // The dark colour stays as a plain background when the library has no picture. With a picture
  // the tint becomes white, so its own colours show.
  if (bg->sprite) bg->color = {1, 1, 1, 1};
  auto* logo = canvas::AddRect(*boot, "Logo", {0.5f, 0.5f}, {0, 0}, {640, 260});
  auto* logoImage = canvas::AddImage(*logo, {1, 1, 1, 1});
  logoImage->sprite = ZelkUiFramework::SpriteLibrary::Current().Get("logo", 640, 260);
  logoImage->preserveAspect = true;
  // Without a sprite the logo object is switched off, so no plain white image stands in its place.
  if (!logoImage->sprite) logo->SetActive(false);
  boot->AddComponent<UIBootScene>();
}

}  // namespace ruvo
