#include "game/driving/VehicleRecovery.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "game/input/DialogKeys.h"
#include "net/views/NetworkView.h"

namespace kemudi {

namespace {
// Room above the ground the vehicle is set down from, so its wheels land softly.
constexpr float kDropHeight = 0.3f;
constexpr float kCastFrom = 6.0f;  // how far above the vehicle the ground search starts

bool OwnedHere(const GameObject& vehicle) {
    const auto* view = vehicle.GetComponent<net::NetworkView>();
    return !prefs::IsOnline() || (view && view->IsMine());
}
}  // namespace

GameObject* VehicleRecovery::FindOwnVehicle() const {
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Player"))
        if (go->GetComponent<VehicleController>() && OwnedHere(*go))
            return go;  // not the walking driver
    return nullptr;
}

bool VehicleRecovery::Overturned() const {
    const Vec3 up = player->transform().Up();
    // The up vector's y is the cosine of the tilt. At the default 60 degrees the limit is 0.5: a
    // vehicle tilted 45 degrees has 0.71 and is not overturned, one on its side has about 0 and
    // is.
    if (up.y > std::cos(tiltLimit * 3.14159265f / 180.0f)) return false;
    const auto* body = player->GetComponent<Rigidbody>();
    return body && glm::length(body->Velocity()) < stillSpeed &&
           glm::length(body->AngularVelocity()) < stillTurn;
}

// Upright, the driver asking it to move, hardly moving, and its body against something
// other than the road: the wheels turn and it stays put.
bool VehicleRecovery::Wedged() const {
    const auto* kit = player->GetComponent<VehicleController>();
    const auto* body = player->GetComponent<Rigidbody>();
    if (!kit || !body || player->transform().Up().y < 0.7f) return false;
    if (std::abs(kit->throttleInput) < 0.1f || kit->brakeInput > 0.1f ||
        kit->handbrakeInput > 0.1f || glm::length(body->Velocity()) > 0.5f)
        return false;
    const Transform* box = player->transform().Find("Body");
    const auto* collider = box ? box->gameObject().GetComponent<BoxCollider>() : nullptr;
    if (!collider) return false;
    // Its own box grown by a hand's breadth at the sides and ends, not below (the road).
    const Transform& t = box->gameObject().transform();
    const Vec3 half = collider->size * 0.5f + Vec3(0.15f, 0.0f, 0.15f);
    const Vec3 centre = t.Position() + t.Rotation() * collider->center;
    return !Physics::OverlapBox(centre, half, t.Rotation(), Layers::kDefaultRaycast,
                                QueryTriggers::Ignore, body)
                .empty();
}

void VehicleRecovery::Update() {
    if (!player) player = FindOwnVehicle();
    overturnedFor = player && Overturned() ? overturnedFor + Time::DeltaTime() : 0.0f;
    // The trying adds up while it stays stuck; moving off frees it.
    if (!player || overturnedFor > 0.0f)
        wedgedFor = 0.0f;
    else if (Wedged())
        wedgedFor += Time::DeltaTime();
    else if (const auto* body = player->GetComponent<Rigidbody>();
             body && glm::length(body->Velocity()) > 1.5f)
        wedgedFor = 0.0f;
    if (tombolBalik && tombolBalik->ActiveSelf() != Offered()) tombolBalik->SetActive(Offered());
    if (Offered() && DialogKeys::Pressed("Backspace")) TombolBalik();
}

void VehicleRecovery::TombolBalik() {
    if (!player || !Offered() || !OwnedHere(*player)) return;
    if (overturnedFor >= waitSeconds)
        PutUpright(*player);
    else
        TowToRescuePoint(*player);
    overturnedFor = wedgedFor = 0.0f;
    if (tombolBalik) tombolBalik->SetActive(false);
}

// Checks neither ownership nor the timer; that is left to the caller.
void VehicleRecovery::PutUpright(GameObject& vehicle) {
    Transform& t = vehicle.transform();
    // The heading: where the nose points, or, for a vehicle standing on its nose or
    // tail, where its roof faces.
    Vec3 ahead = t.Forward();
    // A squared length under 0.01 means the nose is within about 6 degrees of vertical, where its
    // horizontal part is too short to give a dependable heading.
    if (ahead.x * ahead.x + ahead.z * ahead.z < 0.01f) ahead = t.Up();
    const float yaw = std::atan2(ahead.x, ahead.z) * 180.0f / 3.14159265f;

    Vec3 at = t.Position();
    const auto* kit = vehicle.GetComponent<VehicleController>();
    RaycastHit hit;
    const Vec3 from = at + Vec3(0, kCastFrom, 0);
    // The search starts 6 above the vehicle and reaches 20 below it. If nothing is hit, the
    // present height is kept and only the drop height is added.
    if (kit && kit->Raycast(from, Vec3(0, -1, 0), hit, kCastFrom + 20.0f)) at.y = hit.point.y;
    t.SetPositionAndRotation(at + Vec3(0, kDropHeight, 0), Quaternion::Euler(0.0f, yaw, 0.0f));
    if (auto* body = vehicle.GetComponent<Rigidbody>()) {
        // Leftover motion would carry over into the new pose and could tip the vehicle again.
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
        body->WakeUp();
    }
    Log::Info("VehicleRecovery: " + vehicle.name + " put back on its wheels");
}

void VehicleRecovery::TowToRescuePoint(GameObject& vehicle) const {
    const Vec3 at = vehicle.transform().Position();
    GameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (GameObject* point : GameObject::FindGameObjectsWithTag("Teleport")) {
        const Vec3 d = point->transform().Position() - at;
        if (!best || glm::dot(d, d) < bestDistance) best = point, bestDistance = glm::dot(d, d);
    }
    Transform& t = vehicle.transform();
    if (best) {
        t.SetPositionAndRotation(best->transform().Position() + Vec3(0, kDropHeight, 0),
                                 best->transform().Rotation());
    } else {
        // No rescue points: back it out by its own length, away from where it pushed.
        const auto* kit = vehicle.GetComponent<VehicleController>();
        const float push = kit && kit->throttleInput < 0.0f ? -1.0f : 1.0f;
        const Transform* box = t.Find("Body");
        const auto* collider = box ? box->gameObject().GetComponent<BoxCollider>() : nullptr;
        const float length = collider ? collider->size.z : 5.0f;
        t.SetPosition(at - t.Forward() * (push * length) + Vec3(0, kDropHeight, 0));
    }
    if (auto* body = vehicle.GetComponent<Rigidbody>()) {
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
        body->WakeUp();
    }
    Log::Info("VehicleRecovery: " + vehicle.name + " towed out of where it was stuck");
}

void VehicleRecovery::Describe(StateWriter& w) const {
    w.Field("overturnedFor", overturnedFor);
    w.Field("wedgedFor", wedgedFor);
    w.Field("offered", Offered());
}

}  // namespace kemudi
