#pragma once
// Honks once in a car's life, the first time something comes within 8 m in front of it
// (three rays fanning out from raycastPoint), looking once per physics step. When the
// car's CarSensor looks from the same point, the horn looks with it and takes the
// sensor's middle ray for its own.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class AudioSource;
class CarSensor;
class GameObject;
class Rigidbody;
struct RaycastHit;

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

    // One look; sensorMiddle is the sensor's first hit straight ahead from raycastPoint
    // (nullptr: none) on sensorMask, any trigger included, or the horn casts that ray too.
    void Look(const RaycastHit* sensorMiddle, int sensorMask);
    // Something the sensor found in the car's way at this distance: the horn sounds when it
    // is near enough, as for what its own rays see (still once in the car's life).
    void Notice(float distance);

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    enum class Shared { No, Miss, Hit };
    Shared FromSensor(const RaycastHit* hit, int sensorMask) const;

    Ref<Rigidbody> body_;
    Ref<CarSensor> sensor_;
};

}  // namespace kemudi
