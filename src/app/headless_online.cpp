#include "app/headless_online.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <thread>

#include "app/online_setup.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "cards/game_consts.h"
#include "cards/game_manager.h"
#include "frontend/mac_title_scene.h"
#include "frontend/ui_boot_scene.h"
#include "net/online_services.h"
#include "net/room_network_manager.h"
#include "platform/canvas/event_system.h"
#include "platform/canvas/input_field.h"
#include "platform/engine/engine.h"
#include "platform/engine/preferences.h"
#include "table/game_scene.h"
#include "table/game_scene_builder.h"
#include "table/local_seat_bot.h"
#include "table/view/chat_view.h"
#include "ui/dialog.h"
#include "ui/dialog_box.h"
#include "ui/ui_enums.h"

namespace ruvo::app {

namespace {

volatile std::sig_atomic_t backgroundSignal = 0;  // 1: go to the background, 2: come back

void OnBackgroundSignal(int signal) {
  backgroundSignal = signal == SIGUSR1 ? 1 : 2;
}

MacTitleScene* FindTitle(engine::Engine& engine) {
  for (auto* scene : engine.Scenes().LoadedScenes())
    for (const auto& root : scene->Roots())
      for (auto* title : root->GetComponentsInChildren<MacTitleScene>())
        return title;
  return nullptr;
}

// Frames paced to real time times the scale: each frame advances the virtual clock by the real time
// since the last one (scaled, at most 0.1 s), so timers, tweens and the computer's steps run as fast as
// asked while the services keep their own real time.
class PacedLoop {
 public:
  PacedLoop(engine::Engine& engine, double scale)
      : engine_(engine), scale_(scale), period_(std::clamp(0.1 / scale, 0.002, 1.0 / 60)) {}

  void Frame() {
    const auto now = std::chrono::steady_clock::now();
    const double real = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    engine_.Virtual()->SetNextDelta(std::clamp(real * scale_, 1e-4, 0.1));
    engine_.RunFrame();
    const auto next = now + std::chrono::duration<double>(period_);
    std::this_thread::sleep_until(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(next));
  }
  // Runs frames until `pred` holds or `realSeconds` pass.
  bool RunUntil(const std::function<bool()>& pred, double realSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      Frame();
    }
    return pred();
  }
  void RunFor(double gameSeconds) {
    const double until = engine_.Time().time + gameSeconds;
    RunUntil([&] { return engine_.Time().time >= until; }, gameSeconds / scale_ + 5);
  }

 private:
  engine::Engine& engine_;
  double scale_, period_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

int Finish(int games, int completed) {
  const int failed = games - completed;
  std::printf("%d games, %d failed\n", games, failed);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}

// A code the local seat does not hold, for the forged move of the tests.
std::string CardNotHeld(const RuvoPlayer& seat) {
  static const char* kCodes[] = {"r9", "g9", "b9", "y9", "r8", "g8", "b8", "y8"};
  for (const char* code : kCodes) {
    bool held = false;
    for (const auto& card : seat.mCards)
      if (card && card->mCardStr == code) held = true;
    if (!held) return code;
  }
  return "zz";
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The table's moments a script may wait for, printed once each time they begin.
class Tracer {
 public:
  void Poll(GameScene* table, RoomNetworkManager* manager) {
    if (!table || !manager) return;
    Edge(host_, manager->inRoom() && manager->amIMaster(), "host");
    const RuvoPlayer* me = table->seat(0);
    Edge(dealing_, me && me->mPlayingState == RuvoPlayer::PlayerState::DealingCards, "dealing");
    Edge(turnEnded_, table->mGameStarted && table->mLastPlayerID == table->mCurrentPlayerID, "turn ended");
    Edge(rejoining_, table->mIsRejoining, "rejoin notification");
    Edge(roomChat_, manager->roomChatReady(), "room chat ready");
    if (manager->consistency().snapshots != snapshots_) {
      snapshots_ = manager->consistency().snapshots;
      Say("snapshot applied");
    }
    for (const auto& seat : table->mPlayers) {
      if (!seat || seat->mSeatID == 0) continue;
      // A human's seat that the computer takes over once the table plays (not the seating's own flags).
      if (seat->mID >= RoomNetworkManager::kAiIdOffset || !table->mIsDeckRecvd) continue;
      auto [it, first] = computerSeats_.try_emplace(seat->mID, seat->mIsAI);
      if (!first && seat->mIsAI && !it->second) Say("seat " + std::to_string(seat->mID) + " computer-played");
      it->second = seat->mIsAI;
    }
  }

 private:
  static void Edge(bool& state, bool now, const char* line) {
    if (now && !state) Say(line);
    state = now;
  }
  bool host_ = false, dealing_ = false, turnEnded_ = false, rejoining_ = false, roomChat_ = false;
  int snapshots_ = 0;
  std::map<int, bool> computerSeats_;
};

}  // namespace

int RunHeadlessOnline(const AppOptions& options, const HeadlessOnlineOptions& online) {
  engine::EngineOptions engineOptions;
  engineOptions.gameSeed = online.seed;
  engineOptions.looksSeed = online.seed + 1;
  engineOptions.preferencesFile = online.prefsFile;
  engine::Engine engine(engineOptions);
  engine.MakeCurrent();
  canvas::EventSystem events(engine);
  // Refused moves and lost connections are worth a line on stderr; stdout carries the results.
  GameManager::keepLog = true;
  spdlog::set_default_logger(spdlog::stderr_color_st("ruvo"));
  spdlog::set_level(spdlog::level::warn);
  LoadAssets(options);
  CreateServices(engine, nullptr);
  RegisterScenes(engine);
  auto services = InstallOnline(engine, ConfiguredServer(online.server), ConfiguredCa(online.caFile));
  // However the run ends, what the backend was sent is answered before the process goes.
  struct WritesFinisher {
    engine::Engine& engine;
    OnlineServices* services;
    ~WritesFinisher() { FinishBackendWrites(engine, services); }
  } writesFinisher{engine, services.get()};
  std::string why;
  if (!services->Locate(&why)) {
    std::fprintf(stderr, "ruvo (headless): no online services: %s\n", why.c_str());
    return Finish(online.games, 0);
  }
  services->StartHealthChecks();
  std::signal(SIGUSR1, OnBackgroundSignal);
  std::signal(SIGUSR2, OnBackgroundSignal);

  PacedLoop loop(engine, online.timeScale);
  engine.Scenes().LoadScene(kBootScene);
  if (!loop.RunUntil([] { return Game::uiScreen == int(UIScreens::MainMenuScreen); }, 30)) {
    std::fprintf(stderr, "ruvo (headless): the boot did not reach the title\n");
    return Finish(online.games, 0);
  }
  MacTitleScene* title = FindTitle(engine);
  if (!title) return Finish(online.games, 0);

  std::vector<engine::Subscription> keep;
  bool codeShown = false, connectionLost = false;
  keep.push_back(RoomNetworkManager::onJoinedRoomEvent.Subscribe([&](bool isMaster, bool isRejoin) {
    if (online.trace)
      if (auto* manager = RoomNetworkManager::instance())
        Say(std::string(isRejoin ? "rejoined" : "joined") + " room " + manager->roomCode() + " as actor " +
            std::to_string(manager->localPlayerID()) + (isMaster ? ", host" : ", guest"));
    if (codeShown || Game::playMode != Game::PlayModes::OnlinePrivate ||
        GameConsts::PVT_TABLE_MODE != GameConsts::PvtTableMode::Create)
      return;
    codeShown = true;
    std::printf("code %s\n", GameConsts::PVT_ROOM_CODE.c_str());
    std::fflush(stdout);
  }));
  keep.push_back(RoomNetworkManager::onConnectionLostEvent.Subscribe([&](const std::string& text) {
    connectionLost = true;
    std::printf("connection lost: %s\n", text.c_str());
    std::fflush(stdout);
  }));

  // Through the title as a player would.
  const double step = 1.0;
  if (online.privateRoom) {
    title->onPlayWithFriends();
    loop.RunFor(step);
    if (online.create) {
      title->onCreatePrivateRoom();
    } else {
      title->onJoinPrivateRoom();
      loop.RunFor(step);
      if (title->mRoomCodeInputField) title->mRoomCodeInputField->SetText(online.joinCode);
    }
  } else {
    title->onPlayOnlineGame();
  }
  loop.RunFor(step);
  title->selectPlayerCount(online.players);
  loop.RunUntil([] { return !Game::tweeningUI; }, 10);
  title->onLoadGameScene();
  if (!loop.RunUntil([&engine] { return findGameScene(engine.Scenes()) != nullptr; }, 10)) {
    std::fprintf(stderr, "ruvo (headless): the title did not start the online table (%s)\n",
                 DialogBox::showingDialog() ? "it shows a dialog" : "no dialog");
    return Finish(online.games, 0);
  }
  GameScene* table = findGameScene(engine.Scenes());
  table->GetGameObject().AddComponent<LocalSeatBot>(online.seed * 31 + 7, 0.2);

  int completed = 0, refusedAtStart = 0;
  int coinsToSay = 0;  // a game whose coins line is due
  bool forged = !online.forgeMove;
  int localTurns = 0;
  keep.push_back(GameScene::onGameOver.Subscribe([&](int) {
    GameScene* t = findGameScene(engine.Scenes());
    auto* manager = RoomNetworkManager::instance();
    if (!t || !manager) return;
    ++completed;
    const int desyncs = manager->consistency().desyncs + (t->refusedMoves - refusedAtStart);
    std::printf("game %d seats=%d hash=%s desyncs=%d\n", completed, static_cast<int>(t->mPlayers.size()),
                GameScene::hashHex(t->tableHash()).c_str(), desyncs);
    std::fflush(stdout);
    // What the hash was taken over, to compare clients by eye when hashes differ.
    const RuvoPlayer* current = t->seat(t->mCurPlayerIndex);
    std::fprintf(stderr, "game %d table: %s\n", completed,
                 t->tableHashText(current ? current->mID : -1).c_str());
    manager->clearGameDesyncs();
    refusedAtStart = t->refusedMoves;
    coinsToSay = completed;  // once the result has paid (the same call, after this event)
  }));
  if (online.trace)
    keep.push_back(RoomNetworkManager::onTableChatEvent.Subscribe(
        [](int actor, const std::string& text, bool viaService) {
          Say(std::string("chat via ") + (viaService ? "service" : "room") + " from actor " +
              std::to_string(actor) + ": " + text);
        }));
  bool chatSaid = online.chatSay.empty();
  keep.push_back(GameScene::onTurnStarted.Subscribe([&](int seat) {
    if (online.trace && seat == GameScene::YOU) Say("my turn");
    auto* manager = RoomNetworkManager::instance();
    if (!chatSaid && seat == GameScene::YOU && manager && manager->roomChatReady()) {
      chatSaid = true;
      tableview::SendChat(findGameScene(engine.Scenes()), online.chatSay);
      Say("chat sent");
    }
    if (forged || seat != GameScene::YOU) return;
    // Not the first turn: every client has been playing for a while, so the forged moves meet open gates.
    if (++localTurns < 2) return;
    GameScene* t = findGameScene(engine.Scenes());
    if (!t || !manager || !t->seat(0)) return;
    forged = true;
    // A card this seat does not hold, and a draw for a seat this client does not play.
    const int me = t->seat(0)->mID;
    manager->onDiscardSlotTap(me, "slot1", CardNotHeld(*t->seat(0)), 0);
    if (RuvoPlayer* other = t->seat(1)) manager->onDeckTapByPlayer(other->mID);
    std::printf("forged two moves\n");
    std::fflush(stdout);
  }));

  bool background = false;
  Tracer tracer;
  auto lastResult = std::chrono::steady_clock::now();
  int lastCompleted = 0;
  while (completed < online.games) {
    if (backgroundSignal) {
      const bool goBackground = backgroundSignal == 1;
      backgroundSignal = 0;
      if (goBackground != background) {
        background = goBackground;
        engine.SetApplicationPaused(background);
        // The last messages of the pause leave before the frames stop.
        if (auto* manager = RoomNetworkManager::instance(); manager && manager->client())
          manager->client()->Flush();
        std::printf("%s\n", background ? "background" : "foreground");
        std::fflush(stdout);
      }
    }
    if (background) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    loop.Frame();
    if (coinsToSay) {
      std::printf("coins %d after game %d, stake %d\n", PlayerProfile::totalCoins(), coinsToSay,
                  PlayerPreference::playerBet());
      std::fflush(stdout);
      coinsToSay = 0;
    }
    if (online.trace) tracer.Poll(findGameScene(engine.Scenes()), RoomNetworkManager::instance());
    // A player closes what the game shows (connection lost, a finished table) with its first button.
    if (DialogBox::mInst && DialogBox::mInst->mBox && DialogBox::showingDialog()) {
      loop.RunFor(0.5);
      if (DialogBox::mInst && DialogBox::mInst->mBox && DialogBox::showingDialog())
        DialogBox::mInst->mBox->OnYesButton();
    }
    if (!findGameScene(engine.Scenes()) && FindTitle(engine)) {
      std::printf("back at the title%s\n", connectionLost ? " after the lost connection" : "");
      std::fflush(stdout);
      break;
    }
    if (completed != lastCompleted) {
      lastCompleted = completed;
      lastResult = std::chrono::steady_clock::now();
    }
    if (std::chrono::steady_clock::now() - lastResult >
        std::chrono::duration<double>(online.gameTimeoutSeconds)) {
      std::fprintf(stderr, "ruvo (headless): game %d did not reach a result in %.0f s\n", completed + 1,
                   online.gameTimeoutSeconds);
      break;
    }
  }
  // Stay at the result a moment (well inside its countdown), so a client that reaches the result a little
  // later still finds everybody at the table; then leave on purpose, a departure by choice.
  if (completed == online.games) loop.RunFor(4.0);
  if (auto* manager = RoomNetworkManager::instance()) manager->DisconnectFromRoomServiceEx();
  loop.RunFor(0.2);
  keep.clear();
  engine.Prefs().Save();
  return Finish(online.games, completed);
}

}  // namespace ruvo::app
