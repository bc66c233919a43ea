/*
 * Brings the client up in steps that share state through statics. LoadAssets settles the asset
 * directory, the skin with its styles and art, and the language. CreateServices must follow it,
 * because it takes the sound root from Game::assetDir and the music clip from the current skin.
 * RegisterScenes only ties names to builder functions, so nothing is built there.
 * TraceScenesAndScreens is separate from these and turns events into lines on stdout.
 */
#include "app/app_setup.h"

#include <cstdio>

#include "app/gallery.h"
#include "app/layout_trace.h"
#include "app/sound_device.h"
#include "backend/backend_manager.h"
#include "backend/player_preference.h"
#include "backend/player_profile.h"
#include "cards/game.h"
#include "common/sound_manager.h"
#include "frontend/dialog_keyboard.h"
#include "frontend/intro_screen_ui_controller.h"
#include "frontend/mac_title_scene.h"
#include "frontend/ui_boot_scene.h"
#include "net/room_network_manager.h"
#include "platform/canvas/screen.h"
#include "platform/canvas/text_layout.h"
#include "platform/engine/log.h"
#include "table/view/table_view.h"
#include "ui/dialog_box.h"
#include "ui/game_skins.h"
#include "ui/sprite_library.h"
#include "ui/style_library.h"
#include "ui/ui_enums.h"
#include "ui/ui_localization.h"

namespace ruvo::app {

int LoadAssets(const AppOptions& options) {
  const std::filesystem::path dir =
      options.assetDir.empty() ? std::filesystem::path(RUVO_ASSET_DIR) : options.assetDir;
  Game::assetDir = dir.string();
  // Before the language is applied: the first launch clears the store.
  PlayerPreference::firstLaunchSetup();
  auto& skins = ZelkUiFramework::GameSkinData::Install(dir / "skins", options.skin);
  const auto& data = skins.currentGameData();
  std::vector<std::string> problems;
  // Style problems are collected and logged as warnings; they do not stop the start-up.
  ZelkUiFramework::StyleLibrary::Current().Load(dir / "skins" / data.styles, &problems);
  for (const auto& p : problems)
    engine::log::Warn("Styles: {}", p);
  ZelkUiFramework::SpriteLibrary::Current().LoadDirectory(dir / "art");
  ZelkUiFramework::UILocalization::Init();
  // Runs after Init so that the option overrides the language in force. An empty option or an
  // unknown code changes nothing, and the unknown one also logs a warning.
  if (!options.language.empty()) {
    if (auto code = ZelkUiFramework::LanguageCodeFromString(options.language))
      ZelkUiFramework::UILocalization::SetLanguage(*code);
    else
      engine::log::Warn("Unknown language '{}'; use one of en fr de es it pt", options.language);
  }
  return Game::skinIndex;
}

void CreateServices(engine::Engine& engine, std::shared_ptr<audio::AudioDevice> audio) {
  // The interface camera is the screen: portrait when it is taller than wide.
  Game::cameraAspect = [] { return canvas::Screen::Aspect(); };
  // Without a device the sound root, the generated effects and setDevice are all skipped, yet the
  // SoundManager below is still created.
  if (audio) {
    audio->SetAudioRoot(std::filesystem::path(Game::assetDir) / "sound");
    RegisterGeneratedEffects(*audio);
    SoundManager::setDevice(audio);
  }
  auto& persistent = engine.Scenes().PersistentScene();
  // Set outside the check below, so a repeated call refreshes the switches even when the
  // SoundManager already exists.
  SoundManager::setSwitches(PlayerPreference::soundSwitches());
  if (!SoundManager::instance()) {
    auto* sound = persistent.CreateObject("SoundManager")->AddComponent<SoundManager>();
    sound->backgroundMusicClip =
        ZelkUiFramework::GameSkinData::gameSkin().currentGameData().backgroundMusicClip;
  }
  // A second call keeps the existing message layer, so there is one DialogBox and one
  // DialogKeyboard on it.
  if (!DialogBox::mInst) {
    auto* box = persistent.CreateObject("DialogBox");
    box->GetTransform().MakeRect();
    box->AddComponent<DialogBox>()->messageBox();
    box->AddComponent<DialogKeyboard>();
  }
}

void RegisterScenes(engine::Engine& engine) {
  auto& scenes = engine.Scenes();
  scenes.Register(kGalleryScene, BuildGalleryScene);
  scenes.Register(kBootSceneName, buildBootScene);
  scenes.Register(Game::MACTITLESCENE, buildMacTitleScene);
  scenes.Register(Game::INTROSCENENAME, buildIntroScene);
  registerTableScenes(scenes);
}

// The subscriptions go into the caller's vector. The LayoutTrace component does not: it belongs to
// the persistent scene.
void TraceScenesAndScreens(engine::Engine& engine, std::vector<engine::Subscription>& keep) {
  keep.push_back(engine.Scenes().sceneLoaded.Subscribe([](engine::Scene& scene) {
    // The flush matters when stdout is a pipe: it is then block-buffered, and a script would not
    // see the line until the buffer filled.
    std::printf("scene %s\n", scene.Name().c_str());
    std::fflush(stdout);
  }));
  // Dialogs and the table's notices as one line each, rich-text tags and line breaks dropped.
  auto line = [](const std::string& text) {
    // Keeps one event on one line for scripts that read by line: "Hello\nworld" is printed as
    // "Hello world".
    std::string out = canvas::PlainText(text);
    for (char& c : out)
      if (c == '\n') c = ' ';
    return out;
  };
  // `line` is captured by value because the handler runs long after this function's locals are
  // gone.
  keep.push_back(DialogBox::onShown.Subscribe([line](const std::string& title, const std::string& body) {
    std::printf("dialog %s | %s\n", line(title).c_str(), line(body).c_str());
    std::fflush(stdout);
  }));
  keep.push_back(Game::onGameNotificationEvent.Subscribe([line](const std::string& text) {
    std::printf("notice %s\n", line(text).c_str());
    std::fflush(stdout);
  }));
  keep.push_back(Game::onUIStateChangedEvent.Subscribe([](int screen) {
    // The named string gives %s null-terminated text that stays alive through the printf.
    const std::string name(EnumName(static_cast<UIScreens>(screen)));
    std::printf("screen %s\n", name.c_str());
    std::fflush(stdout);
  }));
  // Table chat lines as they reach the table, and which way they came (the chat service or the room).
  keep.push_back(RoomNetworkManager::onTableChatEvent.Subscribe(
      [line](int actor, const std::string& text, bool viaService) {
        std::printf("chat via %s from actor %d: %s\n", viaService ? "service" : "room", actor,
                    line(text).c_str());
        std::fflush(stdout);
      }));
  // Who the backend knows the player as, once a login succeeded (scripts pass it on as a friend's ID),
  // and the coins after the login's payload.
  keep.push_back(BackendManager::onBackendSetupCompleteEvent.Subscribe([](bool ok) {
    // A failed setup prints no line at all, so a script can only notice it by the line's absence.
    if (!ok) return;
    std::printf("player %s coins %d\n", PlayerProfile::backendID().c_str(), PlayerProfile::totalCoins());
    std::fflush(stdout);
  }));
  engine.Scenes().PersistentScene().CreateObject("LayoutTrace")->AddComponent<LayoutTrace>();
}

}  // namespace ruvo::app
