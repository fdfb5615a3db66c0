/*
 * Drives a traffic car around one value, curMoveSpeed. Update copies the sensor's flags, removes
 * the car when the player is too far off and passes the limit on as throttle. FixedUpdate moves
 * the limit toward its goal, watches for an overturned car, steers, and then scales the body's
 * velocity down to the limit. A bend lowers the limit after that cap, so its effect on the
 * velocity shows in the next step.
 */
#include "game/traffic/CarAIController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/traffic/CarMove.h"
#include "game/traffic/CarSensor.h"
#include "game/traffic/CarWheels.h"
#include "game/traffic/MoverCar.h"

namespace kemudi {

// Takes the arc tangent of the sine and cosine parts, which share the same length factor, so v1
// and v2 need not be normalised. From (0,0,1) to (1,0,0) about (0,1,0) the parts are 1 and 0,
// giving +90. When v1 is perpendicular to n, as in the steering call, a height difference in v2
// does not change the angle.
float CarAIController::AngleSigned(const Vec3& v1, const Vec3& v2, const Vec3& n) {
    return std::atan2(Vector3::Dot(n, Vector3::Cross(v1, v2)), Vector3::Dot(v1, v2)) *
           Mathf::Rad2Deg;
}

void CarAIController::Awake() {
    rigbody = GetComponent<Rigidbody>();
    carMove = GetComponent<CarMove>();
    moverCar = GetComponent<MoverCar>();
    carSensor = GetComponentInChildren<CarSensor>(true);
    wheels_ = GetComponent<CarWheels>();
}

void CarAIController::Start() { player = GameObject::FindWithTag("Player"); }

void CarAIController::Remove() {
    // Both update methods can ask for removal, so a request already made is not repeated.
    if (!gameObject().DestroyRequested()) Destroy(gameObject());
}

void CarAIController::Update() {
    if (gameObject().DestroyRequested()) return;
    if (carSensor) {
        tempStop = carSensor->tempStop;
        Slow = carSensor->Slow;
    }
    if (player) {
        JarakMobil = Vector3::Distance(transform().Position(), player->transform().Position());
        if (JarakMobil > kRemoveDistance) {
            Remove();
            return;
        }
    }
    // CarMove clamps this to 0..1, so any limit of 1 m/s or more is full throttle and the limit
    // itself holds the speed down.
    if (carMove) carMove->Move(curMoveSpeed, 0, 0, 0);
}

void CarAIController::FixedUpdate() {
    if (gameObject().DestroyRequested()) return;
    const float dt = Time::DeltaTime();

    // Speed limit.
    if (tempStop) {
        curMoveSpeed = Mathf::Lerp(curMoveSpeed, 0.0f, 4.0f * dt);
        // The interpolation closes only a share of the gap per step, 8% with a 0.02 s step, and
        // would creep toward zero without arriving; the snap brings the car to a real halt.
        if (curMoveSpeed < 0.2f) curMoveSpeed = 0.0f;
    } else if (Slow) {
        curMoveSpeed = Mathf::Lerp(curMoveSpeed, 8.0f, 2.0f * dt);
    } else {
        curMoveSpeed = Mathf::Lerp(curMoveSpeed, moveSpeed, 0.2f * dt);
    }

    // Overturned: fewer than three wheels on the ground for too long.
    CarWheels* wheels = wheels_.Get();
    if (wheels) {
        int grounded = 0;
        for (const auto& wc : wheels->WheelColliders)
            if (wc && wc->IsGrounded()) ++grounded;
        // One step with three wheels down restarts the count, so only an unbroken spell of more
        // than 5 seconds removes the car.
        if (grounded >= 3) {
            upTurnTimer = 0.0f;
        } else {
            upTurnTimer += dt;
            if (upTurnTimer > kOverturnTime) {
                Remove();
                return;
            }
        }
    }

    // Steering: the front wheels toward the target point.
    if (wheels && moverCar) {
        const Transform& t = transform();
        const float steer =
            std::clamp(AngleSigned(t.Forward(), moverCar->finishPos - t.Position(), t.Up()),
                       -kMaxSteer, kMaxSteer);
        for (const auto& ref : wheels->WheelColliders) {
            WheelCollider* wc = ref.Get();
            // Front wheels are told by position, ahead of the car's origin in its own space, so
            // the order of the list does not matter here.
            if (wc && t.InverseTransformPoint(wc->transform().Position()).z > 0)
                wc->steerAngle = steer;
        }
    }

    // Speed cap at the limit.
    if (rigbody) {
        const Vec3 v = rigbody->Velocity();
        // Only ever scales down and keeps the direction; with the limit at 0 the body's velocity
        // becomes zero.
        if (Vector3::Magnitude(v) > curMoveSpeed)
            rigbody->SetVelocity(Vector3::Normalized(v) * curMoveSpeed);
    }

    // Bends pull the limit down; on the straight the cruise speed comes back.
    if (moverCar && moverCar->Breaking)
        curMoveSpeed = Mathf::Lerp(curMoveSpeed, 0.7f, dt);
    else
        moveSpeed = startSpeed * 1.5f;
}

void CarAIController::Describe(StateWriter& w) const {
    w.Field("curMoveSpeed", curMoveSpeed);
    w.Field("moveSpeed", moveSpeed);
    w.Field("tempStop", tempStop);
    w.Field("Slow", Slow);
    w.Field("upTurnTimer", upTurnTimer);
    w.Field("JarakMobil", JarakMobil);
}

}  // namespace kemudi
