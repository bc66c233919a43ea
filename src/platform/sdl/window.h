// The game's window: resizable and HiDPI-aware, with a renderer, and the input source that turns SDL
// events into the engine's pointer, key and text input. Escape (and the Android back key) is the back
// action; minimising pauses the application and restoring resumes it; closing asks the engine to quit.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/renderer.h"

namespace ruvo::sdl {

struct WindowOptions {
  std::string title = "Ruvo";
  int width = 1280, height = 720;  // points
  bool software = false;           // force the software renderer
  bool vsync = true;
};

class SdlWindow : public engine::InputSource {
 public:
  // Check Ok(): a machine without a display gets a message instead of a window.
  explicit SdlWindow(const WindowOptions& options);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Ok() const { return window_ && renderer_; }
  const std::string& Error() const { return error_; }
  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  FontLibrary& Fonts() { return *fonts_; }
  SdlRenderer& ObjectRenderer() { return *objectRenderer_; }

  // Installs this window as the engine's input source and renderer, and its fonts as the text measurer.
  void Attach(engine::Engine& engine);
  void Detach(engine::Engine& engine);

  void Poll(engine::Engine& engine) override;
  // Sleeps until an event arrives or the timeout passes; the event is handled by the next Poll. True when
  // an event arrived.
  bool WaitForEvent(int timeoutMs);
  // Re-reads the window and drawable sizes into the canvas screen state.
  void UpdateScreen();

 private:
  void Handle(engine::Engine& engine, const SDL_Event& e);
  void PushPointer(engine::Engine& engine, engine::PointerEvent::Type type, float x, float y, int id,
                   engine::Vec2 wheel = {});

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<SdlRenderer> objectRenderer_;
  std::vector<SDL_Event> waited_;
  std::string error_;
  bool minimized_ = false;
  bool textInput_ = false;
  float mouseX_ = 0, mouseY_ = 0;
};

}  // namespace ruvo::sdl
