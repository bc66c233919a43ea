/*
 * Creates child objects with a rect transform, or attaches image and text components to existing
 * ones, and returns raw pointers so the caller can keep adjusting what was built.
 */
#include "platform/canvas/build.h"

namespace ruvo::canvas {

engine::GameObject* AddRect(engine::GameObject& parent, std::string name, engine::Vec2 anchor,
                            engine::Vec2 position, engine::Vec2 size) {
  engine::GameObject* o = parent.CreateChild(std::move(name));
  auto& t = o->GetTransform();
  t.MakeRect();
  t.SetAnchors(anchor, anchor);
  t.SetPivot(anchor);
  t.SetSizeDelta(size);
  t.SetAnchoredPosition(position);
  return o;
}

engine::GameObject* AddStretched(engine::GameObject& parent, std::string name, float inset) {
  engine::GameObject* o = parent.CreateChild(std::move(name));
  auto& t = o->GetTransform();
  t.MakeRect();
  t.SetAnchors({0, 0}, {1, 1});
  t.SetPivot({0.5f, 0.5f});
  // With the anchors on opposite corners of the parent, the size delta is the difference from the
  // parent's size: an inset of 10 gives -20 per axis, which leaves 10 at each edge.
  t.SetSizeDelta({-2 * inset, -2 * inset});
  t.SetAnchoredPosition({0, 0});
  return o;
}

Image* AddImage(engine::GameObject& object, engine::Color color, float cornerRadius) {
  auto* img = object.AddComponent<Image>();
  img->color = color;
  img->cornerRadius = cornerRadius;
  return img;
}

Text* AddText(engine::GameObject& object, std::string text, float size, engine::Color color, HAlign align) {
  auto* t = object.AddComponent<Text>();
  t->SetText(std::move(text));
  t->font.size = size;
  t->color = color;
  t->align = align;
  return t;
}

}  // namespace ruvo::canvas
