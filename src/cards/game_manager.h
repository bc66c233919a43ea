// The one scene object that survives scene changes: does the application-wide settings once and keeps
// the references by which the menu, the table, its HUD and the result panel find each other.
#pragma once

#include <memory>
#include <vector>

#include "cards/ruvo_player.h"
#include "platform/engine/singleton.h"

namespace ruvo {

class GameScene;

class GameManager : public engine::KeepFirstSingleton<GameManager> {
 public:
  static GameManager* instance() { return Instance(); }

  engine::Handle<GameScene> gameComp;
  std::vector<std::shared_ptr<RuvoPlayer>> mPlayers;
  engine::Handle<engine::Component> gameSceneUIController;
  engine::Handle<engine::Component> introScreenUIController;

  // Adds 1 to the stored launch count and switches the engine's log off (unless keepLog was asked for,
  // as the tools do).
  void AwakeSingleton() override;
  // The device store is written when the application goes to the background and when it quits.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  static inline bool keepLog = false;
};

}  // namespace ruvo
