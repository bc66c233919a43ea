// A seat's profile widget: avatar, name, card count, stake, turn timer, pass badge, card-effect clip,
// chat bubble and voice-chat marks. It only shows and hides its parts; the seat record drives it.
#pragma once

#include <string>

#include "cards/seat_widget.h"
#include "cards/timer.h"
#include "platform/engine/event.h"
#include "table/table_widgets.h"

namespace ruvo {

class Profile : public engine::Component, public SeatWidget {
 public:
  static inline engine::Event<bool, const std::string&> onToggleVoiceChat;

  int mAvatar = -1;  // guest avatar index shown; -2 the placeholder of online seats
  ObjectRef mName, mCardCountText, mBetAmount, mScoreUI, mBetUI, mPassUI, mActionAnim, mChatText, mChatPop,
      mVoiceRangeUi, mVoiceMuteUi, mVoiceChat, mStatusText;
  engine::Handle<Timer> mTimer;
  bool mIsVoiceMuteOn = false;
  std::string mVoiceParticipant;

  // Builds the widget's parts as children of its object (the headless scene layout).
  void buildParts(int seat);

  std::string nameText() const;
  std::string cardCountText() const;
  std::string betText() const;
  std::string actionSequence() const;

  void setPlayerName(const std::string& name) override;
  void setGuestAvatar(int index) override { mAvatar = index; }
  void setPlaceholderAvatar() override { mAvatar = -2; }
  void setStatusLabel(const std::string& text) override;
  void showWidget() override { GetGameObject().SetActive(true); }
  void hideWidget() override { GetGameObject().SetActive(false); }
  void updateCardCount(int count) override;
  void updateBetText(int betAmount) override;
  void showBetAnim() override;
  void showPass() override;
  void showActionAnim(CardType cardType) override;
  void showChatText(const std::string& msg) override;
  void hideScoreUI() override { setShown(mScoreUI, false); }
  void enableVoiceChat() override;
  void disableVoiceChat() override { setShown(mVoiceChat, false); }
  void setVocieChatMuteSate() { setShown(mVoiceMuteUi, mIsVoiceMuteOn); }
  void updateViceRange(bool speaking) override { setShown(mVoiceRangeUi, speaking && !mIsVoiceMuteOn); }
  void onVoiceChatToggle();
  void cacheVoiceParticipant(const std::string& participant) override { mVoiceParticipant = participant; }
  std::string getVoiceParticipant() const override { return mVoiceParticipant; }
  void clearVoiceParticipant() override { mVoiceParticipant.clear(); }
};

}  // namespace ruvo
