#include "frontend/ui_boot_scene.h"

#include "cards/game.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace ruvo {

std::string UIBootScene::firstSceneName() {
  return Game::currentSkinIndex() == kDesktopSkinIndex ? Game::MACTITLESCENE : Game::INTROSCENENAME;
}

void UIBootScene::Start() {
  Invoke("LoadFirstScene", _loadDelay, [this] {
    const std::string name = firstSceneName();
    engine::log::Info("Boot: loading {} (skin {})", name, Game::currentSkinIndex());
    GetEngine().Scenes().LoadSceneAsync(name);
  });
}

void buildBootScene(engine::Scene& scene) {
  auto* boot = scene.CreateObject("Boot");
  boot->GetTransform().MakeRect();
  boot->AddComponent<UIBootScene>();
}

}  // namespace ruvo
