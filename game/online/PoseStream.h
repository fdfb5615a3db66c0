#pragma once
// What the vehicle and character streams share: checking a received pose and pulling a
// copy toward it each physics step (glide within 10 m, jump beyond).
#include "engine/math/Math.h"

namespace kemudi {

class Transform;

namespace PoseStream {

inline constexpr float kSnapDistance = 10.0f;  // metres
inline constexpr float kPullRate = 4.0f;       // share of the way per second
// No place in the world lies farther out; a value beyond is not a pose.
inline constexpr float kMaxCoordinate = 100000.0f;

// Null when the pose is sound (the rotation is then made exactly unit length), else why not.
const char* Check(const Vec3& position, Quat& rotation);
bool InRange(float v, float lo, float hi);
void Pull(Transform& t, const Vec3& targetPosition, const Quat& targetRotation, float dt);

}  // namespace PoseStream

}  // namespace kemudi
