// What the table asks of the screen controller and the HUD (the UI framework fills these in); the
// headless HUD shows screens at once and keeps the numbers the HUD would display.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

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

  // Online tables. The defaults do nothing, as a table without those parts would.
  // A two-button dialog; `callback(true)` for the first button, `callback(false)` for the second or a
  // cancel.
  virtual void showDialog(const std::string& /*title*/, const std::string& /*body*/,
                          const std::string& /*yes*/, const std::string& /*no*/,
                          std::function<void(bool)> /*callback*/) {}
  // A one-button dialog.
  virtual void showAlert(const std::string& /*title*/, const std::string& /*body*/, const std::string& /*ok*/,
                         std::function<void()> /*callback*/) {}
  // The current skin's game title (for share texts).
  virtual std::string gameTitle() const { return "Ruvo"; }
  virtual void hideLoadingScreen() {}
  virtual bool showingLoadingScreen() const { return false; }
  virtual void closeDialogAsCancelled() {}
  // The platform's share sheet (the desktop copies the message to the clipboard).
  virtual void share(const std::string& /*message*/, const std::string& /*title*/,
                     const std::string& /*subject*/) {}
  virtual void showRejoinPanel(const std::string& /*message*/) {}
  virtual void hideRejoinPanel() {}
  virtual void enableChatButton() {}
  virtual void disableChatButton() {}
  virtual void showChatWindow() {}
  virtual bool chatWindowOpen() const { return false; }
  // A private-room chat line, already formatted.
  virtual void onChatMessage(const std::string& /*line*/) {}
  virtual void onPrepareForChat() {}
  // Back to the menu after a time-out, a lost connection or running out of coins.
  virtual void ContinueToMenu() {}
  // Back to the title the player came from (after a refused join, a quit).
  virtual void ContinueToMainMenu() {}
  // The player has paused the game (the pause screen is up or coming up).
  virtual bool pauseScreenShown() const { return false; }
};

class HeadlessTableHud : public engine::Component, public TableHud {
 public:
  // The object shown for a screen (the result panel for the game-over screens).
  std::map<int, engine::Handle<engine::GameObject>> screenObjects;
  int collectiveBet = 0;
  int screenShows = 0;
  // What an online table asked of the HUD, for tests.
  struct DialogSeen {
    std::string title, body, yes, no;
    std::function<void(bool)> callback;
  };
  std::vector<DialogSeen> dialogs;
  std::vector<std::string> shared, chatLines;
  std::string rejoinPanel;  // empty while hidden
  bool chatButton = false, chatOpen = false, wentToMenu = false;

  void showDialog(const std::string& title, const std::string& body, const std::string& yes,
                  const std::string& no, std::function<void(bool)> callback) override {
    dialogs.push_back({title, body, yes, no, std::move(callback)});
  }
  void showAlert(const std::string& title, const std::string& body, const std::string& ok,
                 std::function<void()> callback) override {
    dialogs.push_back({title, body, ok, "", [callback](bool) {
                         if (callback) callback();
                       }});
  }
  void share(const std::string& message, const std::string&, const std::string&) override {
    shared.push_back(message);
  }
  void showRejoinPanel(const std::string& message) override { rejoinPanel = message; }
  void hideRejoinPanel() override { rejoinPanel.clear(); }
  void enableChatButton() override { chatButton = true; }
  void disableChatButton() override { chatButton = false; }
  void showChatWindow() override { chatOpen = true; }
  void closeChatWindow() override { chatOpen = false; }
  bool chatWindowOpen() const override { return chatOpen; }
  void onChatMessage(const std::string& line) override { chatLines.push_back(line); }
  void onPrepareForChat() override { chatLines.clear(); }
  void ContinueToMenu() override { wentToMenu = true; }

  void ShowScreen(int screen, std::function<void()> onComplete, bool forceClose) override;
  int CurrentScreen() const override { return current_; }
  void updateCollectiveBet(int amount) override { collectiveBet = amount; }

 private:
  int current_ = 5;
};

}  // namespace ruvo
