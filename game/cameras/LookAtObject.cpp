/*
 * Each frame slerps the rotation toward the target by rotationSpeed times the frame time, so at 5
 * and 0.02 s it closes a tenth of the remaining angle.
 */
#include "game/cameras/LookAtObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace kemudi {

void LookAtObject::Update() {
    if (!target) return;
    const Vec3 toTarget = target->transform().Position() - transform().Position();
    if (Vector3::SqrMagnitude(toTarget) < 1e-12f) return;  // on top of it: no direction
    transform().SetRotation(Quaternion::Slerp(transform().Rotation(),
                                              Quaternion::LookRotation(toTarget),
                                              rotationSpeed * Time::DeltaTime()));
}

}  // namespace kemudi
