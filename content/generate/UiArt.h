#pragma once
// Pictures for the driving screen, drawn by code: the steering wheel, pedals, arrows,
// the speedometer dial and its needle.
#include "engine/ui/Sprite.h"

namespace kemudi::content {

SpriteHandle SteeringWheelSprite();
SpriteHandle PedalSprite(bool brake);
SpriteHandle ArrowSprite(bool right);
SpriteHandle GaugeSprite();
SpriteHandle NeedleSprite();

}  // namespace kemudi::content
