/*
 * Renders the engine's canvases into an RGBA surface in memory, whose pixels can then be read back
 * or saved as PNG. Attach gives Screen the surface's size in points, from which Draw derives its
 * scale, so it comes before Draw.
 */
#include "platform/sdl/offscreen.h"

#include <SDL_image.h>

#include "platform/canvas/screen.h"
#include "platform/canvas/text_layout.h"

namespace ruvo::sdl {

OffscreenTarget::OffscreenTarget(int width, int height, float pixelsPerPoint) : ppp_(pixelsPerPoint) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  surface_ =
      SDL_CreateRGBSurfaceWithFormat(0, int(width * ppp_), int(height * ppp_), 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) return;
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  fonts_ = std::make_unique<FontLibrary>();
  if (renderer_) objectRenderer_ = std::make_unique<SdlRenderer>(renderer_, *fonts_);
  if (objectRenderer_) objectRenderer_->SetPresent(false);
}

OffscreenTarget::~OffscreenTarget() {
  // This holds a reference to the fonts and owns textures of renderer_, so it goes before both.
  objectRenderer_.reset();
  fonts_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::Attach(engine::Engine& engine) {
  canvas::Screen::SetSize(float(surface_->w) / ppp_, float(surface_->h) / ppp_, ppp_);
  (void)engine;  // drawn on request (Draw), not every frame
  if (fonts_->Ok()) canvas::SetTextMeasurer(fonts_.get());
}

void OffscreenTarget::Detach(engine::Engine&) {
  canvas::SetTextMeasurer(nullptr);
}

void OffscreenTarget::Draw(engine::Engine& engine) {
  objectRenderer_->Draw(engine);
  // SDL may batch draw commands; flushing makes the surface's pixels current for Pixel and
  // SavePng.
  SDL_RenderFlush(renderer_);
}

bool OffscreenTarget::SavePng(const std::string& path) const {
  return IMG_SavePNG(surface_, path.c_str()) == 0;
}

SDL_Color OffscreenTarget::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
  // Rows are pitch bytes apart, which can exceed 4 * w.
  const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace ruvo::sdl
