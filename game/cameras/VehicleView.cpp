#include "game/cameras/VehicleView.h"

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraController.h"
#include "net/views/NetworkView.h"

namespace kemudi {

void VehicleView::OnEnable() { m_vehicle = GetComponent<VehicleController>(); }

void VehicleView::Start() {
    networkView = GetComponent<net::NetworkView>();
    carCamera = GameObject::Find("Camera");
    if (carCamera) cameraController = carCamera->GetComponent<CameraController>();
}

void VehicleView::Update() {
    if (!steeringWheel) return;
    float turn = 0.0f;
    if (m_vehicle && m_vehicle->MaxSteerAngle() > 0.0f)
        turn = degreesOfRotation * -0.5f *
               (m_vehicle->CurrentSteerAngle() / m_vehicle->MaxSteerAngle());
    Transform& wheel = steeringWheel->transform();
    const Vec3 e = wheel.LocalEulerAngles();
    wheel.SetLocalEulerAngles(Vec3(e.x, e.y, turn));
}

void VehicleView::LateUpdate() {
    if (!cameraController) return;
    // A rig switched off (the player walks) shows no cabin, whatever its mode.
    if (cameraController->mode != CameraController::kDriver || !cameraController->Enabled()) {
        if (Driver) Driver->SetActive(true);
        if (Spion) Spion->SetActive(false);
        return;
    }
    // Only the local player's own vehicle shows its mirror; with the mirror setting off,
    // a mirror already shown stays until the camera leaves the cabin.
    if (prefs::Mirror.Get() == 1 && (prefs::IsOffline() || (networkView && networkView->IsMine())))
        if (Spion) Spion->SetActive(true);
    if (Driver) Driver->SetActive(false);
}

void VehicleView::Generate() {
    if (GameObject* go = GameObject::Find("Steer")) steeringWheel = go;
    if (GameObject* go = GameObject::Find("DriverCam")) driverView = go;
    if (GameObject* go = GameObject::Find("Spion")) Spion = go;
}

void VehicleView::Describe(StateWriter& w) const {
    w.Field("Driver", Driver && Driver->ActiveSelf());
    w.Field("Spion", Spion && Spion->ActiveSelf());
    if (steeringWheel) w.Field("steeringWheel", steeringWheel->transform().LocalEulerAngles().z);
}

}  // namespace kemudi
