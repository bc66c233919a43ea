// Every screen and window of the table scene at three window sizes and with two, three and four
// seats: no text leaves its box and no two tap targets of the layer on top share screen space.
#include "cards/card.h"
#include "support/layout_sweep.h"
#include "tests/screenshot/table_view_fixture.h"

namespace ruvo::testing {
namespace {

// The shared layout check with `top` as the layer on top. The local hand's cards overlap by design
// (each shows a strip that takes its taps), so overlaps between two hand cards are not problems.
void ExpectLayoutClean(engine::Engine& e, const std::string& top, const std::string& where) {
  testing::LayoutOptions options;
  options.topLayers = {top};
  std::vector<testing::LayoutProblem> problems;
  for (auto& p : testing::CheckLayout(e, options))
    if (!(p.what == "overlap" && p.path.find("/PlayerCards/") != std::string::npos &&
          p.detail.find("/PlayerCards/") != std::string::npos))
      problems.push_back(p);
  EXPECT_TRUE(problems.empty()) << where << ":\n" << testing::Describe(problems);
}

engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
  if (a.width <= 0) return b;
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The table's pieces, each as the box it covers on screen: seat widgets, every hand as drawn (the
// fanned pictures of its cards), deck, pile, the buttons and the gameplay bar. None may cover another
// or leave the screen; opponents' cards over the piles or a hand under the bar are faults.
void ExpectPiecesApart(engine::GameObject& table, engine::GameObject& bar, const std::string& where) {
  std::vector<std::pair<std::string, engine::Rect>> pieces;
  auto add = [&](const std::string& name, engine::GameObject* o) {
    if (o && o->ActiveInHierarchy()) pieces.push_back({name, o->GetTransform().WorldRect()});
  };
  for (int seat = 0; seat < 4; ++seat)
    add("Profile" + std::to_string(seat), table.FindChild("Profile" + std::to_string(seat)));
  for (const char* hand : {"PlayerCards", "LeftCards", "TopCards", "RightCards"}) {
    engine::Rect box{0, 0, 0, 0};
    if (auto* h = table.FindChild(hand))
      for (const auto& card : h->Children())
        if (card->ActiveInHierarchy())
          if (auto* back = card->FindChild("card_back")) box = Union(box, back->GetTransform().WorldRect());
    if (box.width > 0) pieces.push_back({hand, box});
  }
  add("Deck", table.FindChild("Deck"));
  add("CenterPileCircle", table.FindChild("CenterPileCircle"));
  add("EndTurnBtn", table.FindChild("EndTurnBtn"));
  add("RuvoBtn", table.FindChild("RuvoBtn"));
  add("PauseButton", bar.FindChild("PauseButton"));
  add("HelpButton", bar.FindChild("HelpButton"));
  add("Stake", bar.FindChild("Stake"));
  add("colour picker title", table.Find("ColorSelector/Title"));
  const auto& screen = canvas::Screen::Get();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const engine::Rect& a = pieces[i].second;
    EXPECT_TRUE(a.x >= -1 && a.y >= -1 && a.x + a.width <= screen.width + 1 &&
                a.y + a.height <= screen.height + 1)
        << where << ": " << pieces[i].first << " leaves the screen";
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      const engine::Rect& b = pieces[j].second;
      const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
      const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
      EXPECT_FALSE(w > 1 && h > 1) << where << ": " << pieces[i].first << " covers " << pieces[j].first;
    }
  }
}

struct SweepCase {
  int width, height, seats;
  int skin = 0;  // 10: the desktop skin (no stake, the view's own way-of-play ring)
};

class TableSweep : public TableView, public ::testing::WithParamInterface<SweepCase> {
 protected:
  std::string Where(const std::string& state) {
    const auto& p = GetParam();
    return state + " " + std::to_string(p.width) + "x" + std::to_string(p.height) + " seats " +
           std::to_string(p.seats);
  }
  // The table and the gameplay bar are one layer: their taps must not overlap either.
  void CheckTableLayer(const std::string& state) {
    ExpectTextsFit(*Find("GameScene"), Where(state));
    ExpectTextsFit(*Find("GameSceneHUD/SafeArea/GameplayScreen"), Where(state));
    std::vector<const engine::GameObject*> roots{Find("GameScene"),
                                                 Find("GameSceneHUD/SafeArea/GameplayScreen")};
    // Taps of the two roots against each other (inside each root ExpectNoOverlap checks).
    ExpectNoOverlap(*roots[0], Where(state));
    ExpectNoOverlap(*roots[1], Where(state));
    for (auto* a : roots[0]->GetComponentsInChildren<canvas::Selectable>())
      for (auto* b : roots[1]->GetComponentsInChildren<ZelkUiFramework::UIButton>()) {
        if (!a->GetGameObject().ActiveInHierarchy() || !b->GetGameObject().ActiveInHierarchy()) continue;
        const engine::Rect r = a->GetGameObject().GetTransform().WorldRect();
        const engine::Rect s = b->GetGameObject().GetTransform().WorldRect();
        const bool meet = std::min(r.x + r.width, s.x + s.width) - std::max(r.x, s.x) > 1 &&
                          std::min(r.y + r.height, s.y + s.height) - std::max(r.y, s.y) > 1;
        EXPECT_FALSE(meet) << Where(state) << ": " << a->GetGameObject().Name() << " under "
                           << b->GetGameObject().Name();
      }
  }
};

TEST_P(TableSweep, EveryScreenAndWindowFitsAndNoTapsOverlap) {
  const auto& p = GetParam();
  Open(p.width, p.height, p.seats, "en", Game::PlayModes::Offline, p.skin);
  WaitForMyTurn();
  // Every table control shown at once: pass, shout and the deck.
  setShown(table->mEndTurnBtn, true);
  setShown(table->mRuvoBtn, true);
  harness->Frames(2);
  const std::string shot = std::to_string(p.width) + "x" + std::to_string(p.height) + "_" +
                           std::to_string(p.seats) + (p.skin ? "_skin" + std::to_string(p.skin) : "");
  Shoot("table_sweep_" + shot);
  CheckTableLayer("table");
  ExpectPiecesApart(*Find("GameScene"), *Find("GameSceneHUD/SafeArea/GameplayScreen"), Where("table"));
  ExpectLayoutClean(harness->GetEngine(), "GameScene", Where("table"));
  for (int seat = 1; seat < p.seats; ++seat)
    ExpectVisible("GameScene/Profile" + std::to_string(seat) + "/avatar_frame", 4);
  setShown(table->mEndTurnBtn, false);
  setShown(table->mRuvoBtn, false);

  setShown(table->mColorSelector, true);
  harness->Frames(2);
  Shoot("table_sweep_picker_" + shot);
  ExpectTextsFit(*Find("GameScene/ColorSelector"), Where("picker"));
  ExpectNoOverlap(*Find("GameScene/ColorSelector"), Where("picker"));
  {
    // Its title sits centred above the wheel, never on it, and on screen.
    const engine::Rect wheel = Find("GameScene/ColorSelector")->GetTransform().WorldRect();
    const engine::Rect title = Find("GameScene/ColorSelector/Title")->GetTransform().WorldRect();
    EXPECT_NEAR(title.x + title.width / 2, wheel.x + wheel.width / 2, 1) << Where("picker");
    EXPECT_GE(title.y, wheel.y + wheel.height - 0.5f) << Where("picker") << ": the title covers the wheel";
    EXPECT_LE(title.y + title.height, canvas::Screen::Get().height) << Where("picker");
  }
  ExpectPiecesApart(*Find("GameScene"), *Find("GameSceneHUD/SafeArea/GameplayScreen"), Where("picker"));
  setShown(table->mColorSelector, false);

  ShowPause();
  Shoot("table_sweep_pause_" + shot);
  ExpectTextsFit(*Find("GameSceneHUD/SafeArea/PauseScreen"), Where("pause"));
  ExpectNoOverlap(*Find("GameSceneHUD/SafeArea/PauseScreen"), Where("pause"));
  ExpectVisible("GameSceneHUD/SafeArea/PauseScreen/PausePanel");
  ExpectLayoutClean(harness->GetEngine(), "GameSceneHUD/SafeArea/PauseScreen", Where("pause"));

  for (const char* window : {"GameRulesWindow", "HowToPlayWindow"}) {
    if (std::string(window) == "GameRulesWindow")
      hud->ShowGameRulesWindow();
    else
      hud->ShowHowToPlayWindow();
    harness->Advance(1.0);
    const std::string path = std::string("GameSceneHUD/SafeArea/") + window;
    ExpectVisible(path);
    if (std::string(window) == "HowToPlayWindow") Shoot("table_sweep_how_to_play_" + shot);
    EXPECT_GE(ExpectTextsFit(*Find(path), Where(window)), 2);
    ExpectNoOverlap(*Find(path), Where(window));
    ExpectLayoutClean(harness->GetEngine(), path, Where(window));
    hud->HideAllWindows(false);
    harness->Advance(1.0);
  }

  hud->QuitGame();
  harness->Advance(1.0);
  ASSERT_TRUE(DialogBox::showingDialog());
  ExpectTextsFit(*Find("DialogBox/DialogLayer/DialogScreen"), Where("quit dialog"));
  ExpectNoOverlap(*Find("DialogBox/DialogLayer/DialogScreen"), Where("quit dialog"));
  DialogBox::CloseDialogWithCancelCallback();
  harness->Advance(1.0);
  hud->TogglePauseScreen();
  harness->Advance(1.0);

  table->showResultScreen();
  harness->Advance(2.5);
  const std::string result = "GameSceneHUD/SafeArea/GameOverScreen";
  ExpectVisible(result + "/GameOverPanel");
  Shoot("table_sweep_result_" + shot);
  EXPECT_GE(ExpectTextsFit(*Find(result), Where("result")), p.seats * 2);
  ExpectNoOverlap(*Find(result), Where("result"));
  ExpectLayoutClean(harness->GetEngine(), result, Where("result"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TableSweep,
                         ::testing::Values(SweepCase{1280, 720, 4}, SweepCase{1920, 1080, 4},
                                           SweepCase{1024, 768, 4}, SweepCase{1280, 720, 3},
                                           SweepCase{1024, 768, 2}, SweepCase{720, 1280, 4},
                                           SweepCase{800, 600, 4}, SweepCase{720, 1280, 3},
                                           SweepCase{800, 600, 2}, SweepCase{1920, 1080, 4, 10},
                                           SweepCase{1280, 720, 4, 10}, SweepCase{800, 600, 4, 10},
                                           SweepCase{720, 1280, 4, 10}, SweepCase{720, 1280, 2, 10}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                  "_" + std::to_string(info.param.seats) + "seats" +
                                  (info.param.skin ? "_skin" + std::to_string(info.param.skin) : "");
                         });

}  // namespace
}  // namespace ruvo::testing
