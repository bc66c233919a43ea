// Small helpers that build interface objects in code, the way every scene and the dialog layer do.
#pragma once

#include <string>

#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "platform/engine/object.h"

namespace ruvo::canvas {

// A rect child anchored at one point of the parent (anchor = pivot by default), at `position` with `size`.
engine::GameObject* AddRect(engine::GameObject& parent, std::string name, engine::Vec2 anchor,
                            engine::Vec2 position, engine::Vec2 size);
// A rect child stretched over the parent, inset by `inset` on every side.
engine::GameObject* AddStretched(engine::GameObject& parent, std::string name, float inset = 0);

Image* AddImage(engine::GameObject& object, engine::Color color, float cornerRadius = 0);
Text* AddText(engine::GameObject& object, std::string text, float size, engine::Color color = {1, 1, 1, 1},
              HAlign align = HAlign::Center);

}  // namespace ruvo::canvas
