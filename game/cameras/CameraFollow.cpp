/*
 * Eases toward a point set back along the target's forward direction and raised in world up, then
 * aims at the target from the new position.
 */
#include "game/cameras/CameraFollow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace kemudi {

void CameraFollow::LateUpdate() {
    if (!target) {
        if (!reported_) Log::Error("Camera target is not set!");
        reported_ = true;
        return;
    }
    // Rearms the message, so losing the target again is logged again.
    reported_ = false;
    const Transform& t = target->transform();
    const Vec3 wanted = t.Position() + Vec::Up * height - t.Forward() * distance;
    transform().SetPosition(
        Vector3::Lerp(transform().Position(), wanted, smoothSpeed * Time::DeltaTime()));
    transform().LookAt(t.Position());
}

}  // namespace kemudi
