#pragma once
// Honks once in a car's life, the first time something comes within 8 m in front of it
// (three rays fanning out from raycastPoint).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class AudioSource;
class GameObject;
class Rigidbody;

class hornSensor : public Behaviour {
public:
    static constexpr float kHonkDistance = 8.0f;

    Ref<GameObject> raycastPoint;
    int layerMask = 0;
    Ref<AudioSource> horn;
    float waitingTime = 0.0f;
    float lentgh = 8.0f;
    float rotate = 0.0f, posisi = 0.0f;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Update() override;

private:
    Ref<Rigidbody> body_;
};

}  // namespace kemudi
