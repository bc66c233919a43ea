// Input as the frame loop sees it: pointer and key events queued by the platform layer (SDL, or a test),
// handed to a router once per frame, and the back action (Escape / Android back) raised once per frame
// after all other per-frame work.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/math.h"

namespace ruvo::engine {

enum Key : int {
  kKeyNone = 0,
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  // '0'..'9' and 'a'..'z' stand for themselves.
  kKeyLeft = 1000,
  kKeyRight,
  kKeyUp,
  kKeyDown,
  kKeyHome,
  kKeyEnd,
  kKeyDelete,
};

struct PointerEvent {
  enum class Type { Down, Up, Move, Wheel };
  Type type = Type::Down;
  Vec2 position;  // in canvas units, origin bottom-left
  int pointerId = 0;
  Vec2 wheel;
};

struct KeyEvent {
  int key = kKeyNone;
  bool down = true;
};

// Delivers pointer events to interface elements; the canvas layer installs one.
class PointerRouter {
 public:
  virtual ~PointerRouter() = default;
  virtual void Route(const PointerEvent& event) = 0;
};

class Input {
 public:
  void PushPointer(const PointerEvent& e) { pointers_.push_back(e); }
  void PushKey(const KeyEvent& e) { keys_.push_back(e); }
  void PushText(const std::string& text) { text_ += text; }
  // The back key went up (Escape released, Android back).
  void PressBack() { backPending_ = true; }

  void SetPointerRouter(PointerRouter* router) { router_ = router; }

  // This frame's key presses and typed text, for components that read the keyboard in Update.
  bool KeyPressed(int key) const;
  const std::vector<KeyEvent>& KeyEvents() const { return frameKeys_; }
  const std::string& TypedText() const { return frameText_; }
  bool BackPressedThisFrame() const { return backThisFrame_; }

  // Raised once in the late phase of a frame in which back was pressed.
  Event<> onBack;
  // Raised for each key event of the frame, after pointer routing.
  Event<const KeyEvent&> onKey;

  // Frame loop hooks.
  void BeginFrame();  // starts the frame's key and text lists
  void RouteFrame();  // hands the frame's pointer events to the router, raises onKey
  void RaiseBack();

 private:
  std::vector<PointerEvent> pointers_;
  std::vector<KeyEvent> keys_, frameKeys_;
  std::string text_, frameText_;
  bool backPending_ = false;
  bool backThisFrame_ = false;
  PointerRouter* router_ = nullptr;
};

}  // namespace ruvo::engine
