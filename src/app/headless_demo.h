// `ruvo --headless`: the client without a window or an audio device, on virtual time, from the boot
// scene on a fresh profile (with --trace its scene loads and screens are printed); `--headless --gallery`
// runs the gallery through a dialog, the loading screen and a toast and reports what happened.
#pragma once

#include <string>

#include "app/app_setup.h"

namespace ruvo::app {

// Runs `seconds` of virtual time; returns the process exit code (0 when every step behaved).
int RunHeadlessDemo(const AppOptions& options, double seconds);
// Boots the client for `seconds` of virtual time with the online services of `server` (as the window
// does); returns 0.
int RunHeadlessBoot(const AppOptions& options, double seconds, bool trace, const std::string& server);

}  // namespace ruvo::app
