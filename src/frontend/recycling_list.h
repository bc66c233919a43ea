// A vertical list over a scroll view that makes only the row views its viewport can show (one more for
// the row scrolling in) and fills them again as the content scrolls: a list of 1,000 rows holds a
// handful of views. Row `i` always lives in view `i % views`, so a scroll by one row refills one view.
#pragma once

#include <functional>
#include <vector>

#include "platform/canvas/scroll_view.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/object.h"

namespace ruvo {

class RecyclingList : public engine::Component {
 public:
  engine::Handle<canvas::ScrollRect> scroll;
  float rowHeight = 120;
  // Makes one row view under the content; the list places and sizes it.
  std::function<engine::GameObject*(engine::GameObject& content, int viewIndex)> makeRow;
  // Gives a view the data of row `index` (UpdateContent).
  std::function<void(engine::GameObject& view, int index)> fillRow;

  // (Re)starts the list with `count` rows, scrolled to the top.
  void StartScrollView(int count);
  int rowCount() const { return count_; }
  int viewCount() const { return int(views_.size()); }
  // The row a view shows now, -1 when hidden.
  int rowOfView(int view) const { return view < int(shown_.size()) ? shown_[size_t(view)] : -1; }
  // Fills every visible view again (the rows' data changed).
  void RefreshVisible() { Refresh(true); }

  void LateUpdate() override;

 private:
  void Refresh(bool force);
  std::vector<engine::Handle<engine::GameObject>> views_;
  std::vector<int> shown_;
  int count_ = 0;
};

}  // namespace ruvo
