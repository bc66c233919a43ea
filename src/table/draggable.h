// A card that follows a dragging pointer: a tenth of the way on the first touch, eight tenths on every
// move. Nothing subscribes to its events, so a dragged card stays where it is let go until the next
// hand layout puts it back. The canvas layer feeds it pointer positions in the card's parent space.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"

namespace ruvo {

class Card;

class Draggable : public engine::Component {
 public:
  static inline engine::Event<Card*> onDragBegin, onCardDrag, onDragComplete;

  void OnBeginDrag(engine::Vec2 pointer);
  void OnDrag(engine::Vec2 pointer);
  void OnEndDrag();

  void disableDrag() { dragEnabled_ = false; }
  void enableDrag() { dragEnabled_ = true; }
  bool isDragEnabled() const { return dragEnabled_; }

 private:
  void follow(engine::Vec2 pointer, float share);
  bool dragEnabled_ = true;
  bool dragging_ = false;
};

}  // namespace ruvo
