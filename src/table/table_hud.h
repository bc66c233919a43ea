// What the table asks of the screen controller and the HUD (the UI framework fills these in); the
// headless HUD shows screens at once and keeps the numbers the HUD would display.
#pragma once

#include <functional>
#include <map>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/object.h"

namespace ruvo {

// UIScreens values the table uses.
namespace ui_screens {
inline constexpr int PauseScreen = 4;
inline constexpr int GameplayScreen = 5;
inline constexpr int GameOverScreen = 6;
inline constexpr int GameOverScreenIOS = 7;
}  // namespace ui_screens

class TableHud {
 public:
  virtual ~TableHud() = default;
  // Shows the screen and calls onComplete once it is shown.
  virtual void ShowScreen(int screen, std::function<void()> onComplete, bool forceClose) = 0;
  virtual int CurrentScreen() const = 0;
  virtual void updateCollectiveBet(int amount) = 0;
  virtual void closeChatWindow() {}
};

class HeadlessTableHud : public engine::Component, public TableHud {
 public:
  // The object shown for a screen (the result panel for the game-over screens).
  std::map<int, engine::Handle<engine::GameObject>> screenObjects;
  int collectiveBet = 0;
  int screenShows = 0;

  void ShowScreen(int screen, std::function<void()> onComplete, bool forceClose) override;
  int CurrentScreen() const override { return current_; }
  void updateCollectiveBet(int amount) override { collectiveBet = amount; }

 private:
  int current_ = 5;
};

}  // namespace ruvo
