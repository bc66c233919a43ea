// Whole offline games played only through the screen: one with taps on what the player sees, one with
// the keyboard alone. The player chooses like a person looking at the table would: a card that is not
// veiled, else the glowing deck, then the drawn card or Pass; after a wild the colour; the shout when
// it is offered.
#include "cards/kelo.h"
#include "table/view/table_parts.h"
#include "tests/table/view/view_fixture.h"

namespace ruvo::testing {
namespace {

class ViewPlay : public ViewFixture {
 protected:
  Card* Playable() {
    for (auto& c : table->seat(0)->mCards)
      if (c && KELO::canPlay(*c, table->getTopCardInCenterPile(), table->mRunningColor)) return c.Get();
    return nullptr;
  }
  engine::GameObject* In(const std::string& path) { return table->GetGameObject().Find(path); }

  // Plays until the first game is over; `act` makes one move and says whether it did anything.
  void PlayOneGame(const std::function<void()>& act) {
    const double limit = harness.GetEngine().Time().time + 900;
    while (gamesOver == 0 && harness.GetEngine().Time().time < limit) {
      if (table->mCurPlayerIndex == 0 && (table->mCanPlay || isShown(table->mColorSelector) ||
                                          isShown(table->mEndTurnBtn) || isShown(table->mRuvoBtn)))
        act();
      harness.Advance(0.25);
    }
    ASSERT_EQ(gamesOver, 1) << "the game did not end";
  }
};

TEST_F(ViewPlay, MouseOnlyGameReachesTheResult) {
  Open(3);
  int taps = 0;
  PlayOneGame([&] {
    if (isShown(table->mRuvoBtn)) return Tap(*table->mRuvoBtn.Get()), void(++taps);
    if (isShown(table->mColorSelector)) return Tap(*In("ColorSelector/Green")), void(++taps);
    if (!table->mCanPlay) {
      if (isShown(table->mEndTurnBtn)) Tap(*table->mEndTurnBtn.Get()), ++taps;
      return;
    }
    if (Card* c = Playable())
      return Tap(*c->GetGameObject().FindChild("card_front"), 0.2f, 0.6f),
             void(++taps);  // the uncovered edge
    if (isShown(table->mEndTurnBtn)) return Tap(*table->mEndTurnBtn.Get()), void(++taps);
    Tap(*In("Deck/DeckStack/back0"));
    ++taps;
  });
  EXPECT_GT(taps, 3);
  harness.Advance(2.0);
  EXPECT_EQ(Game::uiScreen, int(UIScreens::GameOverScreen));
}

TEST_F(ViewPlay, KeyboardOnlyGameReachesTheResult) {
  Open(2);
  int keys = 0;
  PlayOneGame([&] {
    ++keys;
    if (isShown(table->mRuvoBtn)) return Key('u');
    if (isShown(table->mColorSelector)) return Key('3');
    if (!table->mCanPlay) {
      if (isShown(table->mEndTurnBtn)) Key('p');
      return;
    }
    Card* want = Playable();
    if (!want) return Key(isShown(table->mEndTurnBtn) ? 'p' : 'd');
    // Walk the focus to the card, as a player would with the arrow keys.
    for (int guard = 0; guard < 60 && tableview::CardView::focused.Peek() != want; ++guard) {
      const auto& hand = table->seat(0)->mCards;
      int at = -1, to = -1;
      for (size_t i = 0; i < hand.size(); ++i) {
        if (hand[i].Peek() == tableview::CardView::focused.Peek()) at = int(i);
        if (hand[i].Peek() == want) to = int(i);
      }
      Key(at < to ? engine::kKeyRight : engine::kKeyLeft);
    }
    Key(engine::kKeyEnter);
  });
  EXPECT_GT(keys, 3);
}

TEST_F(ViewPlay, KeysDoNothingWhileThePauseScreenIsUp) {
  Open(2);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  Back();
  harness.Advance(1.0);
  ASSERT_EQ(Game::uiScreen, int(UIScreens::PauseScreen));
  const int held = table->seat(0)->cardCount();
  Key('d');
  harness.Advance(1.0);
  EXPECT_EQ(table->seat(0)->cardCount(), held);
  Back();
  harness.Advance(1.0);
  EXPECT_EQ(Game::uiScreen, int(UIScreens::GameplayScreen));
  Key('d');
  harness.Advance(1.0);
  EXPECT_EQ(table->seat(0)->cardCount(), held + 1);
}

// A window or a dialog over the table takes every tap: a card edge, the deck and the pass button
// beneath it stay out of reach until it is closed.
TEST_F(ViewPlay, WindowsAndDialogsBlockTheTableBeneath) {
  struct Case {
    const char* what;
    std::function<void(tableview::GameSceneUIController&)> open;
  };
  const Case cases[] = {
      {"how to play", [](auto& h) { h.ShowHowToPlayWindow(); }},
      {"rules", [](auto& h) { h.ShowGameRulesWindow(); }},
      {"quit dialog", [](auto& h) { h.QuitGame(); }},
  };
  Open(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(harness.RunUntil([&] { return MyMove() && Playable(); }, 60));
    c.open(*hud);
    harness.Advance(1.0);
    const int held = table->seat(0)->cardCount();
    for (auto& card : table->seat(0)->mCards) {
      Tap(*card->GetGameObject().FindChild("card_front"), 0.15f, 0.95f);  // the top edge
      Tap(*card->GetGameObject().FindChild("card_front"), 0.15f, 0.05f);  // the bottom edge
    }
    Tap(*In("Deck/DeckStack/back0"));
    harness.Advance(1.0);
    EXPECT_EQ(table->seat(0)->cardCount(), held);
    EXPECT_TRUE(MyMove());
    Back();  // closes the window, cancels the dialog
    harness.Advance(1.0);
    ASSERT_FALSE(hud->IsAnyWindowOpen() || DialogBox::showingDialog());
  }
  Card* c = nullptr;
  for (auto& card : table->seat(0)->mCards)
    if (!card->isAnyWild() && KELO::canPlay(*card, table->getTopCardInCenterPile(), table->mRunningColor))
      c = card.Get();
  ASSERT_NE(c, nullptr) << "a card that plays on a tap (a wild asks for a colour first)";
  const int held = table->seat(0)->cardCount();
  Tap(*c->GetGameObject().FindChild("card_front"), 0.15f, 0.95f);
  EXPECT_EQ(table->seat(0)->cardCount(), held - 1) << "with nothing over it the same tap plays";
}

TEST_F(ViewPlay, KeysWorkAgainOnceAWindowIsClosed) {
  Open(2);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  hud->ShowHowToPlayWindow();
  harness.Advance(1.0);
  const int held = table->seat(0)->cardCount();
  Key('d');  // under the window: nothing
  harness.Advance(1.0);
  EXPECT_EQ(table->seat(0)->cardCount(), held);
  Back();
  harness.Advance(1.0);
  ASSERT_FALSE(hud->IsAnyWindowOpen());
  Key('d');
  harness.Advance(1.0);
  EXPECT_EQ(table->seat(0)->cardCount(), held + 1);
}

TEST_F(ViewPlay, PauseScreenIsUsableFromTheKeyboard) {
  Open(2);
  ASSERT_TRUE(harness.RunUntil([&] { return MyMove(); }, 20));
  Back();
  harness.Advance(1.0);
  ASSERT_EQ(Game::uiScreen, int(UIScreens::PauseScreen));
  auto* keys = table->GetGameObject().GetComponent<tableview::TableKeyboard>();
  ASSERT_NE(keys, nullptr);

  // The focus walks the entries and wraps; a ring shows where it is.
  Key(engine::kKeyDown);
  ASSERT_NE(keys->MenuFocus(), nullptr);
  EXPECT_EQ(keys->MenuFocus()->Name(), "ResumeButton");
  EXPECT_TRUE(keys->MenuFocus()->FindChild("FocusRing")->ActiveSelf());
  Key(engine::kKeyUp);
  EXPECT_EQ(keys->MenuFocus()->Name(), "QuitButton");

  // Up from Quit reaches How to play; Enter opens the window and Enter closes it again.
  Key(engine::kKeyUp);
  ASSERT_EQ(keys->MenuFocus()->Name(), "HowToPlayButton");
  Key(engine::kKeyEnter);
  harness.Advance(1.0);
  EXPECT_TRUE(hud->IsAnyWindowOpen());
  Key(engine::kKeyEnter);
  harness.Advance(1.0);
  EXPECT_FALSE(hud->IsAnyWindowOpen());

  // Quit asks first.
  Key(engine::kKeyDown);
  ASSERT_EQ(keys->MenuFocus()->Name(), "QuitButton");
  Key(engine::kKeyEnter);
  harness.Advance(1.0);
  EXPECT_TRUE(DialogBox::showingDialog());
}

}  // namespace
}  // namespace ruvo::testing
