#pragma once
// Clips the drawing and the pointer hits of everything below it to its own rectangle
// (on screen, as an upright box): the viewport of a scroll view.
#include "engine/ui/UiBehaviour.h"

namespace kemudi {

class RectMask : public UiBehaviour {};

}  // namespace kemudi
