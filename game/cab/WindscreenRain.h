#pragma once
// Drops gathering on the windscreen while it rains, seen from the driver's seat: they
// build up over a few seconds and each stroke of the wipers clears them; after the rain
// they dry off.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class Material;
class Renderer;
class WiperMotion;

class WindscreenRain : public Behaviour {
public:
    Ref<Renderer> drops;       // the drops' layer inside the windscreen
    Ref<WiperMotion> wipers;   // found on this object when not set
    float buildUp = 5.0f;      // seconds from clear to fully covered
    float dryOff = 8.0f;       // seconds to dry after the rain
    float cover = 0.0f;        // 0 clear .. 1 covered

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;

private:
    std::shared_ptr<Material> material_;
    float shown_ = -1.0f;
};

}  // namespace kemudi
