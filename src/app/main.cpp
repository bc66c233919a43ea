// The Ruvo client. With a display it opens the window on the boot scene (then the title); `--gallery`
// shows the widget gallery instead; `--headless` runs without a window.
#include <SDL.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "app/app_setup.h"
#include "app/gallery.h"
#include "app/headless_demo.h"
#include "app/headless_online.h"
#include "app/headless_play.h"
#include "app/online_setup.h"
#include "backend/local_notification_handler.h"
#include "net/online_services.h"
#include "platform/canvas/event_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/run_loop.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/window.h"

#ifndef RUVO_BUILD_SKIN
// Used when the build does not define a skin of its own.
#define RUVO_BUILD_SKIN 0
#endif

// Parses the options, then takes one of two ways. The headless modes each return from their own
// runner and never touch the window code below them. The windowed way builds the engine, window,
// device, event system, services and scenes in that order, runs the loop until it ends, then
// finishes the backend's writes, saves the preferences and detaches the window. Exit code 2 marks
// options rejected by the checks after parsing, 1 a display that could not be used.
int main(int argc, char** argv) {
  CLI::App cli{"Ruvo: a colour-and-number card game for two to four seats."};
  bool headless = false, gallery = false, software = false;
  // Minus one means the option was not given; the range check below accepts 0 to 64, so a user
  // cannot pass it.
  int skin = -1;
  std::string language, size = "1280x720";
  double seconds = 0;
  cli.add_flag("--headless", headless, "Run without a window or audio device, on virtual time, and exit");
  cli.add_flag("--gallery", gallery, "Show the gallery of interface widgets, dialogs and toasts");
  cli.add_option("--skin", skin,
                 "Skin index to use instead of the build's (" + std::to_string(RUVO_BUILD_SKIN) + ")")
      ->check(CLI::Range(0, 64));
  cli.add_option("--language", language, "Interface language: en, fr, de, es, it or pt (remembered)");
  cli.add_option("--size", size, "Window size in points, WIDTHxHEIGHT");
  cli.add_option("--seconds", seconds, "Quit after this many seconds (0: run until closed)")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag("--software", software, "Draw with the software renderer");
  bool trace = false, bot = false;
  int players = 4;
  cli.add_flag(
      "--bot", bot,
      "With --headless: go from the boot through the title to an offline table, let the computer play "
      "the local seat to the result, and return to the title");
  cli.add_option("--players", players, "Seats of the --bot table")->check(CLI::Range(2, 4));
  unsigned long long seed = 0;
  cli.add_option("--seed", seed, "Seed of the game's random streams (0: a new one every run)");
  cli.add_flag("--trace", trace,
               "Print each scene load, screen change and the places of clickable controls on stdout "
               "(scripted checks); with --online the joins, the host role, deals, turns, rejoins, "
               "snapshots and computer-played seats");
  // Bound straight to the gallery's own global, so the value is in place before the gallery scene
  // is built.
  cli.add_flag("--still", ruvo::app::galleryStill,
               "Gallery without its endless animations (to check idling)");
  std::string onlineMode, joinCode, server, prefsFile, chatSay, caFile;
  bool create = false, forgeMove = false;
  int games = 1;
  double timeScale = 1;
  cli.add_option(
      "--server", server,
      "Online services at [https://]HOST:PORT (TLS unless the host is loopback or the address says "
      "http://; default: the settings file's \"server\", else the services "
      "of this machine, started when none runs)");
  cli.add_option("--ca", caFile,
                 "PEM file of the private certificate authority of the --server's TLS certificate (default: "
                 "the settings file's \"ca\", else the system's authorities)");
  cli.add_option("--online", onlineMode,
                 "With --headless --bot: play online, in a random room or a private one (with --create or "
                 "--join); SIGUSR1 sends the client to the background, SIGUSR2 brings it back")
      ->check(CLI::IsMember({"random", "private"}));
  cli.add_flag("--create", create, "With --online private: create the room and print its code");
  cli.add_option("--join", joinCode, "With --online private: join the room of this four-digit code");
  cli.add_option("--games", games, "With --online: games to play before leaving")
      ->check(CLI::Range(1, 100000));
  cli.add_option("--time-scale", timeScale,
                 "Run the client's own clock this much faster (scripted checks; with --online too)")
      ->check(CLI::Range(0.1, 1000.0));
  cli.add_option("--prefs", prefsFile,
                 "With --online: keep the preferences (the guest identity) in this file");
  // The empty group name keeps this option, and the chat one below, out of the help text.
  cli.add_flag("--forge-move", forgeMove,
               "With --online: once, announce moves this client may not make (tests)")
      ->group("");
  cli.add_option("--chat-say", chatSay,
                 "With --online: once, at a turn of this client, send this text through the table's chat "
                 "(tests)")
      ->group("");
  // This macro returns from main by itself, with CLI11's exit code, on a help request or a parse
  // error.
  CLI11_PARSE(cli, argc, argv);

  ruvo::app::AppOptions options;
  options.skin = skin >= 0 ? skin : RUVO_BUILD_SKIN;
  options.language = language;
  // The most specific mode is tested first: online play also satisfies the plain bot test below,
  // which in turn satisfies the last headless one.
  if (headless && bot && !onlineMode.empty()) {
    // The two sides are equal when both a code and --create were given or when neither was, so
    // exactly one of them passes.
    if (onlineMode == "private" && create == !joinCode.empty()) {
      std::fprintf(stderr, "ruvo: --online private wants either --create or --join CODE\n");
      return 2;
    }
    ruvo::app::HeadlessOnlineOptions online;
    online.privateRoom = onlineMode == "private";
    online.players = players;
    online.create = create;
    online.joinCode = joinCode;
    online.games = games;
    online.server = server;
    online.caFile = caFile;
    online.timeScale = timeScale;
    online.prefsFile = prefsFile;
    online.forgeMove = forgeMove;
    online.chatSay = chatSay;
    online.trace = trace;
    // Zero stands for no seed given, so the default in the options struct stays.
    if (seed) online.seed = seed;
    return ruvo::app::RunHeadlessOnline(options, online);
  }
  if (headless && bot) {
    ruvo::app::HeadlessPlayOptions play;
    play.players = players;
    if (seed) play.seed = seed;
    return ruvo::app::RunHeadlessPlay(options, play);
  }
  // Without --seconds the value is 0, which here becomes 6 s of virtual time; in the window it
  // means no limit.
  if (headless && gallery) return ruvo::app::RunHeadlessDemo(options, seconds > 0 ? seconds : 6);
  if (headless) return ruvo::app::RunHeadlessBoot(options, seconds > 0 ? seconds : 6, trace, server);

  int width = 1280, height = 720;
  // Both numbers must be read, so "1280" alone is refused, as is "300x720" for its width. Headless
  // runs have returned by now and do not look at the size.
  if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width < 320 || height < 240) {
    std::fprintf(stderr, "ruvo: --size wants WIDTHxHEIGHT, at least 320x240 (got %s)\n", size.c_str());
    return 2;
  }

  ruvo::engine::EngineOptions engineOptions;
  engineOptions.realClock = true;
  engineOptions.preferencesFile = ruvo::engine::Preferences::DefaultFile();
  // Every run deals, names guests and picks a first avatar afresh unless a seed is asked for.
  std::random_device entropy;
  // random_device yields 32 bits a call here, so two draws are joined into one 64-bit seed, the
  // first shifted into the high half.
  engineOptions.gameSeed = seed ? seed : (uint64_t(entropy()) << 32 | entropy());
  // A given seed also fixes the second stream, one higher, as in the headless runs: 5 gives 5 and
  // 6.
  engineOptions.looksSeed = seed ? seed + 1 : (uint64_t(entropy()) << 32 | entropy());
  // Declared before the window, the event system and the services, which refer to it: locals are
  // destroyed in reverse order, so the engine goes last.
  ruvo::engine::Engine engine(engineOptions);
  engine.SetTimeScale(float(timeScale));
  // The windowed game shows its local notifications on the desktop; headless runs show none.
  ZelkUiFramework::LocalNotificationHandler::sink = std::make_shared<ruvo::notify::LibnotifySink>("Ruvo");
  ruvo::sdl::WindowOptions windowOptions;
  windowOptions.width = width;
  windowOptions.height = height;
  windowOptions.software = software;
  // Without a display in the environment only a console display (KMS) can serve; SDL's other fallbacks
  // would open a window nobody sees.
  const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
  // Must be set before the window is created, since SDL picks its video driver when video starts.
  // A driver named in the environment is left to rule.
  if (noDisplay && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
  ruvo::sdl::SdlWindow window(windowOptions);
  // Null when SDL's video did not start, hence the test before it is compared as a string.
  const char* driver = SDL_GetCurrentVideoDriver();
  // A driver asked for through SDL_VIDEODRIVER is accepted even if it shows nothing, so offscreen
  // runs remain possible on purpose.
  const bool invisible = driver && !std::getenv("SDL_VIDEODRIVER") &&
                         (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
  if (window.Ok() && noDisplay && invisible) {
    std::fprintf(stderr,
                 "ruvo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set, SDL found only its %s "
                 "driver); without a window run `ruvo --headless` or `ruvo-sim`\n",
                 driver);
    return 1;
  }
  if (!window.Ok()) {
    std::string why = window.Error();
    // When the hint is absent, find returns npos and substr keeps the whole message.
    why = why.substr(0, why.find(" (no display?"));  // the hint is this line's own ending
    std::fprintf(
        stderr, "ruvo: %s (%s); without a window run `ruvo --headless` or `ruvo-sim`\n",
        noDisplay ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set" : "cannot open a window",
        why.c_str());
    return 1;
  }
  window.Attach(engine);
  ruvo::engine::Device::Install(std::make_unique<ruvo::sdl::SdlDevice>());
  ruvo::canvas::EventSystem events(engine);
  ruvo::app::LoadAssets(options);
  // The headless runs pass null here; only the windowed client creates a mixer.
  ruvo::app::CreateServices(engine, std::make_shared<ruvo::sdl::MixerAudio>());
  ruvo::app::RegisterScenes(engine);
  auto onlineServices =
      ruvo::app::InstallOnline(engine, ruvo::app::ConfiguredServer(server), ruvo::app::ConfiguredCa(caFile));
  // Lives in main so that the subscriptions last as long as the loop. They are made before the
  // first scene is loaded, so that load can be traced too.
  std::vector<ruvo::engine::Subscription> traces;
  if (trace) ruvo::app::TraceScenesAndScreens(engine, traces);
  engine.Scenes().LoadScene(gallery ? ruvo::app::kGalleryScene : ruvo::app::kBootScene);
  if (seconds > 0) {
    // The timer sits in the persistent scene because the boot goes on to load other scenes, and an
    // object in one of those could go with it. The empty component exists only to carry the
    // delayed call.
    auto* timer = engine.Scenes().PersistentScene().CreateObject("QuitTimer");
    struct QuitAfter : ruvo::engine::Component {};
    timer->AddComponent<QuitAfter>()->InvokeDelayed([&engine] { engine.Quit(); }, seconds);
  }
  const auto stats = ruvo::sdl::RunWindowLoop(engine, window);
  // Needs the engine and the online services, so it runs while both are still alive, after the
  // last frame.
  ruvo::app::FinishBackendWrites(engine, onlineServices.get());
  engine.Prefs().Save();
  window.Detach(engine);
  ruvo::engine::log::Info("ruvo: {} frames ({} drawn), {} idle waits", stats.frames, stats.drawn,
                          stats.idleWaits);
  // The log line above is for people; this one puts the same counts on stdout, where the scripts
  // read the trace.
  if (trace)
    std::printf("frames %llu drawn %llu idle-waits %llu\n", stats.frames, stats.drawn, stats.idleWaits);
  return 0;
}
