/*
 * Turns the engine's canvas trees into SDL draw calls. Render decides whether a frame is needed,
 * if asked to by comparing a fingerprint of the trees with that of the last frame it drew, and
 * then calls Draw, which sets the pixel scale and the clip stack and walks the active canvas roots
 * depth first. Opacity and clipping pass down to children, and images and texts end up as plain
 * texture copies or triangle geometry. Sprite and text textures are cached across frames and
 * trimmed by Evict. FingerprintObject and DrawObject must stay in step: whatever affects the
 * picture has to be hashed too.
 */
#include "platform/sdl/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas/canvas.h"
#include "platform/canvas/screen.h"
#include "platform/engine/log.h"
#include "platform/sdl/geometry.h"

namespace ruvo::sdl {
namespace {

// The inherited opacity scales only the alpha channel: colour alpha 0.5 under opacity 0.5 gives
// 0.25 * 255 = 63.75, stored as 64.
SDL_Color ToSdl(engine::Color c, float alpha) {
  auto ch = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)};
}

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
  return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

// Neither rotated nor mirrored: such a quad is a plain rectangle copy, which every renderer (and the
// software one above all) draws far faster than the same two triangles.
bool AxisAligned(const engine::Affine2D& m) {
  // A half turn also has b and c at zero, so the signs of a and d are needed to rule it out.
  return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}

bool FullyOpaque(const canvas::Sprite& sprite) {
  for (size_t i = 3; i < sprite.rgba.size(); i += 4)
    if (sprite.rgba[i] != 255) return false;
  return true;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts) {
  // Geometry without a texture blends by the renderer's draw mode, so translucent flat shapes
  // depend on this.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// The textures belong to the SDL renderer, which is not destroyed here and has to outlive this
// object.
SdlRenderer::~SdlRenderer() {
  for (auto& [k, v] : spriteTextures_)
    SDL_DestroyTexture(v.second);
  for (auto& [k, v] : textTextures_)
    SDL_DestroyTexture(v.texture);
}

void SdlRenderer::Render(engine::Engine& engine) {
  if (skip_) return;
  // Computed even when the frame is drawn unconditionally, so that a later conditional frame
  // compares with what is really on screen.
  const uint64_t fingerprint = Fingerprint(engine);
  if (onlyIfChanged_ && fingerprint == drawnFingerprint_) return;
  drawnFingerprint_ = fingerprint;
  ++drawn_;
  Draw(engine);
  if (present_) SDL_RenderPresent(renderer_);
}

namespace {

// FNV-1a over the bytes of each value.
template <class T>
void Mix(uint64_t& h, const T& value) {
  // Hashes the raw bytes, so T should have no padding; the helpers below feed structs in field by
  // field.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  for (size_t i = 0; i < sizeof(T); ++i)
    h = (h ^ bytes[i]) * 1099511628211ull;
}
void MixText(uint64_t& h, const std::string& s) {
  for (unsigned char c : s)
    h = (h ^ c) * 1099511628211ull;
  // The length marks where one string ends: "ab" then "c" would otherwise hash the same bytes as
  // "a" then "bc".
  Mix(h, s.size());
}
void MixMatrix(uint64_t& h, const engine::Affine2D& m) {
  for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
    Mix(h, v);
}
void MixRect(uint64_t& h, const engine::Rect& r) {
  for (float v : {r.x, r.y, r.width, r.height})
    Mix(h, v);
}
void MixColor(uint64_t& h, const engine::Color& c, float alpha) {
  for (float v : {c.r, c.g, c.b, c.a, alpha})
    Mix(h, v);
}

}  // namespace

uint64_t SdlRenderer::Fingerprint(engine::Engine& engine) {
  uint64_t h = 14695981039346656037ull;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  Mix(h, outW);
  Mix(h, outH);
  const auto& screen = canvas::Screen::Get();
  Mix(h, screen.width);
  Mix(h, screen.height);
  MixColor(h, clearColor, 1);
  // Same refresh and same walk over the roots as in Draw, so the hash sees the state that Draw
  // would use.
  canvas::Canvas::RefreshAll(engine);
  for (canvas::Canvas* c : canvas::Canvas::All(engine)) {
    const engine::GameObject& root = c->GetGameObject();
    if (root.ActiveInHierarchy()) FingerprintObject(root, 1, h);
  }
  return h;
}

// Walks the tree as DrawObject does and mixes in everything that decides the pixels.
void SdlRenderer::FingerprintObject(const engine::GameObject& o, float alpha, uint64_t& h) const {
  if (!o.Alive() || !o.ActiveSelf()) return;
  for (const auto& c : o.Components())
    if (auto* g = dynamic_cast<const canvas::CanvasGroup*>(c.get()); g && g->Alive() && g->Enabled())
      alpha *= g->alpha;
  // Has to be the same cutoff as in DrawObject, or hidden changes would count as visible ones, or
  // the reverse.
  if (alpha <= 0.002f) return;
  Mix(h, &o);
  // Content outside the mask is still hashed, so a change that clipping hides costs a redraw but
  // is not missed.
  if (o.GetComponent<canvas::RectMask>()) MixRect(h, o.GetTransform().WorldRect());
  for (const auto& c : o.Components()) {
    if (!c->Alive() || !c->Enabled()) continue;
    if (auto* img = dynamic_cast<const canvas::Image*>(c.get())) {
      Mix(h, img);
      MixMatrix(h, o.GetTransform().LocalToWorld());
      MixRect(h, img->DrawRect());
      MixColor(h, img->color, alpha);
      // The address stands for the picture. Pixels are uploaded once per sprite, so a new picture
      // needs a new sprite object.
      Mix(h, img->sprite.get());
      Mix(h, img->type);
      Mix(h, img->fillAmount);
      Mix(h, img->fillClockwise);
      Mix(h, img->fillOrigin);
      Mix(h, img->cornerRadius);
      Mix(h, img->outline);
      Mix(h, img->Visible());
    } else if (auto* txt = dynamic_cast<const canvas::Text*>(c.get())) {
      Mix(h, txt);
      MixMatrix(h, o.GetTransform().LocalToWorld());
      MixRect(h, txt->ContentRect());
      MixColor(h, txt->color, alpha);
      MixText(h, txt->GetText());
      MixText(h, txt->font.family);
      Mix(h, txt->font.size);
      Mix(h, txt->font.bold);
      Mix(h, txt->font.italic);
      Mix(h, txt->align);
      Mix(h, txt->valign);
      Mix(h, txt->wrap);
      Mix(h, txt->richText);
      Mix(h, txt->lineSpacing);
      Mix(h, txt->autoSize);
      Mix(h, txt->fontSizeMin);
      for (const auto& sprite : txt->sprites)
        Mix(h, sprite.get());
    }
  }
  for (const auto& child : o.Children())
    FingerprintObject(*child, alpha, h);
  // Closing a node with its child count separates trees that visit the same nodes in the same
  // order but nest them differently.
  Mix(h, o.ChildCount());
}

// Scales points to pixels and flips y, as SDL counts down from the top. With a screen 600 points
// high and 2 pixels per point, (10, 590) becomes (20, 20).
SDL_FPoint SdlRenderer::ToPixels(engine::Vec2 w) const {
  return {w.x * ppp_, (screenH_ - w.y) * ppp_};
}

void SdlRenderer::Draw(engine::Engine& engine) {
  // Counts calls of Draw, not time; the text cache measures its ages in this unit.
  ++frame_;
  stats_ = {};
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const auto& screen = canvas::Screen::Get();
  // An output 1600 pixels wide for a screen of 800 points gives 2. The width alone sets the scale
  // for both axes.
  ppp_ = screen.width > 0 ? float(outW) / screen.width : 1;
  screenH_ = screen.height;
  SDL_RenderSetClipRect(renderer_, nullptr);
  const SDL_Color clear = ToSdl(clearColor, 1);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
  SDL_RenderClear(renderer_);
  // The bottom entry is the whole output, so back() stays valid however the masks push and pop.
  clipStack_.assign(1, SDL_Rect{0, 0, outW, outH});
  canvas::Canvas::RefreshAll(engine);
  for (canvas::Canvas* c : canvas::Canvas::All(engine)) {
    engine::GameObject& root = c->GetGameObject();
    if (root.ActiveInHierarchy()) DrawObject(root, 1);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  // Runs after the walk, when the texts used in this frame already carry its number.
  Evict();
}

// Draws an object's own components before its children, so children cover their parent and later
// siblings cover earlier ones. Alpha is passed by value, so a group dims its own subtree and not
// its siblings.
void SdlRenderer::DrawObject(engine::GameObject& o, float alpha) {
  if (!o.Alive() || !o.ActiveSelf()) return;
  for (const auto& c : o.Components())
    if (auto* g = dynamic_cast<const canvas::CanvasGroup*>(c.get()); g && g->Alive() && g->Enabled())
      alpha *= g->alpha;
  // 0.002 * 255 is 0.51, about where an 8-bit alpha rounds to nothing. Opacities multiply, so two
  // nested groups at 0.04 give 0.0016 and the subtree is skipped.
  if (alpha <= 0.002f) return;
  bool clipped = false;
  if (o.GetComponent<canvas::RectMask>()) {
    const engine::Rect w = o.GetTransform().WorldRect();
    const SDL_FPoint a = ToPixels({w.x, w.y + w.height}), b = ToPixels({w.x + w.width, w.y});
    SDL_Rect r{int(std::floor(a.x)), int(std::floor(a.y)), int(std::ceil(b.x - a.x)),
               int(std::ceil(b.y - a.y))};
    SDL_Rect out{};
    // A nested mask can only narrow the one around it; no overlap leaves an empty rectangle,
    // handled below.
    if (!Intersect(clipStack_.back(), r, out)) out = {0, 0, 0, 0};
    clipStack_.push_back(out);
    // SDL copies the rectangle, so later growth of the vector does no harm.
    SDL_RenderSetClipRect(renderer_, &clipStack_.back());
    clipped = true;
    ++stats_.clipped;
    // Nothing of this subtree can show. The early return has to undo its own push, since it
    // bypasses the pop at the end.
    if (out.w <= 0 || out.h <= 0) {
      clipStack_.pop_back();
      SDL_RenderSetClipRect(renderer_, &clipStack_.back());
      return;
    }
  }
  for (const auto& c : o.Components()) {
    if (!c->Alive() || !c->Enabled()) continue;
    if (auto* img = dynamic_cast<const canvas::Image*>(c.get()))
      DrawImage(*img, alpha);
    else if (auto* txt = dynamic_cast<const canvas::Text*>(c.get()))
      DrawText(*txt, alpha);
  }
  for (const auto& child : o.Children())
    DrawObject(*child, alpha);
  if (clipped) {
    clipStack_.pop_back();
    SDL_RenderSetClipRect(renderer_, &clipStack_.back());
  }
}

SDL_Texture* SdlRenderer::SpriteTexture(const canvas::SpritePtr& ptr) {
  const canvas::Sprite& sprite = *ptr;
  if (auto it = spriteTextures_.find(&sprite); it != spriteTextures_.end()) {
    // A live weak pointer proves that the entry was made for this very sprite. An expired one
    // means that the old sprite is gone and a new one sits at its address, so the texture is
    // stale.
    if (!it->second.first.expired()) return it->second.second;
    // SDL may hand out the same texture address again, and a leftover entry would make a
    // translucent sprite count as opaque.
    opaqueTextures_.erase(it->second.second);
    SDL_DestroyTexture(it->second.second);
    spriteTextures_.erase(it);
  }
  // Keeps SDL_UpdateTexture from reading past the end of a short buffer. The cast widens the
  // product before it can overflow an int.
  if (sprite.width <= 0 || sprite.height <= 0 ||
      sprite.rgba.size() < size_t(sprite.width) * sprite.height * 4)
    return nullptr;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     sprite.width, sprite.height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, sprite.rgba.data(), sprite.width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  // The cache keys on the address; the weak pointer tells a reused address from the same sprite.
  spriteTextures_[&sprite] = {ptr, t};
  if (FullyOpaque(sprite)) opaqueTextures_.insert(t);
  return t;
}

void SdlRenderer::DrawPolygonFan(const std::vector<engine::Vec2>& fan, const engine::Affine2D& m,
                                 SDL_Color color, SDL_Texture* tex, const engine::Rect& uvRect) {
  if (fan.size() < 3) return;
  std::vector<SDL_Vertex> v;
  v.reserve(fan.size());
  for (const auto& p : fan) {
    SDL_Vertex x;
    x.position = ToPixels(m.Apply(p));
    x.color = color;
    // Texture coordinates follow from the position inside uvRect. Local y points up while texture
    // rows run down, so a point on the top edge gets 1 - 1 = 0.
    x.tex_coord = {uvRect.width > 0 ? (p.x - uvRect.x) / uvRect.width : 0,
                   uvRect.height > 0 ? 1 - (p.y - uvRect.y) / uvRect.height : 0};
    v.push_back(x);
  }
  std::vector<int> idx;
  // The triangles share point 0, so the fan must be visible from there as a whole. Six points give
  // four triangles, from (0, 1, 2) to (0, 4, 5).
  for (size_t i = 1; i + 1 < fan.size(); ++i)
    idx.insert(idx.end(), {0, int(i), int(i + 1)});
  SDL_RenderGeometry(renderer_, tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

// Builds a band between the outline and a copy of it pulled towards the average of its points.
void SdlRenderer::DrawOutline(const std::vector<engine::Vec2>& outer, float width, const engine::Affine2D& m,
                              SDL_Color color) {
  if (outer.size() < 3) return;
  engine::Vec2 c{};
  for (const auto& p : outer)
    c = c + p;
  c = c * (1.f / float(outer.size()));
  std::vector<SDL_Vertex> v;
  for (const auto& p : outer) {
    const engine::Vec2 d = p - c;
    const float len = std::max(1e-3f, std::hypot(d.x, d.y));
    // The width is measured along the line to the centre: for d = (30, 40), of length 50, a width
    // of 5 moves the point by (3, 4). The min stops the inner ring at the centre, and the floor on
    // len avoids dividing by zero.
    const engine::Vec2 in = p - d * (std::min(width, len) / len);
    for (engine::Vec2 q : {p, in}) {
      SDL_Vertex x{};
      x.position = ToPixels(m.Apply(q));
      x.color = color;
      v.push_back(x);
    }
  }
  std::vector<int> idx;
  const int n = int(outer.size());
  for (int i = 0; i < n; ++i) {
    // Outer points have even indices and inner ones odd. The modulo closes the ring: with four
    // points the last step joins 6 and 7 to 0 and 1.
    const int a = 2 * i, b = 2 * ((i + 1) % n);
    idx.insert(idx.end(), {a, a + 1, b, b, a + 1, b + 1});
  }
  SDL_RenderGeometry(renderer_, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void SdlRenderer::DrawSpriteQuad(const canvas::SpritePtr& ptr, const engine::Affine2D& m,
                                 const engine::Rect& r, SDL_Color color) {
  SDL_Texture* tex = SpriteTexture(ptr);
  if (!tex) return;
  const canvas::Sprite& sprite = *ptr;
  // The order is left, bottom, right, top, as the sums below use it.
  const float* b = sprite.border;
  const bool sliced = b[0] + b[1] + b[2] + b[3] > 0;
  // Nine-slice: the borders keep their size (in local units, one per sprite pixel), the middle stretches.
  const float xs[4] = {r.x, r.x + (sliced ? b[0] : 0), r.x + r.width - (sliced ? b[2] : 0), r.x + r.width};
  const float ys[4] = {r.y, r.y + (sliced ? b[1] : 0), r.y + r.height - (sliced ? b[3] : 0), r.y + r.height};
  // For a sprite 30 pixels wide with side borders of 10, drawn 100 units wide at x = 0, xs is 0,
  // 10, 90, 100 and us is 0, 1/3, 2/3, 1.
  const float us[4] = {0, sliced ? b[0] / sprite.width : 0, sliced ? 1 - b[2] / sprite.width : 1, 1};
  const float vs[4] = {1, sliced ? 1 - b[1] / sprite.height : 1, sliced ? b[3] / sprite.height : 0, 0};
  if (!sliced && AxisAligned(m)) {
    // Blending can be left out only if neither the tint nor the picture lets anything through.
    const bool opaque = color.a == 255 && opaqueTextures_.count(tex) != 0;
    CopyRect(tex, m, r, color, opaque);
    return;
  }
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  // A 4 by 4 grid of points makes nine cells. Without borders the outer cells collapse to zero
  // size and the middle one carries the whole picture, so rotated plain sprites use this path too.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      SDL_Vertex x;
      x.position = ToPixels(m.Apply({xs[i], ys[j]}));
      x.color = color;
      x.tex_coord = {us[i], vs[j]};
      v.push_back(x);
    }
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // The index of the cell's first corner; the middle cell has a = 5 and uses points 5, 6, 10
      // and 9.
      const int a = j * 4 + i;
      idx.insert(idx.end(), {a, a + 1, a + 5, a, a + 5, a + 4});
    }
  SDL_RenderGeometry(renderer_, tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void SdlRenderer::DrawImage(const canvas::Image& img, float alpha) {
  if (!img.Visible()) return;
  const SDL_Color color = ToSdl(img.color, alpha);
  if (color.a == 0) return;
  ++stats_.images;
  const engine::Affine2D m = img.GetTransform().LocalToWorld();
  const engine::Rect r = img.DrawRect();
  if (r.width <= 0 || r.height <= 0) return;
  // Stays null also when the sprite cannot be turned into a texture; the image is then drawn as a
  // flat shape in its colour.
  SDL_Texture* tex = img.sprite ? SpriteTexture(img.sprite) : nullptr;
  if (img.type == canvas::Image::Type::Filled) {
    // Indexed by the numeric value of fillOrigin, so the enum's order and this table have to
    // change together.
    static const float origins[4] = {180, 90, 0, 270};  // bottom, right, top, left
    const auto fan = RadialFan(r, tex ? 0 : img.cornerRadius, img.fillAmount, origins[int(img.fillOrigin)],
                               img.fillClockwise);
    DrawPolygonFan(fan, m, color, tex, r);
    return;
  }
  if (tex) {
    DrawSpriteQuad(img.sprite, m, r, color);
    return;
  }
  auto outline = ShapeOutline(r, img.cornerRadius);
  if (img.outline > 0) {
    DrawOutline(outline, img.outline, m, color);
    return;
  }
  // The centre becomes the fan's shared point, and the first outline point, now at index 1, is
  // repeated to close the shape. Four corners become six points and four triangles.
  outline.insert(outline.begin(), r.Center());
  outline.push_back(outline[1]);
  DrawPolygonFan(outline, m, color, nullptr, r);
}

// Returns the cached texture of a run, rendering it on first use. The pointer refers into the map
// and stays valid until Evict removes the entry; failures return null and are tried again next
// time.
SdlRenderer::TextTexture* SdlRenderer::TextTextureFor(const std::string& text, const canvas::FontSpec& font,
                                                      int pixelSize) {
  const auto key = std::make_tuple(text, font.family, font.bold, font.italic, pixelSize);
  auto it = textTextures_.find(key);
  if (it == textTextures_.end()) {
    TTF_Font* f = fonts_.Get(font, pixelSize);
    if (!f) return nullptr;
    // Rendered in white so that modulation can give it any colour; that is why the key has no
    // colour and equal words in different colours share one texture.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    TextTexture tt;
    tt.texture = SDL_CreateTextureFromSurface(renderer_, s);
    tt.w = s->w;
    tt.h = s->h;
    SDL_FreeSurface(s);
    if (!tt.texture) return nullptr;
    SDL_SetTextureBlendMode(tt.texture, SDL_BLENDMODE_BLEND);
    it = textTextures_.emplace(key, tt).first;
  }
  it->second.lastUsed = frame_;
  return &it->second;
}

void SdlRenderer::DrawText(const canvas::Text& text, float alpha) {
  if (!text.Visible() || text.GetText().empty()) return;
  ++stats_.texts;
  const engine::Affine2D m = text.GetTransform().LocalToWorld();
  // The length of the local x axis after the transform, so rotation does not change the chosen
  // font size.
  const float worldScale = std::hypot(m.a, m.b);  // local units to points
  const engine::Rect box = text.ContentRect();
  const float top = box.y + box.height;
  const canvas::TextLayout& layout = text.Layout();
  for (const canvas::TextLine& line : layout.lines) {
    for (const canvas::TextRun& run : line.runs) {
      // A run's own colour replaces the text's, but the text's alpha must still apply. Without
      // one, ToSdl already multiplies by text.color.a, so the factor is 1 to avoid counting it
      // twice.
      const SDL_Color color = ToSdl(run.color.value_or(text.color), alpha * (run.color ? text.color.a : 1));
      if (run.sprite >= 0) {
        if (size_t(run.sprite) < text.sprites.size() && text.sprites[size_t(run.sprite)]) {
          const auto& sp = text.sprites[size_t(run.sprite)];
          const float size = run.font.size;
          // An inline sprite is a square as large as the font, sunk a fifth below the baseline: at
          // size 20 it reaches from 4 units below to 16 above.
          const engine::Rect r{box.x + run.x, top - run.baseline - size * 0.2f, size, size};
          // White keeps the picture's own colours; only opacity carries over from the text.
          DrawSpriteQuad(sp, m, r, ToSdl({1, 1, 1, text.color.a}, alpha));
        }
        continue;
      }
      const float pixelsPerUnit = worldScale * ppp_;
      // Glyphs are rendered at their size on screen to stay sharp. Size 16 at 1.5 pixels per unit
      // gives 24, so a texture 48 pixels wide covers 48 * 16 / 24 = 32 units. The minimum of 1
      // also protects the division below.
      const int px = std::max(1, int(std::lround(run.font.size * pixelsPerUnit)));
      TextTexture* tt = TextTextureFor(run.text, run.font, px);
      if (!tt) continue;
      ++stats_.runs;
      // The surface's top is the font's ascent above the baseline; its size in local units follows from
      // the pixel size actually used.
      const float unitsPerPixel = run.font.size / float(px);
      TTF_Font* f = fonts_.Get(run.font, px);
      const float ascentUnits = f ? float(TTF_FontAscent(f)) * unitsPerPixel : run.ascent;
      const float w = float(tt->w) * unitsPerPixel, h = float(tt->h) * unitsPerPixel;
      // Baselines are measured down from the top of the box. With a baseline of 20 and an ascent
      // of 15, the texture's top lies 5 units below it.
      const float x0 = box.x + run.x, y1 = top - (run.baseline - ascentUnits);
      if (AxisAligned(m)) {
        CopyRect(tt->texture, m, {x0, y1 - h, w, h}, color, false);
        continue;
      }
      // Clockwise from the top left, in the same order as uv, where v = 0 is the texture's top
      // row.
      const engine::Vec2 corners[4] = {{x0, y1}, {x0 + w, y1}, {x0 + w, y1 - h}, {x0, y1 - h}};
      SDL_Vertex v[4];
      const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int i = 0; i < 4; ++i) {
        v[i].position = ToPixels(m.Apply(corners[i]));
        v[i].color = color;
        v[i].tex_coord = uv[i];
      }
      const int idx[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(renderer_, tt->texture, v, 4, idx, 6);
    }
  }
}

void SdlRenderer::CopyRect(SDL_Texture* tex, const engine::Affine2D& m, const engine::Rect& r,
                           SDL_Color color, bool opaque) {
  // The upper edge is at y + height before the flip. AxisAligned callers have positive scales, so
  // the resulting size is positive.
  const SDL_FPoint topLeft = ToPixels(m.Apply({r.x, r.y + r.height}));
  const SDL_FPoint bottomRight = ToPixels(m.Apply({r.x + r.width, r.y}));
  const SDL_FRect dst{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
  // Colour and alpha modulation are texture state: set for this copy, restored for the geometry paths.
  SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(tex, color.a);
  if (opaque) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
  // The texture is cached, and a later draw with a translucent tint relies on blending.
  if (opaque) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
}

// Sweeps both caches on every 120th frame. A text last used in frame 100 survives the sweep at 240
// (age 140) and goes at 360 (age 260).
void SdlRenderer::Evict() {
  if (frame_ % 120 != 0) return;
  for (auto it = textTextures_.begin(); it != textTextures_.end();) {
    if (frame_ - it->second.lastUsed > 240) {
      SDL_DestroyTexture(it->second.texture);
      it = textTextures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = spriteTextures_.begin(); it != spriteTextures_.end();) {
    // Sprites have no age limit; their textures last as long as something else still owns the
    // sprite.
    if (it->second.first.expired()) {
      opaqueTextures_.erase(it->second.second);
      SDL_DestroyTexture(it->second.second);
      it = spriteTextures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ruvo::sdl
