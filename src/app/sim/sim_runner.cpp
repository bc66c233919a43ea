/*
 * Runs whole games in one engine on a virtual clock and turns each into a result. A single loop
 * loads a table when it needs one, steps frames until a winner or a failure appears, then reports.
 * The two event subscriptions feed that loop through shared locals: one records the winner, the
 * other the time of the last turn and the first broken invariant.
 */
#include "app/sim/sim_runner.h"

#include <limits>
#include <memory>
#include <optional>

#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "cards/game_manager.h"
#include "common/audio_device.h"
#include "common/sound_manager.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"
#include "table/local_seat_bot.h"
#include "table/table_invariants.h"

namespace ruvo::sim {

std::string formatLine(const GameResult& r) {
  std::string line = "game " + std::to_string(r.index) + ": seats " + std::to_string(r.seats) + ", winner " +
                     (r.winner >= 0 ? std::to_string(r.winner) : std::string("none")) + ", turns " +
                     std::to_string(r.turns) + ", drawn " + std::to_string(r.cardsDrawn) + ", penalties " +
                     std::to_string(r.penalties) + ", recycles " + std::to_string(r.recycles);
  if (r.failed) line += ", FAILED: " + r.failure;
  return line;
}

namespace {

// With 0 seats asked for, games 0-9 get 2 seats, 10-19 get 3, 20-29 get 4, and game 30 starts
// again at 2.
int seatsFor(const Options& o, int game) {
  if (o.seats >= 2 && o.seats <= 4) return o.seats;
  return 2 + (game / Options::kBlock) % 3;
}

// Enough coins that a long run never stops at the "no coins to continue" notice.
constexpr int kSimCoins = std::numeric_limits<int>::max() / 2;

}  // namespace

Summary run(const Options& options, const std::function<void(const GameResult&)>& onGame) {
  engine::EngineOptions eo;
  eo.virtualStep = options.step;
  eo.gameSeed = options.seed;
  // Derived from the same seed, so one number repeats both streams: seed 1 gives 7932 here.
  eo.looksSeed = options.seed * 7919 + 13;
  engine::Engine engine(eo);
  engine.MakeCurrent();
  PlayerProfile::resetForTests();
  PlayerPreference::bind(&engine.Prefs());
  PlayerPreference::firstLaunchSetup();
  PlayerPreference::setPlayerBet(100);
  PlayerPreference::setIsSFXEnabled(true);
  Game::SetGameMode(Game::PlayModes::Offline);
  GameConsts::PLAYER_BET_AMOUNT = 100;
  auto silent = std::make_shared<NullAudioDevice>();
  silent->record = false;
  SoundManager::setDevice(silent);
  registerGameScene(engine.Scenes());

  Summary summary;
  GameScene* table = nullptr;
  int tableSeats = 0;
  std::optional<int> winner;
  std::string failure;
  double lastTurnAt = 0;

  // The handlers refer to the locals above, which are declared first and so outlive both
  // subscriptions. The first problem found is kept, since later ones may only follow from it.
  auto checkTurn = GameScene::onTurnStarted.Subscribe([&](int) {
    lastTurnAt = engine.Time().time;
    if (!table || !failure.empty()) return;
    if (std::string problem = checkTableInvariants(*table); !problem.empty()) failure = problem;
  });
  auto gameOver = GameScene::onGameOver.Subscribe([&](int w) { winner = w; });

  for (int g = 0; g < options.games; ++g) {
    const int seats = seatsFor(options, g);
    // A table is reused from game to game; a new one is loaded for the first game, for another
    // seat count, after a failure, or when the scene object is gone. The player count is set
    // before the load so that the new scene can be built with it.
    if (!table || seats != tableSeats || !table->Alive()) {
      GameConsts::NUM_OF_PLAYERS = seats;
      engine.Scenes().LoadScene(Game::GAMESCENENAME);
      table = findGameScene(engine.Scenes());
      if (!table) {
        // Without a table no game can be played, so the whole run counts as failed, whatever was
        // finished before.
        summary.failed = options.games;
        return summary;
      }
      // The bot is added once per loaded table, with a seed that depends on the game it starts at:
      // seed 1 at game index 10 gives 41.
      table->GetGameObject().AddComponent<LocalSeatBot>(options.seed * 31 + g, options.forgetShoutChance);
      tableSeats = seats;
    }
    PlayerPreference::setCoins(kSimCoins);
    winner.reset();
    failure.clear();
    lastTurnAt = engine.Time().time;
    const int gamesBefore = table->stats.games;
    // Ends on a winner, a broken invariant, too many turns or a stall. With 2 s frames the default
    // 600 s stall limit is passed after about 300 frames without a turn.
    while (!winner && failure.empty()) {
      engine.RunFrame();
      ++summary.frames;
      if (table->stats.turns > options.maxTurns)
        failure = "no end after " + std::to_string(options.maxTurns) + " turns";
      else if (engine.Time().time - lastTurnAt > options.stallSeconds)
        failure =
            "the table stopped: no turn for " + std::to_string(static_cast<int>(options.stallSeconds)) + " s";
    }
    GameResult r;
    r.index = g + 1;
    r.seats = seats;
    r.winner = winner.value_or(-1);
    r.turns = table->stats.turns;
    r.cardsDrawn = table->stats.cardsDrawn;
    r.penalties = table->stats.penalties;
    r.recycles = table->stats.recycles;
    // A game over event alone is not enough: the winner must be a real seat and the table must
    // have counted exactly one more game.
    r.failed = !failure.empty() || (winner && (*winner < 0 || table->stats.games != gamesBefore + 1));
    r.failure = !failure.empty() ? failure : (r.failed ? "the game ended without a winner" : "");
    ++summary.games;
    if (r.failed) {
      ++summary.failed;
      table = nullptr;  // start the next game on a fresh table
    }
    onGame(r);
  }
  summary.virtualSeconds = engine.Time().time;
  // The preferences belong to the local engine, which is destroyed on return, so the global
  // binding is dropped first.
  PlayerPreference::bind(nullptr);
  return summary;
}

}  // namespace ruvo::sim
