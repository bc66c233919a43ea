// The result panel: one row per seat ranked by the cards still held, the outcome animation and sound,
// and the countdown line to the next game.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "table/table_widgets.h"

namespace ruvo {

class UIGameOverPanel : public engine::Component {
 public:
  struct ResultItem {
    ObjectRef row;
    ObjectRef mPlayerName;   // label
    int mAvatar = -1;        // the seat's avatar index
    ObjectRef mPlayerScore;  // label: the place
    ObjectRef mWinAnim;
  };

  ObjectRef mTitle;
  ObjectRef winAnimation, loseAnimation, winnerCrownAnimation;  // objects with an AnimationClip
  bool mIsGameOver = false;
  int mWinnerPlayerIndex = -1;
  std::vector<ResultItem> mResultItems;
  ObjectRef mNewGameNoticeText;  // label

  // Builds the title, clips, four rows and the notice line as children (the headless layout).
  void buildParts();

  void OnEnable() override;
  void OnDisable() override;

  void populateResultScreen();
  void onGameComplete(int winnerIndex);
  void onNewGameEventRecvd(int sec);
  static std::string getPositionString(int pos);

  std::string noticeText() const;
  std::string rowName(int row) const;
  std::string rowPlace(int row) const;

 private:
  std::vector<engine::Subscription> subscriptions_;
};

}  // namespace ruvo
