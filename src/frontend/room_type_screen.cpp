/*
 * Applies a chosen stake or player count in one pass: it recolours the options, moves the
 * highlight, then writes the value to both PlayerPreference and GameConsts. Taps enter through
 * onBetChanged and onPlayersChanged, which add the sound; init sends the stored values through the
 * same setters silently, so an opened window shows the last choice.
 */
#include "frontend/room_type_screen.h"

#include "backend/player_preference.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "common/sound_manager.h"
#include "platform/canvas/image.h"
#include "platform/engine/object.h"

namespace ruvo {

namespace {

constexpr int kSkinWithoutHighlights = 2;

// Which option of `options` stands for `value`, or -1.
int OptionIndex(const std::array<int, 3>& options, int value) {
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i] == value) return int(i);
  return -1;
}

// On skin 2 this returns before touching a highlight, so they keep whatever state they had.
void Highlight(const std::array<engine::Handle<engine::GameObject>, 3>& anims, int chosen) {
  if (Game::currentSkinIndex() == kSkinWithoutHighlights) return;
  for (size_t i = 0; i < anims.size(); ++i)
    if (auto* o = anims[i].Get()) o->SetActive(int(i) == chosen);
}

}  // namespace

void PlayButtonTap() {
  if (auto* sm = SoundManager::instance()) sm->PlayOneShot(AudioClips::ButtonTap, 1.0f);
}

// The grey comes from the virtual dimmed(), so PvtRoomTypeWindow gets 0.7 where the other windows
// get 159/255, about 0.62.
void BetOptions::enable(engine::GameObject* object, bool val) const {
  if (!object) return;
  if (auto* image = object->GetComponent<canvas::Image>())
    image->color = val ? engine::Color{1, 1, 1, 1} : dimmed();
}

void BetOptions::onBetChanged(int bet) {
  PlayButtonTap();
  onPlayerBetChanged(bet);
}

// A stake of 100 has index 1, so the middle option turns bright. A value outside kStakeOptions
// leaves the look as it was but is still stored.
void BetOptions::onPlayerBetChanged(int count) {
  const int chosen = OptionIndex(kStakeOptions, count);
  if (chosen >= 0) {
    for (size_t i = 0; i < mBetToggles.size(); ++i)
      enable(mBetToggles[i].Get(), int(i) == chosen);
    Highlight(mAnimsBet, chosen);
  }
  PlayerPreference::setPlayerBet(count);
  GameConsts::PLAYER_BET_AMOUNT = count;
}

void RoomTypeScreen::init() {
  onNumOfPlayersChanged(PlayerPreference::playerCount());
  onPlayerBetChanged(PlayerPreference::playerBet());
}

// The stored choice is applied after a delay of 0.3, not at once as in PvtRoomTypeWindow.
void RoomTypeScreen::OnEnable() {
  Invoke("Init", 0.3, [this] { init(); });
}

void RoomTypeScreen::onPlayersChanged(int count) {
  PlayButtonTap();
  onNumOfPlayersChanged(count);
}

void RoomTypeScreen::onNumOfPlayersChanged(int count) {
  const int chosen = OptionIndex(kPlayerOptions, count);
  if (chosen >= 0) {
    for (size_t i = 0; i < mPlayerToggles.size(); ++i)
      enable(mPlayerToggles[i].Get(), int(i) == chosen);
    Highlight(mAnimsPlayer, chosen);
  }
  PlayerPreference::setPlayerCount(count);
  GameConsts::NUM_OF_PLAYERS = count;
}

void PvtRoomTypeWindow::init() {
  onPlayerBetChanged(PlayerPreference::playerBet());
}

void PvtRoomJoinScreen::init() {
  onPlayerBetChanged(PlayerPreference::playerBet());
}

void PvtRoomJoinScreen::OnEnable() {
  Invoke("Init", 0.3, [this] { init(); });
}

}  // namespace ruvo
