/*
 * Ranks the seats by the cards they still hold, fills the result rows, and plays the win or lose
 * clip and sound for the local player at seat 0. While enabled, the panel listens to two GameScene
 * events: one stores the winner index, the other rewrites the notice line on each timer tick.
 * populateResultScreen reads the stored outcome, so onGameComplete has to run before it. The rows
 * exist only after buildParts.
 */
#include "table/ui_game_over_panel.h"

#include <algorithm>

#include "cards/game.h"
#include "cards/game_manager.h"
#include "common/sound_manager.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"

namespace ruvo {

namespace {
ObjectRef makePart(engine::GameObject& parent, const std::string& name, bool label, bool clip) {
  auto* o = parent.CreateChild(name);
  o->GetTransform().MakeRect();
  if (label) o->AddComponent<TextLabel>();
  if (clip) o->AddComponent<AnimationClip>();
  return o->GetHandle();
}
void playClip(const ObjectRef& o) {
  setShown(o, true);
  if (auto* c = componentOf<AnimationClip>(o)) c->restart();
}
// With hide false the object keeps whatever visibility it had; only its clip is rewound.
void stopClip(const ObjectRef& o, bool hide) {
  if (auto* c = componentOf<AnimationClip>(o)) c->stopAtFirstFrame();
  if (hide) setShown(o, false);
}
}  // namespace

void UIGameOverPanel::buildParts() {
  auto& o = GetGameObject();
  mTitle = makePart(o, "title", true, false);
  winAnimation = makePart(o, "win_anim", false, true);
  loseAnimation = makePart(o, "lose_anim", false, true);
  winnerCrownAnimation = makePart(o, "crown_anim", false, true);
  // Row 0 is kept for the local player; the other three take the opponents in ranking order.
  for (int i = 0; i < 4; ++i) {
    ResultItem item;
    item.row = makePart(o, "row" + std::to_string(i), false, false);
    item.mPlayerName = makePart(*item.row.Get(), "name", true, false);
    item.mPlayerScore = makePart(*item.row.Get(), "place", true, false);
    item.mWinAnim = makePart(*item.row.Get(), "win", false, false);
    item.row->SetActive(false);
    mResultItems.push_back(item);
  }
  mNewGameNoticeText = makePart(o, "notice", true, false);
  mNewGameNoticeText->SetActive(false);
}

void UIGameOverPanel::OnEnable() {
  // Dropping held subscriptions first keeps a repeated enable from handling each event twice.
  subscriptions_.clear();
  auto self = HandleAs<UIGameOverPanel>();
  subscriptions_.push_back(GameScene::onNewGameTimerUpdated.Subscribe([self](int sec) {
    if (self) self->onNewGameEventRecvd(sec);
  }));
  subscriptions_.push_back(GameScene::onGameOver.Subscribe([self](int winner) {
    if (self) self->onGameComplete(winner);
  }));
}

void UIGameOverPanel::OnDisable() {
  subscriptions_.clear();
}

void UIGameOverPanel::onGameComplete(int winnerIndex) {
  // An index of -1 means the round is over but the game goes on; it selects the round wording of
  // the notice and the title-only result.
  mIsGameOver = winnerIndex != -1;
  mWinnerPlayerIndex = winnerIndex;
}

void UIGameOverPanel::onNewGameEventRecvd(int sec) {
  const std::string head = Game::GetLocTxt(mIsGameOver ? LKeys::NEWGAMEIN : LKeys::NEWROUNDIN);
  // The size and colour tags stay open, so they style just the number that ends the string.
  setLabel(mNewGameNoticeText, head + " <size=35><#FFFF00>" + std::to_string(sec));
  setShown(mNewGameNoticeText, true);
}

std::string UIGameOverPanel::getPositionString(int pos) {
  switch (pos) {
    case 1:
      return "1st";
    case 2:
      return "2nd";
    case 3:
      return "3rd";
    case 4:
      return "4th";
    default:
      return "";
  }
}

void UIGameOverPanel::populateResultScreen() {
  auto* gm = GameManager::instance();
  if (!gm || gm->mPlayers.empty()) return;
  std::vector<std::shared_ptr<RuvoPlayer>> ranking = gm->mPlayers;
  // Sorts a copy, because seat order in mPlayers still identifies the local player. Ties keep seat
  // order: with 3, 0, 3 and 5 cards the ranking is seats 1, 0, 2, 3, so seat 0 is placed 2nd and
  // seat 2 is placed 3rd.
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const auto& a, const auto& b) { return a->cardCount() < b->cardCount(); });
  const bool bareNumbers = Game::currentSkinIndex() == 2;
  auto placeText = [&](int place) {
    return bareNumbers ? std::to_string(place)
                       : getPositionString(place) + " " + Game::GetLocTxt(LKeys::PLACE);
  };
  const auto& local = gm->mPlayers[0];
  // The search compares pointers and finds a match, since ranking holds the same shared players as
  // mPlayers.
  const int localIndex = static_cast<int>(std::find(ranking.begin(), ranking.end(), local) - ranking.begin());
  auto fill = [&](ResultItem& item, const RuvoPlayer& seat, int place, bool first) {
    item.mAvatar = seat.mGuestProfID;
    setLabel(item.mPlayerScore, placeText(place));
    setLabel(item.mPlayerName, seat.mName);
    setShown(item.row, true);
    setShown(item.mWinAnim, first);
  };
  // The local player gets the top row whatever the place. In the example above it shows place 2,
  // and the rows below show 1, 3 and 4.
  if (!mResultItems.empty()) fill(mResultItems[0], *local, localIndex + 1, localIndex == 0);
  size_t row = 1;
  for (size_t i = 0; i < ranking.size() && row < mResultItems.size(); ++i) {
    if (ranking[i] == local) continue;
    fill(mResultItems[row++], *ranking[i], static_cast<int>(i) + 1, i == 0);
  }
  // With two players, rows 2 and 3 are hidden here, which also removes entries left from a fuller
  // table.
  for (; row < mResultItems.size(); ++row)
    setShown(mResultItems[row].row, false);
  setShown(mNewGameNoticeText, false);

  if (!mIsGameOver) {
    setShown(mTitle, true);
    stopClip(winAnimation, false);
    stopClip(loseAnimation, false);
    stopClip(winnerCrownAnimation, true);
    return;
  }
  setShown(mTitle, false);
  const char* sound;
  // The winner index counts seats, not ranking places, so 0 is the local player.
  if (mWinnerPlayerIndex != 0) {
    playClip(loseAnimation);
    stopClip(winAnimation, true);
    stopClip(winnerCrownAnimation, true);
    sound = "LevelLose";
  } else {
    playClip(winAnimation);
    playClip(winnerCrownAnimation);
    stopClip(loseAnimation, true);
    sound = "LevelWin";
  }
  AudioClips clip;
  // The result stays silent when there is no sound manager or the name maps to no clip.
  if (auto* sm = SoundManager::instance(); sm && audioClipFromName(sound, clip)) sm->PlayOneShot(clip);
  if (Game::isLowOnCoins()) {
    setLabel(mNewGameNoticeText, Game::GetLocTxt(LKeys::NOCOINSTOCONTINUE));
    setShown(mNewGameNoticeText, true);
  }
}

std::string UIGameOverPanel::noticeText() const {
  return labelText(mNewGameNoticeText);
}
std::string UIGameOverPanel::rowName(int row) const {
  return row >= 0 && row < static_cast<int>(mResultItems.size()) ? labelText(mResultItems[row].mPlayerName)
                                                                 : "";
}
std::string UIGameOverPanel::rowPlace(int row) const {
  return row >= 0 && row < static_cast<int>(mResultItems.size()) ? labelText(mResultItems[row].mPlayerScore)
                                                                 : "";
}

}  // namespace ruvo
