#include "game/driving/VehicleRecovery.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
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
    return Prefs::GetString("GameType") != "Online" || (view && view->IsMine());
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
    if (up.y > std::cos(tiltLimit * 3.14159265f / 180.0f)) return false;
    const auto* body = player->GetComponent<Rigidbody>();
    return body && glm::length(body->Velocity()) < stillSpeed &&
           glm::length(body->AngularVelocity()) < stillTurn;
}

void VehicleRecovery::Update() {
    if (!player) player = FindOwnVehicle();
    overturnedFor = player && Overturned() ? overturnedFor + Time::DeltaTime() : 0.0f;
    if (tombolBalik && tombolBalik->ActiveSelf() != Offered()) tombolBalik->SetActive(Offered());
    if (Offered() && DialogKeys::Pressed("Backspace")) TombolBalik();
}

void VehicleRecovery::TombolBalik() {
    if (!player || !Offered() || !OwnedHere(*player)) return;
    PutUpright(*player);
    overturnedFor = 0.0f;
    if (tombolBalik) tombolBalik->SetActive(false);
}

void VehicleRecovery::PutUpright(GameObject& vehicle) {
    Transform& t = vehicle.transform();
    // The heading: where the nose points, or, for a vehicle standing on its nose or
    // tail, where its roof faces.
    Vec3 ahead = t.Forward();
    if (ahead.x * ahead.x + ahead.z * ahead.z < 0.01f) ahead = t.Up();
    const float yaw = std::atan2(ahead.x, ahead.z) * 180.0f / 3.14159265f;

    Vec3 at = t.Position();
    const auto* kit = vehicle.GetComponent<VehicleController>();
    RaycastHit hit;
    const Vec3 from = at + Vec3(0, kCastFrom, 0);
    if (kit && kit->Raycast(from, Vec3(0, -1, 0), hit, kCastFrom + 20.0f)) at.y = hit.point.y;
    t.SetPositionAndRotation(at + Vec3(0, kDropHeight, 0), Quaternion::Euler(0.0f, yaw, 0.0f));
    if (auto* body = vehicle.GetComponent<Rigidbody>()) {
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
        body->WakeUp();
    }
    Log::Info("VehicleRecovery: " + vehicle.name + " put back on its wheels");
}

void VehicleRecovery::Describe(StateWriter& w) const {
    w.Field("overturnedFor", overturnedFor);
    w.Field("offered", Offered());
}

}  // namespace kemudi
