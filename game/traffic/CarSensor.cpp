#include "game/traffic/CarSensor.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarAIController.h"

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
    if (speed <= 1.0f) return 1.0f;
    if (speed >= 15.0f) return 17.0f;
    return speed;
}

void CarSensor::Awake() { carAIController = GetComponentInParent<CarAIController>(); }

void CarSensor::Update() {
    CarAIController* ai = carAIController.Get();
    if (ai && ai->gameObject().DestroyRequested()) return;
    sensorLength = LengthFor(ai ? ai->curMoveSpeed : 0.0f);
    const Rigidbody* self = ai ? ai->rigbody.Get() : nullptr;
    const Transform& t = transform();
    const Vec3 origin = t.Position(), forward = t.Forward(), right = t.Right();

    tempStop = false;
    RaycastHit hit;
    for (const Vec3& from : {origin, origin + right, origin - right}) {
        if (Physics::Raycast(from, forward, hit, sensorLength, Layers::kDefaultRaycast, QueryTriggers::UseGlobal, self)) {
            // Only the first ray that hits anything decides.
            tempStop = HitTagged(hit, "Player") || HitTagged(hit, "Car");
            break;
        }
    }
    Slow = Physics::Raycast(origin, forward, hit, kCrosswalkReach, Layers::kDefaultRaycast, QueryTriggers::UseGlobal, self) &&
           HitTagged(hit, "Crosswalk");
}

void CarSensor::Describe(StateWriter& w) const {
    w.Field("tempStop", tempStop);
    w.Field("Slow", Slow);
    w.Field("sensorLength", sensorLength);
}

}  // namespace kemudi
