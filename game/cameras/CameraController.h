#pragma once
// The driving camera rig (the scene object "Camera"): six modes, exactly one of which
// places the rig each frame after everything else has moved. Other components read
// `mode` (the engine sound picks its recording by it; VehicleView hides the driver in
// the cabin view). Enabled while the player drives, disabled while he walks.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/cameras/CameraAttachTo.h"
#include "game/cameras/CameraCinematic.h"
#include "game/cameras/CameraFree.h"
#include "game/cameras/CameraLookAt.h"
#include "game/cameras/CameraMouseOrbit.h"
#include "game/cameras/CameraSmoothFollow.h"

namespace kemudi {

class Camera;
class GameObject;
class Text;
class VehicleView;

class CameraController : public Behaviour {
public:
    enum Mode { kDriver = 0, kFollow = 1, kOrbit = 2, kLookAt = 3, kFree = 4, kCinematic = 5 };
    static constexpr int kModeCount = 6;
    // The modes' names (state dumps and logs) and what the player reads when cycling.
    static constexpr std::array<const char*, kModeCount> kModeNames = {
        "Driver", "Follow", "Orbit", "LookAt", "Free", "Cinematic"};
    static constexpr std::array<const char*, kModeCount> kModeLabels = {
        "Sopir", "Ikuti", "Keliling", "Pandang", "Bebas", "Sinematik"};

    int mode = kFollow;
    Ref<GameObject>
        Player;       // the player's vehicle, handed over by the button hub or the room logic
    Ref<Text> NoCam;  // shows the mode's name after cycling
    CameraAttachTo Driver;
    CameraSmoothFollow Follow;
    CameraMouseOrbit Orbit;
    CameraLookAt LookAt;
    CameraFree Free;
    CameraCinematic Cinematic;
    Ref<GameObject> CameraLooks;  // the cabin look buttons, shown only in the driver view
    Ref<GameObject> Gauges;  // the screen's gauges, hidden in the driver view: the cab has its own
    bool cameraCollisions = true;
    int collisionMask = Layers::kDefaultRaycast;  // every layer but 2

    Transform* m_transform = nullptr;
    int m_prevMode = kFollow;
    std::vector<CameraMode*> m_cameraModes;
    Ref<GameObject> m_prevTarget;
    Vec3 m_targetOffset{0.0f};
    Ref<Camera> myCamera;

    // Takes the view settings of the new target and snaps the active mode to it.
    void AdquireTarget();
    void ResetCamera();
    void SetViewConfig(const VehicleView& vehicleView);

    // Driving screen buttons. The switch itself happens in the next frame's update.
    void NextCameraMode();
    void CameraSopir();
    void CameraFollow();
    void CameraOrbit();

    // A crash shakes the view for a moment, the harder (0..1) the more.
    void Jolt(float strength);
    float jolt = 0.0f;  // what is left of the shake, 0..1

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Shake();
    void KeepOutOfThings();
    float OwnBodyExit(const Vec3& pivot, const Vec3& dir) const;
    float pulledIn_ = -1.0f;  // the follow view's distance from what it aims at, when pulled in
    Vec3 shakeOffset_{0.0f};  // the camera's offset from the shake, taken back next frame
    float shakeTime_ = 0.0f;

    CameraMode* ModeAt(int number) const;
    Transform* Target() const;
};

}  // namespace kemudi
