/*
 * On an update where the local seat has the turn and hasn't played, makes at most one move, tried
 * in a fixed order: pending colour choice, playable card, deck draw, pass. A shout can come just
 * before the move in the same update.
 */
#include "table/local_seat_bot.h"

#include "cards/ai_policy.h"
#include "cards/kelo.h"
#include "platform/engine/object.h"
#include "table/game_scene.h"

namespace ruvo {

void LocalSeatBot::Update() {
  auto* table = GetGameObject().GetComponent<GameScene>();
  if (table) act(*table);
}

void LocalSeatBot::act(GameScene& table) {
  if (table.mCurPlayerIndex != GameScene::YOU || table.mIsLocalPlayerPlayed) return;
  RuvoPlayer* me = table.seat(GameScene::YOU);
  if (!me) return;
  if (isShown(table.mColorSelector)) {
    table.onColorSelected(toInt(ai_policy::colorForWild(*me)));
    return;
  }
  if (!table.mCanPlay) return;
  // One decision per shout state: at the turn start and again after a draw.
  if (isShown(table.mRuvoBtn)) {
    // Turn 7 gives key 14 before a draw and 15 after it, so later updates in the same state don't
    // roll the chance again.
    const int key = table.stats.turns * 2 + (me->mIsTakenFromDeck ? 1 : 0);
    if (key != decidedShoutKey_) {
      decidedShoutKey_ = key;
      if (random_.Next01() < forgetShoutChance_)
        ++forgotten_;
      else
        table.onPlayerShoutRuvo();
    }
  }
  if (CardRef card = ai_policy::chooseCard(*me, table.getTopCardInCenterPile(), table.mRunningColor)) {
    table.onCardTap(card.Get());
    return;
  }
  if (!me->mIsTakenFromDeck && !table.isLocalPlayerStuck()) {
    table.onDeckTap(GameScene::YOU);
    return;
  }
  table.onPass();
}

}  // namespace ruvo
