// Start-up of the client: where the assets are, which skin and language, the process-wide services
// (the message layer, the sound manager) and the scene registry.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio_device.h"
#include "platform/engine/engine.h"
#include "platform/engine/event.h"

namespace ruvo::app {

struct AppOptions {
  std::filesystem::path assetDir;  // empty: the build tree's assets/
  int skin = -1;                   // -1: the build's skin
  std::string language;            // empty: the stored choice
};

// Loads skins, styles, art and the localisation sheet and sets the game's skin state. Returns the skin
// index in force.
int LoadAssets(const AppOptions& options);
// Creates the persistent message layer and sound manager (with `audio`, or the null device).
void CreateServices(engine::Engine& engine, std::shared_ptr<audio::AudioDevice> audio);
// Registers every scene the client can load: the gallery, the boot scene, the desktop title, the main
// menu of the phone skins and the table.
void RegisterScenes(engine::Engine& engine);

// Prints "scene NAME" for every scene load and "screen NAME" for every screen change on stdout, flushed,
// and the places of the controls a click reaches (LayoutTrace), for scripts that drive the window from
// outside (tools/play_check.sh).
void TraceScenesAndScreens(engine::Engine& engine, std::vector<engine::Subscription>& keep);

inline constexpr const char* kGalleryScene = "Gallery";
inline constexpr const char* kBootScene = "BootScene";

}  // namespace ruvo::app
