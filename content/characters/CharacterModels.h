#pragma once
// The character models of "Character/" (four people of different build and colours, each
// jointed to walk, sit at the wheel and dance), the animator they share, and the sounds
// of their steps.
#include <memory>
#include <vector>

namespace kemudi {
class AnimatorController;
class AudioClip;
}  // namespace kemudi

namespace kemudi::content {

// States "Idle", "Walk", "Jump", "Drive", "Dance 1" .. "Dance 3"; parameters "speed",
// "steer", "jump", "DriveBike".
std::shared_ptr<const AnimatorController> CharacterAnimator();
inline constexpr int kDanceCount = 3;
// Four footsteps on tarmac, each a little different.
const std::vector<std::shared_ptr<AudioClip>>& FootstepClips();
void RegisterCharacterTemplates();

}  // namespace kemudi::content
