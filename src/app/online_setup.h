// Puts online play into a client: where the services are (the command line's --server, else the
// settings file's "server", else the embedded default), the room manager, and the title's network check.
#pragma once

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

// Creates the room manager in the persistent scene and installs the network check and the reachability
// probe. The services object must outlive the engine's frames.
std::unique_ptr<OnlineServices> InstallOnline(engine::Engine& engine, const std::string& server);

}  // namespace ruvo::app
