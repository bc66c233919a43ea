// Layout groups: they place their active children along a row, a column or a table, and can report the
// size they want so a content-size fitter (scroll view contents) can grow to hold them.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace ruvo::canvas {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Per-child sizes for layout groups; negative values are unset.
class LayoutElement : public engine::Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public engine::Component {
 public:
  Padding padding;
  // Where the children sit when they do not fill the group: x 0 left … 1 right, y 0 bottom … 1 top.
  engine::Vec2 childAlignment{0, 1};
  virtual void SetLayout() = 0;
  virtual engine::Vec2 PreferredSize() const = 0;

 protected:
  // The active children that take part in the layout, in sibling order.
  std::vector<engine::GameObject*> LayoutChildren() const;
  // Puts a child's rectangle at (x, y) from the group's top-left corner (y downwards) with this size.
  void Place(engine::GameObject& child, float x, float y, float w, float h) const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true, childControlHeight = true;
  bool childForceExpandWidth = false, childForceExpandHeight = false;
  void SetLayout() override;
  engine::Vec2 PreferredSize() const override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Rows of cells with fixed column widths; every row is at least minimumRowHeight tall.
class TableLayoutGroup : public LayoutGroup {
 public:
  std::vector<float> columnWidths{100};
  float columnSpacing = 0, rowSpacing = 0;
  float minimumRowHeight = 40;
  void SetLayout() override;
  engine::Vec2 PreferredSize() const override;
  size_t RowCount() const;
};

// Sizes its own rectangle to the preferred size of its layout group, per axis.
class ContentSizeFitter : public engine::Component {
 public:
  bool fitWidth = false, fitHeight = true;
};

// Preferred size of an element: its LayoutElement, its layout group, its text, or its rectangle.
engine::Vec2 PreferredSize(const engine::GameObject& object);
// The layout pass for a subtree: fitters and groups, parents before children.
void RunLayout(engine::GameObject& root);

}  // namespace ruvo::canvas
