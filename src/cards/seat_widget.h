// What a seat record drives on screen. The table's Profile component implements it; the seat record
// (cards layer) only knows this interface.
#pragma once

#include <string>

#include "cards/game_consts.h"

namespace ruvo {

class SeatWidget {
 public:
  virtual ~SeatWidget() = default;
  virtual void setPlayerName(const std::string& name) = 0;
  // A guest avatar by index into the skin's guest avatars; -1 shows none.
  virtual void setGuestAvatar(int index) = 0;
  // The first placeholder avatar for online seats that have not arrived yet.
  virtual void setPlaceholderAvatar() = 0;
  virtual void setStatusLabel(const std::string& text) = 0;
  virtual void showWidget() = 0;
  virtual void hideWidget() = 0;
  virtual void updateCardCount(int count) = 0;
  virtual void updateBetText(int betAmount) = 0;
  virtual void showBetAnim() = 0;
  virtual void showPass() = 0;
  virtual void showActionAnim(CardType cardType) = 0;
  virtual void showChatText(const std::string& msg) = 0;
  virtual void hideScoreUI() = 0;
  virtual void enableVoiceChat() = 0;
  virtual void disableVoiceChat() = 0;
  virtual void updateViceRange(bool speaking) = 0;
  virtual void cacheVoiceParticipant(const std::string& participant) = 0;
  virtual std::string getVoiceParticipant() const = 0;
  virtual void clearVoiceParticipant() = 0;
};

}  // namespace ruvo
