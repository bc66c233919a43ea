// The records a rejoining player receives from other clients: the table (KeloData), the seats
// (KeloPlayer, rebuilt into a live hand) and the published profile (PlayerProfileCC, JSON or MessagePack).
// None of them may crash the client, whatever the bytes.
#include <cstdint>
#include <string_view>

#include "backend/player_profile.h"
#include "backend/player_profile_cc.h"
#include "cards/game_consts.h"
#include "cards/kelo_data.h"
#include "platform/engine/harness.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"

namespace {

struct Table {
  ruvo::engine::Harness harness;
  ruvo::GameScene* table = nullptr;
  Table() {
    ruvo::GameConsts::NUM_OF_PLAYERS = 4;
    ruvo::registerGameScene(harness.GetEngine().Scenes());
    harness.GetEngine().Scenes().LoadScene("GameScene");
    table = ruvo::findGameScene(harness.GetEngine().Scenes());
    harness.Advance(4);  // seated and dealt
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Table t;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto d = ruvo::engine::FromJson<ruvo::KeloData>(text)) (void)ruvo::engine::ToJson(*d);
  if (auto p = ruvo::engine::FromJson<ruvo::KeloPlayer>(text)) {
    p->seatId = static_cast<int>(p->seatId % 5);
    t.table->mCardManager->updatePlayersWithCards(*p);
    t.table->mCardManager->updateCenterPileWithCards(p->cards, *t.table->mCenterPileSlots[0].Get());
    t.table->mCardManager->destroyCards(t.table->mDiscardPileCards);
    t.harness.Frames(1);
  }
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_discarded()) (void)ruvo::PlayerProfileCC::fromJson(json);
  const auto packed = nlohmann::json::from_msgpack(text, true, false);
  if (!packed.is_discarded()) (void)ruvo::PlayerProfileCC::fromJson(packed);
  return 0;
}
