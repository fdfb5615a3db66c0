/*
 * Turns one throttle value into wheel torques and corrections on the body. Each Move turns the
 * velocity with the car's heading, sets motor and brake torques, caps the speed, presses the car
 * down and finally adjusts the available torque by wheel slip. That adjustment comes last, so it
 * shapes the torque of the next call through m_CurrentTorque. CarWheels supplies the wheel list,
 * where front-wheel drive uses indices 0 and 1 and rear-wheel drive 2 and 3.
 */
#include "game/traffic/CarMove.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/traffic/CarWheels.h"

namespace kemudi {

namespace {
constexpr float kMilesPerHourPerMetre = 2.236936f;
}

void CarMove::Awake() { carWheels = GetComponent<CarWheels>(); }

void CarMove::Start() {
    m_Rigidbody = GetComponent<Rigidbody>();
    if (Rigidbody* rb = m_Rigidbody.Get()) {
        rb->mass = 1500.0f;
        rb->drag = 0.1f;
        rb->angularDrag = 0.05f;
    }
    // The field starts at zero, so without this the car would have to build its torque up in steps
    // of 5 from traction control.
    m_CurrentTorque = m_FullTorqueOverAllWheels;
}

float CarMove::CurrentSpeed() const {
    const Rigidbody* rb = m_Rigidbody.Get();
    return rb ? Vector3::Magnitude(rb->Velocity()) * kMilesPerHourPerMetre : 0.0f;
}

void CarMove::Move(float accel, float footbrake, float /*handbrake*/, float /*steering*/) {
    // Stored before the early return, so Describe reports the requested throttle even when the
    // body or the wheels are not there.
    AccelInput = accel = std::clamp(accel, 0.0f, 1.0f);
    if (!m_Rigidbody || !carWheels) return;
    SteerHelper();
    ApplyDrive(AccelInput, footbrake);
    CapSpeed();
    AddDownForce();
    TractionControl();
}

// Leaves m_OldRotation untouched when a wheel has no contact. After a spell in the air the first
// comparison therefore spans the whole turn made meanwhile, and a change of 10 degrees or more is
// not applied to the velocity.
void CarMove::SteerHelper() {
    for (const auto& wc : carWheels->WheelColliders) {
        if (!wc) continue;
        WheelHit hit;
        wc->GetGroundHit(hit);
        if (hit.normal == Vec3(0.0f)) return;  // a wheel in the air: no grip to turn with
    }
    Rigidbody& rb = *m_Rigidbody;
    const float heading = transform().EulerAngles().y;
    // Turning the velocity with the body keeps the car from sliding wide in a bend.
    if (std::fabs(m_OldRotation - heading) < 10.0f) {
        const Quat turn = Quaternion::AngleAxis(heading - m_OldRotation, Vec::Up);
        rb.SetVelocity(turn * rb.Velocity());
    }
    // Stored even when the turn was skipped, so a jump in the angle, such as 359 to 1, costs the
    // correction for one call only.
    m_OldRotation = heading;
}

// On a slope a partial throttle gets 0.2 extra, so 0.5 drives like 0.7. The drive torque is
// written first because the brake loop below may replace it with reverse torque.
void CarMove::ApplyDrive(float accel, float footbrake) {
    // Full throttle stays full on a slope, so the ground ray is only cast below it.
    if (accel < 1.0f && IsOnSlope()) accel = std::clamp(accel + 0.2f, 0.0f, 1.0f);
    auto& wc = carWheels->WheelColliders;
    const int n = static_cast<int>(wc.size());
    auto setMotor = [&](int i, float torque) {
        // An index past the end or an empty entry is skipped, so a car with missing wheels still
        // drives on the rest.
        if (i < n && wc[i]) wc[i]->motorTorque = torque;
    };
    switch (m_CarDriveType) {
        case CarDriveType::FrontWheelDrive: {
            // The two driven wheels share the torque: 4000 at full throttle puts 2000 on each.
            const float thrust = accel * (m_CurrentTorque / 2.0f);
            setMotor(0, thrust);
            setMotor(1, thrust);
            break;
        }
        case CarDriveType::RearWheelDrive: {
            const float thrust = accel * (m_CurrentTorque / 2.0f);
            setMotor(2, thrust);
            setMotor(3, thrust);
            break;
        }
        case CarDriveType::FourWheelDrive: {
            const float thrust = accel * (m_CurrentTorque / 4.0f);
            for (int i = 0; i < n; ++i) setMotor(i, thrust);
            break;
        }
    }
    const Vec3 v = m_Rigidbody->Velocity();
    // A body at rest has no direction to compare, so its angle counts as 0.
    const float angle =
        Vector3::SqrMagnitude(v) > 0 ? Vector3::Angle(transform().Forward(), v) : 0.0f;
    // CurrentSpeed is in miles per hour, so the threshold of 5 is roughly 2.2 m/s.
    const bool rollingForward = CurrentSpeed() > 5.0f && angle < 10.0f;
    for (const auto& ref : wc) {
        WheelCollider* w = ref.Get();
        if (!w) continue;
        if (rollingForward) {
            // Written with a zero footbrake too, which releases brake torque left from an earlier
            // call.
            w->brakeTorque = m_BrakeTorque * footbrake;
        } else if (footbrake > 0) {
            w->brakeTorque = 0.0f;
            // When the car is slow or not moving along its nose, the brake input acts as reverse
            // and replaces the drive torque set above.
            w->motorTorque = -m_ReverseTorque * footbrake;
        }
    }
}

void CarMove::CapSpeed() {
    Rigidbody& rb = *m_Rigidbody;
    const Vec3 v = rb.Velocity();
    // The factor 3.6 turns m/s into km/h; a top speed of 150 caps the velocity at about 41.7 m/s.
    if (Vector3::Magnitude(v) * 3.6f > m_Topspeed)
        rb.SetVelocity(Vector3::Normalized(v) * (m_Topspeed / 3.6f));
}

void CarMove::AddDownForce() {
    auto& wc = carWheels->WheelColliders;
    if (wc.empty() || !wc[0]) return;
    // The force grows with speed along the car's own down axis: at 10 m/s a factor of 300 gives
    // 3000.
    if (Rigidbody* rb = wc[0]->AttachedRigidbody())
        rb->AddForce(-transform().Up() * m_Downforce * Vector3::Magnitude(rb->Velocity()));
}

void CarMove::TractionControl() {
    auto& wc = carWheels->WheelColliders;
    auto adjust = [&](int i) {
        if (i >= static_cast<int>(wc.size()) || !wc[i]) return;
        WheelHit hit;
        // A wheel without ground contact counts as zero slip, so with a positive slip limit it
        // lets the torque recover.
        AdjustTorque(wc[i]->GetGroundHit(hit) ? hit.forwardSlip : 0.0f);
    };
    switch (m_CarDriveType) {
        case CarDriveType::FrontWheelDrive:
            adjust(0);
            adjust(1);
            break;
        case CarDriveType::RearWheelDrive:
            adjust(2);
            adjust(3);
            break;
        case CarDriveType::FourWheelDrive:
            for (int i = 0; i < 4; ++i) adjust(i);
            break;
    }
}

// Runs once per driven wheel, so two slipping rear wheels take the torque from 4000 to 3990 in one
// call. Recovery uses the same step and stops at the full value.
void CarMove::AdjustTorque(float forwardSlip) {
    if (forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0)
        m_CurrentTorque -= 5.0f;
    else
        m_CurrentTorque = std::min(m_CurrentTorque + 5.0f, m_FullTorqueOverAllWheels);
}

bool CarMove::IsOnSlope() const {
    RaycastHit hit;
    // Neither trigger volumes nor the car itself are ground.
    if (!Physics::Raycast(transform().Position(), Vec::Down, hit, 1.5f, Layers::kDefaultRaycast,
                          QueryTriggers::Ignore, m_Rigidbody.Get()))
        return false;
    // Ground tilted more than 10 degrees from level counts as a slope.
    return Vector3::Angle(hit.normal, Vec::Up) > 10.0f;
}

void CarMove::Describe(StateWriter& w) const {
    w.Field("AccelInput", AccelInput);
    w.Field("m_CurrentTorque", m_CurrentTorque);
    w.Field("CurrentSpeed", CurrentSpeed());
}

}  // namespace kemudi
