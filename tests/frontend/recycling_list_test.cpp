// The recycling list of the leaderboard and friends windows: a list of 1,000 rows makes only the views
// its viewport shows (one more for the row scrolling in), places each at its row and fills a view again
// only when it shows another row.
#include "frontend/recycling_list.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/canvas/build.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/screen.h"
#include "platform/engine/harness.h"

namespace ruvo {
namespace {

class RecyclingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas::Screen::SetSize(1000, 500);
    engine = &harness.GetEngine();
    root = engine->CreateObject("Canvas");
    root->GetTransform().MakeRect();
    root->AddComponent<canvas::Canvas>()->referenceResolution = {1000, 500};
    auto* view = canvas::AddRect(*root, "View", {0.5f, 0.5f}, {0, 0}, {200, 400});
    view->AddComponent<canvas::RectMask>();
    scroll = view->AddComponent<canvas::ScrollRect>();
    content = canvas::AddRect(*view, "Content", {0, 1}, {0, 0}, {0, 0});
    scroll->content = content->GetHandle();
    list = view->AddComponent<RecyclingList>();
    list->scroll = scroll->HandleAs<canvas::ScrollRect>();
    list->rowHeight = 100;
    list->makeRow = [this](engine::GameObject& parent, int i) {
      ++made;
      return canvas::AddRect(parent, "Row" + std::to_string(i), {0.5f, 1}, {0, 0}, {0, 0});
    };
    list->fillRow = [this](engine::GameObject& view, int row) { fills.push_back({view.Name(), row}); };
  }
  // The row each visible view shows, by the view's name.
  std::map<std::string, int> Shown() {
    std::map<std::string, int> out;
    for (int v = 0; v < list->viewCount(); ++v)
      if (list->rowOfView(v) >= 0) out["Row" + std::to_string(v)] = list->rowOfView(v);
    return out;
  }
  void ScrollTo(float y) {
    content->GetTransform().SetAnchoredPosition({0, y});
    harness.Frames(1);
  }

  engine::Harness harness;
  engine::Engine* engine = nullptr;
  engine::GameObject* root = nullptr;
  engine::GameObject* content = nullptr;
  canvas::ScrollRect* scroll = nullptr;
  RecyclingList* list = nullptr;
  int made = 0;
  std::vector<std::pair<std::string, int>> fills;
};

TEST_F(RecyclingListTest, AThousandRowsMakeOnlyTheViewsOnScreen) {
  list->StartScrollView(1000);
  harness.Frames(2);
  EXPECT_EQ(made, 5) << "four rows fit the 400-point viewport, one more scrolls in";
  EXPECT_FLOAT_EQ(content->GetTransform().Size().y, 100000);
  EXPECT_EQ(Shown(),
            (std::map<std::string, int>{{"Row0", 0}, {"Row1", 1}, {"Row2", 2}, {"Row3", 3}, {"Row4", 4}}));

  // Far down the list: the same five views show rows 500 to 504, each at its row's place.
  fills.clear();
  ScrollTo(50000);
  EXPECT_EQ(made, 5);
  EXPECT_EQ(Shown(), (std::map<std::string, int>{
                         {"Row0", 500}, {"Row1", 501}, {"Row2", 502}, {"Row3", 503}, {"Row4", 504}}));
  EXPECT_EQ(fills.size(), 5u);
  auto* row502 = content->FindChild("Row2");
  EXPECT_FLOAT_EQ(row502->GetTransform().AnchoredPosition().y, -50200);
  const engine::Rect viewport = scroll->GetTransform().WorldRect(), row = row502->GetTransform().WorldRect();
  EXPECT_TRUE(row.y >= viewport.y && row.y + row.height <= viewport.y + viewport.height)
      << "row 502 is on screen";

  // One row further: one view is filled again, with the row scrolling in.
  fills.clear();
  ScrollTo(50100);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0], (std::pair<std::string, int>{"Row0", 505}));
  fills.clear();
  harness.Frames(3);
  EXPECT_TRUE(fills.empty()) << "nothing is filled while nothing moves";
}

TEST_F(RecyclingListTest, AShortListHidesTheViewsItDoesNotNeedAndStartsAgainAtTheTop) {
  list->StartScrollView(1000);
  ScrollTo(3000);
  list->StartScrollView(3);
  harness.Frames(1);
  EXPECT_FLOAT_EQ(content->GetTransform().AnchoredPosition().y, 0);
  EXPECT_EQ(Shown(), (std::map<std::string, int>{{"Row0", 0}, {"Row1", 1}, {"Row2", 2}}));
  EXPECT_FALSE(content->FindChild("Row3")->ActiveSelf());
  EXPECT_FALSE(content->FindChild("Row4")->ActiveSelf());
  list->StartScrollView(0);
  harness.Frames(1);
  EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace ruvo
