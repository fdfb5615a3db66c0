#include "game/driving/VehicleCrash.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/cameras/CameraController.h"

namespace kemudi {

float VehicleCrash::Strength(float impactSpeed) const {
    if (impactSpeed < minSpeed) return 0.0f;
    return std::clamp((impactSpeed - minSpeed) / std::max(0.1f, fullSpeed - minSpeed), 0.1f, 1.0f);
}

void VehicleCrash::OnCollisionEnter(Collision& collision) {
    // The speed into the contact, not along it: scraping along a wall is not a crash.
    float impact = glm::length(collision.relativeVelocity);
    if (!collision.contacts.empty())
        impact = std::abs(glm::dot(collision.relativeVelocity, collision.contacts[0].normal));
    const float strength = Strength(impact);
    if (strength <= 0.0f) return;
    ++crashes;
    lastImpact = impact;
    if (crashSound) {
        crashSound->volume = 0.3f + 0.7f * strength;
        crashSound->pitch = 1.1f - 0.25f * strength;  // the harder, the deeper
        crashSound->Stop();
        crashSound->Play();
    }
    if (GameObject* rig = GameObject::Find("Camera"))
        if (auto* camera = rig->GetComponent<CameraController>();
            camera && camera->Player == &gameObject())
            camera->Jolt(strength);
}

void VehicleCrash::Describe(StateWriter& w) const {
    w.Field("crashes", crashes);
    w.Field("lastImpact", lastImpact);
}

}  // namespace kemudi
