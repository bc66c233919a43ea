// `ruvo --headless --bot`: the whole front end without a window, on virtual time: the boot scene, the
// desktop title, Offline with a player count, the drawn table with the local seat played by the
// computer policy, to the result panel, and back to the title through the table's quit dialog.
#pragma once

#include <cstdint>

#include "app/app_setup.h"

namespace ruvo::app {

struct HeadlessPlayOptions {
  int players = 4;
  double maxSeconds = 900;  // virtual seconds a game may take
  uint64_t seed = 1;
};

// Returns the process exit code: 0 when the game ended and the table went back to the title.
int RunHeadlessPlay(const AppOptions& options, const HeadlessPlayOptions& play);

}  // namespace ruvo::app
