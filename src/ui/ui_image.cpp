/*
 * Dresses an image in the current skin's entry and tests objects for a tag.
 */
#include "ui/ui_image.h"

#include <cmath>

#include "platform/engine/object.h"
#include "ui/sprite_library.h"

namespace ZelkUiFramework {

bool HasTag(const ruvo::engine::GameObject& object, const std::string& tag) {
  for (const auto& c : object.Components())
    if (auto* t = dynamic_cast<const ObjectTag*>(c.get()); t && t->tag == tag) return true;
  return false;
}

void UIImage::OnCreated() {
  // A handle set beforehand wins over the object's own Image.
  if (!sprite)
    if (auto* i = GetGameObject().GetComponent<ruvo::canvas::Image>())
      sprite = i->HandleAs<ruvo::canvas::Image>();
  UpdateUI();
}

void UIImage::UpdateGraphic() {
  const ImageStyle* e = style ? style->currentStyle() : nullptr;
  ruvo::canvas::Image* img = sprite.Get();
  if (!e || !img) return;
  if (!overrideSprite) {
    const auto size = GetTransform().Size();
    // The picture is requested at twice the rectangle, rounded up: a width of 50.2 asks for 101.
    img->sprite =
        SpriteLibrary::Current().Get(e->sprite, int(std::ceil(size.x * 2)), int(std::ceil(size.y * 2)));
    img->cornerRadius = e->cornerRadius;
  }
  // The colour applies even with overrideSprite, which keeps just picture and corner radius.
  img->color = e->normalColor;
}

}  // namespace ZelkUiFramework
