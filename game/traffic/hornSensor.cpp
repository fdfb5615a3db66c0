#include "game/traffic/hornSensor.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace kemudi {

void hornSensor::Awake() { body_ = GetComponentInParent<Rigidbody>(); }

void hornSensor::Update() {
    // The horn sounds once in a car's life; after that the rays could change nothing.
    if (waitingTime != 0.0f || !raycastPoint) return;
    const Transform& t = raycastPoint->transform();
    RaycastHit hit;
    for (int k = 0; k < 3; ++k) {
        const float v = static_cast<float>(k - 1);
        posisi = v;
        rotate = v;
        const Vec3 origin = t.TransformPoint(Vec3(v, 0, 0));
        const Vec3 direction = t.TransformDirection(Vector3::Normalized(Vec3(v, 0, lentgh)));
        // Something to honk at is solid: trigger zones (crosswalks) do not count.
        if (Physics::Raycast(origin, direction, hit, lentgh, layerMask, QueryTriggers::Ignore, body_.Get()) &&
            hit.distance < kHonkDistance && waitingTime == 0.0f) {
            waitingTime = Random::Range(2.0f, 5.0f);
            if (horn) horn->Play();
        }
    }
}

void hornSensor::Describe(StateWriter& w) const { w.Field("waitingTime", waitingTime); }

}  // namespace kemudi
