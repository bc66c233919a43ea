// The toast: a short message that fades in, stays for a few seconds and fades out. The UI framework's
// DialogBox owns the real layer; until it installs itself as the sink, toasts go to the headless
// ToastLayer of the scene, which keeps the same timing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/tween.h"

namespace ruvo {

// A message of 15 words or more gets a line break before its 8th word (each word then followed by one
// space); shorter messages stay as they are.
std::string FormatToastMessage(std::string_view message);

class ToastLayer : public engine::Component {
 public:
  static constexpr float TWEENSPEED = 0.5f;
  static ToastLayer* current() { return current_.Get(); }

  // Shows the message for showDuration seconds; a new toast replaces the text and restarts the timer.
  void Show(const std::string& message, float showDuration);
  const std::string& text() const { return text_; }
  float opacity() const { return opacity_; }
  bool showing() const { return active_; }
  int shownCount() const { return shown_; }
  // Fades the toast out now if it still shows `message`.
  void HideIfShowing(const std::string& message);

  void OnEnable() override;
  void OnDestroy() override;

 private:
  void hide();
  static inline engine::Handle<ToastLayer> current_;
  std::string text_;
  float opacity_ = 0;
  bool active_ = false;
  int shown_ = 0;
  engine::TweenHandle fade_;
};

struct Toasts {
  // The UI framework's DialogBox installs itself here; empty: the current ToastLayer shows toasts.
  static inline std::function<void(const std::string& message, float showDuration)> sink;
  static inline std::function<void(const std::string& message)> hideSink;
  // Every toast of the run goes through here as well (tools and tests watch it).
  static inline std::function<void(const std::string& message)> observer;
};

// DialogBox.ShowToastMessage as the table calls it.
void ShowToastMessage(const std::string& message, float showDuration = 2.0f);
// Takes a toast down before its time, but only while it still shows `message` (a newer toast stays).
void HideToastMessage(const std::string& message);

}  // namespace ruvo
