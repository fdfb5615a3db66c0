#pragma once
// The traffic lights of a crossing: four approaches get ten seconds of green in turn,
// the first three followed by three seconds of all-red. It only switches the lamp
// objects; traffic cars do not read it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;

class Perempatan : public Behaviour {
public:
    static constexpr float kCycle = 49.0f;

    Ref<GameObject> Merah1, Hijau1, Merah2, Hijau2, Merah3, Hijau3, Merah4, Hijau4;
    float timer = 0.0f;

    // The approach (1..4) that is green at a timer value, 0 for all red.
    static int GreenApproach(float timer);

    void Describe(StateWriter& w) const override;

protected:
    void Update() override;

private:
    void Set(int approach, bool green);
};

}  // namespace kemudi
