#pragma once
// Shows a whole image or a renderer texture (a render target such as the minimap's
// camera view, a livery preview) through a UV rect.
#include <memory>

#include "engine/ui/Graphic.h"

namespace kemudi {

class RawImage : public Graphic {
public:
    UiImageHandle image;               // a CPU image, or
    std::shared_ptr<Texture> texture;  // a renderer texture (used when set)
    UiRect uvRect{0, 0, 1, 1};

    void Paint(UiPainter& painter) override;
};

}  // namespace kemudi
