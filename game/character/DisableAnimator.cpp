/*
 * Switches off the Animator on its own object when it awakes in the scene named "Play", and does
 * nothing elsewhere.
 */
#include "game/character/DisableAnimator.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace kemudi {

void DisableAnimator::Awake() {
    if (SceneManager::ActiveSceneName() != "Play") return;
    if (auto* animator = GetComponent<Animator>()) animator->SetEnabled(false);
}

}  // namespace kemudi
