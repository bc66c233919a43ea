// Draws every canvas of the engine with an SDL renderer: images (pictures or flat shapes, tinted, sliced
// or radially filled), rich text through SDL_ttf, opacity groups, clipping masks, sibling draw order.
// World space is screen points with the origin bottom-left; the target may have more pixels per point.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/engine/engine.h"
#include "platform/sdl/fonts.h"

namespace ruvo::sdl {

struct RenderStats {
  size_t images = 0, texts = 0, runs = 0, clipped = 0;
};

class SdlRenderer : public engine::Renderer {
 public:
  SdlRenderer(SDL_Renderer* renderer, FontLibrary& fonts);
  ~SdlRenderer() override;

  void Render(engine::Engine& engine) override;
  // Draws without presenting (offscreen targets read the pixels afterwards).
  void Draw(engine::Engine& engine);
  void SetPresent(bool present) { present_ = present; }
  // The frame loop skips redrawing frames in which nothing can have changed on screen.
  void SetSkipDraw(bool skip) { skip_ = skip; }
  // For frames nobody asked for (a timeout woke the loop, nothing moves): draw only when what would be
  // drawn differs from the last frame drawn, by a fingerprint of every drawn element.
  void SetDrawOnlyIfChanged(bool onlyIfChanged) { onlyIfChanged_ = onlyIfChanged; }
  // The fingerprint of what the next frame would draw: each visible image and text with its place,
  // size, colour, opacity, picture and words, the clips and the output size.
  uint64_t Fingerprint(engine::Engine& engine);
  unsigned long long DrawnFrames() const { return drawn_; }
  engine::Color clearColor{0.05f, 0.09f, 0.12f, 1};
  const RenderStats& Stats() const { return stats_; }

 private:
  struct Vertex2 {
    engine::Vec2 p, uv;
  };
  void DrawObject(engine::GameObject& o, float alpha);
  void FingerprintObject(const engine::GameObject& o, float alpha, uint64_t& h) const;
  void DrawImage(const canvas::Image& img, float alpha);
  void DrawText(const canvas::Text& text, float alpha);
  // An axis-aligned textured rectangle (local rect r under m), modulated by color.
  void CopyRect(SDL_Texture* tex, const engine::Affine2D& m, const engine::Rect& r, SDL_Color color,
                bool opaque);
  void DrawSpriteQuad(const canvas::SpritePtr& sprite, const engine::Affine2D& m, const engine::Rect& local,
                      SDL_Color color);
  void DrawPolygonFan(const std::vector<engine::Vec2>& fan, const engine::Affine2D& m, SDL_Color color,
                      SDL_Texture* tex, const engine::Rect& uvRect);
  void DrawOutline(const std::vector<engine::Vec2>& outer, float width, const engine::Affine2D& m,
                   SDL_Color color);
  SDL_FPoint ToPixels(engine::Vec2 world) const;
  SDL_Texture* SpriteTexture(const canvas::SpritePtr& sprite);
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    unsigned long long lastUsed = 0;
  };
  TextTexture* TextTextureFor(const std::string& text, const canvas::FontSpec& font, int pixelSize);
  void Evict();

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  bool present_ = true;
  bool skip_ = false;
  bool onlyIfChanged_ = false;
  uint64_t drawnFingerprint_ = 0;
  unsigned long long drawn_ = 0;
  float ppp_ = 1, screenH_ = 0;
  std::vector<SDL_Rect> clipStack_;
  std::map<const canvas::Sprite*, std::pair<std::weak_ptr<const canvas::Sprite>, SDL_Texture*>>
      spriteTextures_;
  std::map<std::tuple<std::string, std::string, bool, bool, int>, TextTexture> textTextures_;
  std::unordered_set<SDL_Texture*> opaqueTextures_;  // sprites without a transparent pixel
  unsigned long long frame_ = 0;
  RenderStats stats_;
};

}  // namespace ruvo::sdl
