// Drawing without a window: a software renderer on an RGBA surface, for screenshot tests and tools.
// Works under SDL's dummy video driver.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/renderer.h"

namespace ruvo::sdl {

class OffscreenTarget {
 public:
  OffscreenTarget(int width, int height, float pixelsPerPoint = 1);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  bool Ok() const { return surface_ && renderer_; }
  // Sets the screen size and installs the real fonts as the text measurer; frames are drawn only by Draw.
  void Attach(engine::Engine& engine);
  void Detach(engine::Engine& engine);
  void Draw(engine::Engine& engine);
  bool SavePng(const std::string& path) const;
  SDL_Surface* Surface() const { return surface_; }
  FontLibrary& Fonts() { return *fonts_; }
  SdlRenderer& ObjectRenderer() { return *objectRenderer_; }
  // RGBA of one pixel (pixel coordinates, origin top-left).
  SDL_Color Pixel(int x, int y) const;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<SdlRenderer> objectRenderer_;
  float ppp_;
};

}  // namespace ruvo::sdl
