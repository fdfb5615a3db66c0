#pragma once
// Names the wiper objects of a vehicle template. The wiper motion and its sound are
// content animations; the sound object stays hidden until the content shows it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;

class VehicleWiper : public Behaviour {
public:
    Ref<GameObject> Wiper;       // the wiper pivot
    Ref<GameObject> WiperKiri;   // left arm
    Ref<GameObject> WiperKanan;  // right arm
    Ref<GameObject> SuaraWiper;  // wiper sound object

    // Authoring: takes "Wiper", "wiper-kiri", "wiper-kanan" and "wiper_Suara" from the
    // scene and puts the pivot at the front face of the vehicle's box collider.
    void Generate();

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
};

}  // namespace kemudi
