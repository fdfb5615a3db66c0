#pragma once
// Per-vehicle view settings for the camera rig (eye point, pivot, chase distance and
// height); also turns the steering wheel model with the steering and shows the driver
// model or the interior mirror by the camera mode.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

namespace net {
class NetworkView;
}
class CameraController;
class VehicleController;

class VehicleView : public Behaviour {
public:
    Ref<GameObject> carCamera;  // the scene's rig, found by the name "Camera"
    Ref<CameraController> cameraController;
    Ref<GameObject> Driver;            // driver model, shown in the exterior views
    Ref<GameObject> Spion;             // interior rear-view mirror
    Ref<GameObject> centerView;        // what the exterior cameras aim at and orbit
    Ref<GameObject> driverView;        // the driver's eye point
    Ref<GameObject> steeringWheel;     // the wheel model
    float degreesOfRotation = 620.0f;  // wheel model turn from full left to full right
    float viewDistance = 10.0f;
    float viewHeight = 3.5f;
    Ref<VehicleController> m_vehicle;
    Ref<net::NetworkView> networkView;

    // Authoring: fills the wheel, eye point and mirror from objects named "Steer",
    // "DriverCam" and "Spion", where the scene has them.
    void Generate();

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
};

}  // namespace kemudi
