#include "game/traffic/hornSensor.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/CarSensor.h"

namespace kemudi {

void hornSensor::Awake() { body_ = GetComponentInParent<Rigidbody>(); }

void hornSensor::Start() {
    // Look with the car's sensor when it casts from the very point and along the very line
    // of the middle horn ray; anywhere else the horn casts its own rays.
    // (A traffic car's root is not the scene root: the cars sit in the traffic folder.)
    const CarAIController* ai = GetComponentInParent<CarAIController>();
    CarSensor* sensor = ai ? ai->carSensor.Get() : nullptr;
    if (!sensor || !raycastPoint || ai->rigbody.Get() != body_.Get())
        return;  // the same body left out of both
    const Transform& own = raycastPoint->transform();
    const Transform& theirs = sensor->transform();
    if (Vector3::Distance(own.Position(), theirs.Position()) > 1e-4f ||
        Vector3::Distance(own.Forward(), theirs.Forward()) > 1e-5f)
        return;
    sensor_ = sensor;
    sensor->horn = this;
}

void hornSensor::FixedUpdate() {
    if (!sensor_ || !sensor_->IsActiveAndEnabled()) Look(nullptr, 0);
}

// What the sensor's middle ray tells about the horn's: the sensor sees everything the
// horn sees (its mask covers the horn's, triggers at most added) and at least as far.
hornSensor::Shared hornSensor::FromSensor(const RaycastHit* hit, int sensorMask) const {
    if (!sensor_ || (layerMask & ~sensorMask) != 0 || lentgh > CarSensor::kCrosswalkReach)
        return Shared::No;
    if (!hit || hit->distance >= lentgh) return Shared::Miss;  // nothing nearer for the horn
    const Collider* c = hit->collider;
    if (c && !c->isTrigger && (layerMask & (1 << c->gameObject().layer))) return Shared::Hit;
    return Shared::No;  // a trigger or a layer the horn ignores may hide what it would see
}

void hornSensor::Look(const RaycastHit* sensorMiddle, int sensorMask) {
    // The horn sounds once in a car's life; after that the rays could change nothing.
    if (waitingTime != 0.0f || !raycastPoint) return;
    const Shared shared = sensorMask ? FromSensor(sensorMiddle, sensorMask) : Shared::No;
    const Transform& t = raycastPoint->transform();
    RaycastHit hit;
    for (int k = 0; k < 3; ++k) {
        const float v = static_cast<float>(k - 1);
        posisi = v;
        rotate = v;
        bool struck = false;
        if (k == 1 && shared != Shared::No) {
            struck = shared == Shared::Hit;
            if (struck) hit = *sensorMiddle;
        } else {
            const Vec3 origin = t.TransformPoint(Vec3(v, 0, 0));
            const Vec3 direction = t.TransformDirection(Vector3::Normalized(Vec3(v, 0, lentgh)));
            // Something to honk at is solid: trigger zones (crosswalks) do not count.
            struck = Physics::Raycast(origin, direction, hit, lentgh, layerMask,
                                      QueryTriggers::Ignore, body_.Get());
        }
        if (struck && hit.distance < kHonkDistance) {
            waitingTime = Random::Range(2.0f, 5.0f);
            if (horn) horn->Play();
            posisi = rotate = 1.0f;  // as after the full fan
            return;
        }
    }
}

void hornSensor::Notice(float distance) {
    if (waitingTime != 0.0f || distance >= kHonkDistance) return;
    waitingTime = Random::Range(2.0f, 5.0f);
    if (horn) horn->Play();
    posisi = rotate = 1.0f;
}

void hornSensor::Describe(StateWriter& w) const { w.Field("waitingTime", waitingTime); }

}  // namespace kemudi
