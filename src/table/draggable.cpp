/*
 * Two flags gate the drag: a begin is refused while dragging is disabled, and moves and the end
 * count only after an accepted begin.
 */
#include "table/draggable.h"

#include "cards/card.h"
#include "platform/engine/object.h"

namespace ruvo {

// From x = 100 with the pointer at 200, the begin gives 110 and the next move 110 + 0.8 * 90 =
// 182.
void Draggable::follow(engine::Vec2 pointer, float share) {
  auto& t = GetTransform();
  if (t.IsRect()) {
    t.SetAnchoredPosition(engine::Lerp(t.AnchoredPosition(), pointer, share));
  } else {
    const auto p = t.LocalPosition();
    const engine::Vec2 to = engine::Lerp(p.xy(), pointer, share);
    t.SetLocalPosition({to.x, to.y, p.z});
  }
}

void Draggable::OnBeginDrag(engine::Vec2 pointer) {
  if (!dragEnabled_) return;
  dragging_ = true;
  follow(pointer, 0.1f);
  onDragBegin.Raise(GetGameObject().GetComponent<Card>());
}

void Draggable::OnDrag(engine::Vec2 pointer) {
  if (!dragging_) return;
  follow(pointer, 0.8f);
  onCardDrag.Raise(GetGameObject().GetComponent<Card>());
}

void Draggable::OnEndDrag() {
  if (!dragging_) return;
  dragging_ = false;
  onDragComplete.Raise(GetGameObject().GetComponent<Card>());
}

}  // namespace ruvo
