#pragma once
// The touch-orbit state shared by the orbit, look-at and free views: yaw and pitch
// driven by one finger with a decaying velocity, a pinch with two, and a check that
// keeps touches on the driving screen's buttons from turning the camera.
#include <vector>

#include "engine/core/Object.h"
#include "game/cameras/CameraMode.h"

namespace kemudi {

class Camera;
class CameraController;
class EventSystem;
class VehicleController;

class CameraOrbitState : public CameraMode {
public:
    Ref<CameraController> controller;
    float distance = 10.0f;
    float distanceMin = 3.0f;
    float distanceMax = 50.0f;
    Ref<VehicleController> m_vehicle;  // the target's vehicle physics; collision checks skip it
    Ref<Camera> m_camera;
    float rotationYAxis = 0.0f;  // yaw
    float rotationXAxis = 0.0f;  // pitch
    float m_orbitDistance = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    EventSystem* eventSystem = nullptr;  // the runtime's, when it has one
    bool uiBlocking = false;

    void SetViewConfig(const VehicleView& view) override;
    void Initialize(Transform& rig) override;
    void Reset(Transform& rig, Transform* target, const Vec3& targetOffset) override;

protected:
    // Yaw and pitch take the velocities, which decay; the orbit distance eases in.
    void Integrate(float pitchMin, float pitchMax, float dt);
    // Whether the mouse or touch 0, 1 or 2 is over a widget, or a finger still down
    // began on one (steering off the edge of the wheel must not turn the camera).
    void UpdateUiBlocking();
    // One finger adds its movement, scaled by factor, to the velocities. On a desktop,
    // with no finger down, a drag with the left mouse button does the same.
    void OneFinger(float factor, float dt);
    // Two fingers: the gap between them in the previous and in this frame. False unless
    // exactly two touches are down and none is on the interface.
    bool Pinch(float& previousGap, float& currentGap) const;

private:
    void MouseDrag(float factor, float dt);
    std::vector<int> fingersFromUi_;
    Vec2 lastMouse_{0.0f};
    bool mouseDragging_ = false;
    bool mousePressedOnUi_ = false;
};

}  // namespace kemudi
