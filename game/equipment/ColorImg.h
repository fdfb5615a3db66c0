#pragma once
// Switches an image between the colours of a list, by index: the lamp controls give
// every such image its second colour while the head lamps are on.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class Image;
class RawImage;

class ColorImg : public Behaviour {
public:
    bool isActive = true;
    Ref<Image> image;
    Ref<RawImage> rawImage;
    bool updateOnEnable = false;   // re-apply the colour whenever enabled
    bool updateIndexZero = false;  // take the first colour from the image on creation
    int indexColor = 0;
    std::vector<Color> colors{{1, 1, 1, 1}, {1, 0.92156863f, 0.015686275f, 1}};

    void setColor(int index);
    void toogleColor();

    // Every active ColorImg of the active scene.
    static void SetAll(int index);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnEnable() override;
};

}  // namespace kemudi
