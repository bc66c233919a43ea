// The option rows of the bet window (players 2/3/4 and stakes 50/100/500) and of the two private-room
// windows (stakes only). Each keeps the choice visible, the chosen option bright and the others grey
// with the highlight on the chosen one only (never switched on skin 2), and stores the choice.
#pragma once

#include <array>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace ruvo {

// The stakes and player counts the windows offer, in the order of their options.
inline constexpr std::array<int, 3> kStakeOptions{50, 100, 500};
inline constexpr std::array<int, 3> kPlayerOptions{2, 3, 4};

// The stake options shared by the three windows.
class BetOptions : public engine::Component {
 public:
  using ObjectRef = engine::Handle<engine::GameObject>;
  std::array<ObjectRef, 3> mBetToggles;
  std::array<ObjectRef, 3> mAnimsBet;

  void onBetChanged(int bet);          // a tap: the tap sound, then the choice
  void onPlayerBetChanged(int count);  // applies and stores a stake

 protected:
  // The grey of an option that is not chosen.
  virtual engine::Color dimmed() const { return {159 / 255.0f, 159 / 255.0f, 159 / 255.0f, 1}; }
  void enable(engine::GameObject* object, bool val) const;
};

class RoomTypeScreen : public BetOptions {
 public:
  std::array<ObjectRef, 3> mPlayerToggles;
  std::array<ObjectRef, 3> mAnimsPlayer;

  void init();
  void onPlayersChanged(int count);
  void onNumOfPlayersChanged(int count);
  void OnEnable() override;
};

class PvtRoomTypeWindow : public BetOptions {
 public:
  void init();
  void OnEnable() override { init(); }

 protected:
  engine::Color dimmed() const override { return {0.7f, 0.7f, 0.7f, 1}; }
};

class PvtRoomJoinScreen : public BetOptions {
 public:
  void init();
  void OnEnable() override;
};

// Plays the button tap sound once at full volume.
void PlayButtonTap();

}  // namespace ruvo
