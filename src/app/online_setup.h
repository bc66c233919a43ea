// Puts online play into a client: where the services are (the command line's --server, else the
// settings file's "server", else the embedded default), the room manager, and the title's network check.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace ruvo::engine {
class Engine;
}

namespace ruvo {
class OnlineServices;
}

namespace ruvo::app {

// <config dir>/ruvo/settings.json, beside the preferences.
std::filesystem::path SettingsFile();
// `commandLine` when given, else the settings file's "server", else empty (the embedded default).
std::string ConfiguredServer(const std::string& commandLine);
// `commandLine` when given, else the settings file's "ca", else empty (the system's authorities): the PEM
// file of a private authority that signed the configured server's certificate.
std::string ConfiguredCa(const std::string& commandLine);

// Creates the room manager in the persistent scene and installs the network check and the reachability
// probe. The services object must outlive the engine's frames.
std::unique_ptr<OnlineServices> InstallOnline(engine::Engine& engine, const std::string& server,
                                              const std::string& caFile = "");

// Before the process ends, once the frames have stopped: waits up to `timeout` for the backend's answers
// to what was sent (the coins of a game just won, the last counters), handling each as the frames would,
// so a player who quits right after a result keeps it. Says on stderr what is left unanswered.
void FinishBackendWrites(engine::Engine& engine, OnlineServices* services,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace ruvo::app
