// The dressed table photographed in English and German: a four-seat table in mid-game, the colour
// picker, the result panel and the pause screen. PNGs land in screenshots/ of the build tree.
#include "cards/card.h"
#include "cards/kelo.h"
#include "table/view/table_parts.h"
#include "tests/screenshot/table_view_fixture.h"

namespace ruvo::testing {
namespace {

class TableScreenshot : public TableView, public ::testing::WithParamInterface<const char*> {};

constexpr const char* kTable = "GameScene";
constexpr const char* kHud = "GameSceneHUD/SafeArea";

TEST_P(TableScreenshot, FourSeatsMidGamePickerResultAndPause) {
  const std::string lang = GetParam();
  Open(1280, 720, 4, lang);
  WaitForMyTurn();
  // Mid-game: a few turns played, then the local player's turn again.
  for (int turn = 0; turn < 2; ++turn) {
    table->onDeckTap(0);
    harness->Advance(0.8);
    if (isShown(table->mEndTurnBtn)) table->onPass();
    WaitForMyTurn();
  }
  Shoot("table_midgame_" + lang);
  for (const char* p :
       {"GameScene/Bg", "GameScene/Deck", "GameScene/CenterPile", "GameScene/Profile0", "GameScene/Profile1",
        "GameScene/Profile2", "GameScene/Profile3", "GameSceneHUD/SafeArea/GameplayScreen/PauseButton",
        "GameSceneHUD/SafeArea/GameplayScreen/Stake"})
    ExpectVisible(p);
  for (int seat = 0; seat < 4; ++seat) {
    const std::string path = std::string(kTable) + "/Profile" + std::to_string(seat);
    ExpectVisible(path + "/avatar_frame/avatar", 6);
    EXPECT_FALSE(Find(path + "/name")->GetComponent<canvas::Text>()->GetText().empty());
  }
  auto* myCard = table->seat(0)->mCards.at(0).Get();
  ASSERT_NE(myCard, nullptr);
  ExpectVisible(std::string(kTable) + "/PlayerCards/" + myCard->GetGameObject().Name() + "/card_front", 6);
  EXPECT_GE(ExpectTextsFit(*Find(kTable), "table " + lang), 8);
  ExpectTextsFit(*Find(kHud), "hud " + lang);

  // A card that does not fit: the table says so in a toast over the table.
  for (auto& c : table->seat(0)->mCards)
    if (c && !KELO::canPlay(*c, table->getTopCardInCenterPile(), table->mRunningColor)) {
      table->onCardTap(c.Get());
      break;
    }
  harness->Advance(0.6);
  if (DialogBox::mInst && DialogBox::mInst->messageBox()->ToastShowing()) {
    Shoot("table_toast_" + lang);
    ExpectVisible("DialogBox/DialogLayer/ToastScreen", 3);
    ExpectTextsFit(*Find("DialogBox/DialogLayer/ToastScreen"), "toast " + lang);
  }
  harness->Advance(3.0);

  // The colour picker after a wild.
  RuvoPlayer* me = table->seat(0);
  auto* wild = buildDefaultCardObject(*Find("GameScene/PlayerCards"))->GetComponent<Card>();
  wild->setCode("##");
  wild->mSource = CardSource::Player;
  wild->turnFaceUp();
  me->addCard(wild);
  harness->Advance(0.3);
  table->onCardTap(wild);
  harness->Advance(0.5);
  ASSERT_TRUE(isShown(table->mColorSelector));
  Shoot("table_colour_picker_" + lang);
  ExpectVisible("GameScene/ColorSelector", 8);
  ExpectTextsFit(*Find("GameScene/ColorSelector"), "picker " + lang);
  table->onColorSelected(2);
  harness->Advance(0.5);
  EXPECT_EQ(table->mRunningColor, CardColor::Blue);
  Shoot("table_wild_blue_" + lang);
  ExpectVisible("GameScene/ColorSprite", 4);  // the running colour shows behind the wild

  // Effects over the pile and the seats: a reverse, a skip aimed at a seat, a shout, a pass badge.
  table->showActionAnim(CardType::Reverse);
  table->seat(1)->mProfile->showActionAnim(CardType::Skip);
  table->showRuvoAnim(2);
  table->seat(3)->mProfile->showPass();
  harness->Advance(0.35);
  Shoot("table_effects_" + lang);
  ExpectVisible("GameScene/WildRevAnim", 6);
  ExpectVisible("GameScene/Profile1/action_anim", 6);
  ExpectVisible("GameScene/Profile3/pass", 3);
  ExpectTextsFit(*Find("GameScene/Profile3/pass"), "pass badge " + lang);
  harness->Advance(1.5);

  ShowPause();
  Shoot("table_pause_" + lang);
  ExpectVisible(std::string(kHud) + "/PauseScreen/PausePanel");
  ExpectVisible(std::string(kHud) + "/PauseScreen/PausePanel/MusicRow");
  EXPECT_GE(ExpectTextsFit(*Find(std::string(kHud) + "/PauseScreen"), "pause " + lang), 6);
  hud->ShowHowToPlayWindow();
  harness->Advance(1.0);
  Shoot("table_how_to_play_" + lang);
  ExpectVisible(std::string(kHud) + "/HowToPlayWindow");
  hud->ShowGameRulesWindow();
  harness->Advance(1.0);
  Shoot("table_rules_" + lang);
  ExpectVisible(std::string(kHud) + "/GameRulesWindow");
  hud->HideAllWindows(false);
  harness->Advance(1.0);
  hud->TogglePauseScreen();
  harness->Advance(1.0);

  // The result: the local player's hand emptied by the table's own round end.
  table->showResultScreen();
  harness->Advance(2.5);
  Shoot("table_result_" + lang);
  ExpectVisible(std::string(kHud) + "/GameOverScreen/GameOverPanel", 3);
  ExpectVisible(std::string(kHud) + "/GameOverScreen/GameOverPanel/row0", 3);
  EXPECT_GE(ExpectTextsFit(*Find(std::string(kHud) + "/GameOverScreen"), "result " + lang), 5);
}

INSTANTIATE_TEST_SUITE_P(Languages, TableScreenshot, ::testing::Values("en", "de"));

}  // namespace
}  // namespace ruvo::testing
