#include "game/traffic/CarSensor.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/hornSensor.h"

namespace kemudi {

namespace {
// The struck object: the collider's own, or the body it belongs to (a vehicle whose
// colliders sit on child objects carries its tag on the root).
bool HitTagged(const RaycastHit& hit, std::string_view tag) {
    if (hit.collider && hit.collider->gameObject().CompareTag(tag)) return true;
    return hit.rigidbody && hit.rigidbody->gameObject().CompareTag(tag);
}
}  // namespace

float CarSensor::LengthFor(float speed) {
    // Never shorter than a believable queue gap: at a crawl the ray shrank to a metre and
    // cars crept up to the bumper in front.
    if (speed <= kStandstillGap) return kStandstillGap;
    if (speed >= 15.0f) return 17.0f;
    return speed;
}

void CarSensor::Awake() { carAIController = GetComponentInParent<CarAIController>(); }

void CarSensor::FixedUpdate() {
    CarAIController* ai = carAIController.Get();
    if (ai && ai->gameObject().DestroyRequested()) return;
    sensorLength = LengthFor(ai ? ai->curMoveSpeed : 0.0f);
    const Rigidbody* self = ai ? ai->rigbody.Get() : nullptr;
    const Transform& t = transform();
    const Vec3 origin = t.Position(), forward = t.Forward(), right = t.Right();

    // The middle ray is cast once, as far as the longer of the two looks; its first hit
    // is what both the obstacle look and the crosswalk look would have struck first.
    RaycastHit hit;
    const float reach = std::max(sensorLength, kCrosswalkReach);
    const bool middle = Physics::Raycast(origin, forward, hit, reach, Layers::kDefaultRaycast,
                                         QueryTriggers::UseGlobal, self);
    if (hornSensor* h = horn.Get()) h->Look(middle ? &hit : nullptr, Layers::kDefaultRaycast);
    Slow = middle && hit.distance <= kCrosswalkReach && HitTagged(hit, "Crosswalk");
    tempStop = false;
    if (middle && hit.distance <= sensorLength) {
        // Only the first ray that hits anything decides.
        tempStop = HitTagged(hit, "Player") || HitTagged(hit, "Car");
        if (tempStop) return;
    } else {
        for (const Vec3& from : {origin + right, origin - right}) {
            if (Physics::Raycast(from, forward, hit, sensorLength, Layers::kDefaultRaycast,
                                 QueryTriggers::UseGlobal, self)) {
                tempStop = HitTagged(hit, "Player") || HitTagged(hit, "Car");
                if (tempStop) return;
                break;
            }
        }
    }
    // A person between the rays. The sweep starts inside the car's own body (which it
    // ignores), so someone right at the bumper is found too.
    constexpr float kBack = 1.0f;
    if (Physics::SphereCast(origin - forward * kBack, kSweepRadius, forward, hit,
                            sensorLength + kBack, Layers::kDefaultRaycast, QueryTriggers::Ignore,
                            self) &&
        HitTagged(hit, "Player")) {
        tempStop = true;
        if (hornSensor* h = horn.Get()) h->Notice(std::max(0.0f, hit.distance - kBack));
    }
}

void CarSensor::Describe(StateWriter& w) const {
    w.Field("tempStop", tempStop);
    w.Field("Slow", Slow);
    w.Field("sensorLength", sensorLength);
}

}  // namespace kemudi
