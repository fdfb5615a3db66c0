#pragma once
// A renderer texture shown through a round window inscribed in the rect (the minimap's
// camera view): the corners stay clear.
#include <memory>

#include "engine/ui/Graphic.h"

namespace kemudi {

class RoundRawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    int segments = 64;

    void Paint(UiPainter& painter) override;
};

}  // namespace kemudi
