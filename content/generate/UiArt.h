#pragma once
// Pictures for the driving screen, drawn by code: the steering wheel, pedals, arrows,
// the speedometer dial and its needle.
#include <functional>

#include "engine/ui/Sprite.h"

namespace kemudi::content {

SpriteHandle SteeringWheelSprite();
SpriteHandle PedalSprite(bool brake);
SpriteHandle ArrowSprite(bool right);
// The dial with ticks from startAngle to endAngle (degrees counter-clockwise from up) in
// `divisions` steps, a short tick halfway between; made once.
SpriteHandle GaugeSprite(float startAngle, float endAngle, int divisions);
SpriteHandle NeedleSprite();
// A picture painted by a colour function over -1..1 on both axes (y up).
SpriteHandle PaintSprite(int size, const char* name,
                         const std::function<Color(float u, float v)>& shade);

}  // namespace kemudi::content
