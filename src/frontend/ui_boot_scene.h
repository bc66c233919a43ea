// The first scene of the client: it waits a moment and then loads the first real scene, the desktop
// title for the desktop skin (10) and the main menu for every other skin.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/scene.h"

namespace ruvo {

class UIBootScene : public engine::Component {
 public:
  float _loadDelay = 1;

  void Start() override;
  // The scene the boot loads for the skin in force.
  static std::string firstSceneName();
};

inline constexpr const char* kBootSceneName = "BootScene";
inline constexpr int kDesktopSkinIndex = 10;

void buildBootScene(engine::Scene& scene);

}  // namespace ruvo
