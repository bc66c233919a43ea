// `ruvo --headless --bot --online random|private`: a real client without a window that goes through the
// title to an online table, lets the computer play its seat, and plays K games. Per game it prints
// `game G seats=N hash=H desyncs=D` (H: the table's hash at the result, the same on every client of the
// table) and, once the result has paid, `coins C after game G, stake S` (the profile's balance); a creator
// of a private room first prints `code NNNN`, and the last line is `K games, F failed`.
//
// Background and back, for outside scripts: SIGUSR1 sends the client to the background (as a phone
// does when another app comes up: the table is told, frames stop, the connection stays), SIGUSR2 brings
// it back.
//
// `--chat-say TEXT` (tests) sends TEXT through the table's chat once; `--trace` prints each arriving line as
// `chat via service|room from actor A: TEXT`.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_setup.h"

namespace ruvo::app {

struct HeadlessOnlineOptions {
  bool privateRoom = false;
  int players = 2;
  bool create = false;
  std::string joinCode;
  int games = 1;
  std::string server;    // HOST:PORT; empty: the settings file, else the embedded default
  std::string caFile;    // a private authority of the server's certificate; empty: the settings file's
  double timeScale = 1;  // the client's own clock runs this much faster; the server's does not
  uint64_t seed = 1;
  std::string prefsFile;  // keeps the guest identity across runs (a restarted client is the same player)
  double gameTimeoutSeconds = 600;  // real seconds a game may take before it counts as failed
  bool forgeMove = false;           // tests: once, announce a card this client does not hold
  // Tests: at the first local turn with the room's chat channel joined, send this through the table's
  // chat (the word filter included); with `trace`, every chat line that reaches the table is printed.
  std::string chatSay;
  // Also print what scripts wait for: joins, the host role, the deal, the local turns, ended turns,
  // the rejoin notification, applied snapshots, seats taken over by the computer.
  bool trace = false;
};

int RunHeadlessOnline(const AppOptions& options, const HeadlessOnlineOptions& online);

}  // namespace ruvo::app
