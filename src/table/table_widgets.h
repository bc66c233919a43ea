// The few display parts the table logic drives, as headless components: a text label and a clip player
// with named sequences. The canvas layer draws them (or replaces them with its own widgets behind the
// same calls).
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/object.h"

namespace ruvo {

class TextLabel : public engine::Component {
 public:
  std::string text;
  void setText(std::string t) { text = std::move(t); }
};

class AnimationClip : public engine::Component {
 public:
  std::string sequence;
  int frame = 0;
  bool playing = false;
  int restarts = 0;
  // Plays the named sequence from its first frame.
  void restart(const std::string& name) {
    sequence = name;
    frame = 0;
    playing = true;
    ++restarts;
  }
  void restart() { restart(sequence); }
  // Stops on the first frame.
  void stopAtFirstFrame() {
    frame = 0;
    playing = false;
  }
};

using ObjectRef = engine::Handle<engine::GameObject>;

inline void setShown(const ObjectRef& o, bool shown) {
  if (auto* p = o.Get()) p->SetActive(shown);
}
inline bool isShown(const ObjectRef& o) {
  return o && o->ActiveSelf();
}

template <class T>
T* componentOf(const ObjectRef& o) {
  return o ? o->GetComponent<T>() : nullptr;
}

// The text of the TextLabel on `o` (empty without one), and setting it.
inline std::string labelText(const ObjectRef& o) {
  auto* l = componentOf<TextLabel>(o);
  return l ? l->text : std::string();
}
inline void setLabel(const ObjectRef& o, std::string text) {
  if (auto* l = componentOf<TextLabel>(o)) l->setText(std::move(text));
}

}  // namespace ruvo
