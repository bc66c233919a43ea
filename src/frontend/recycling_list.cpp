/*
 * Scrolls a long list by moving a small pool of row views over a content object as tall as the
 * whole list. StartScrollView sets that height and forces a full refill; after that LateUpdate
 * reads the scroll offset and refills only the views whose row changed. views_ and shown_ are
 * parallel and grow together in Refresh.
 */
#include "frontend/recycling_list.h"

#include <algorithm>
#include <cmath>

namespace ruvo {

void RecyclingList::StartScrollView(int count) {
  count_ = std::max(0, count);
  auto* view = scroll.Get();
  auto* content = view ? view->content.Get() : nullptr;
  if (!content) return;
  auto& t = content->GetTransform();
  t.SetAnchors({0, 1}, {1, 1});
  t.SetPivot({0, 1});
  t.SetSizeDelta({0, float(count_) * rowHeight});
  t.SetAnchoredPosition({0, 0});
  std::fill(shown_.begin(), shown_.end(), -1);
  Refresh(true);
}

void RecyclingList::LateUpdate() {
  Refresh(false);
}

void RecyclingList::Refresh(bool force) {
  auto* view = scroll.Get();
  auto* content = view ? view->content.Get() : nullptr;
  if (!content || rowHeight <= 0) return;
  const engine::GameObject* viewport = view->viewport ? view->viewport.Get() : &view->GetGameObject();
  const float visible = viewport->GetTransform().Size().y;
  // A viewport 500 high with rows of 120 needs ceil(4.17) + 1 = 6 views; a shorter list makes only
  // as many as it has rows.
  const int wanted = std::min(count_, int(std::ceil(visible / rowHeight)) + 1);
  while (int(views_.size()) < wanted && makeRow) {
    engine::GameObject* row = makeRow(*content, int(views_.size()));
    if (!row) break;
    auto& t = row->GetTransform();
    t.SetAnchors({0, 1}, {1, 1});
    t.SetPivot({0.5f, 1});
    t.SetSizeDelta({0, rowHeight});
    views_.push_back(row->GetHandle());
    shown_.push_back(-1);
  }
  const int n = int(views_.size());
  if (n == 0) return;
  // A negative offset, with the content pulled below its top, counts as row 0.
  const int first = std::max(0, int(std::floor(content->GetTransform().AnchoredPosition().y / rowHeight)));
  // With n = 5 and first = 7, view 0 gets row 7 + 3 = 10 and view 2 gets row 7; adding n keeps the
  // remainder from going negative.
  for (int k = 0; k < n; ++k) {
    // The row of view k in the window [first, first + n): the one with index % n == k.
    int row = first + ((k - first % n) + n) % n;
    if (row >= count_) row = -1;
    engine::GameObject* o = views_[size_t(k)].Get();
    if (!o) continue;
    if (row < 0) {
      o->SetActive(false);
      shown_[size_t(k)] = -1;
      continue;
    }
    o->GetTransform().SetAnchoredPosition({0, -float(row) * rowHeight});
    const bool changed = shown_[size_t(k)] != row;
    shown_[size_t(k)] = row;
    if (!o->ActiveSelf()) o->SetActive(true);
    if ((changed || force) && fillRow) fillRow(*o, row);
  }
}

}  // namespace ruvo
