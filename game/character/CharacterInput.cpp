#include "game/character/CharacterInput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "game/character/CharacterController.h"
#include "game/input/GameInput.h"
#include "net/views/NetworkView.h"

namespace kemudi {

void CharacterInput::Awake() {
    // The driver rides in its vehicle's network view when it has none of its own.
    if (!networkView) networkView = GetComponentInParent<net::NetworkView>();
    if (!characterController) characterController = GetComponent<kemudi::CharacterController>();
}

void CharacterInput::FixedUpdate() {
    const std::string gameType = prefs::GameType.Get();
    const bool online = gameType == "Online";
    if (!online && gameType != "Offline") return;
    if (!online || (networkView && networkView->IsMine())) {
        Steer = Input::GetAxis("HorizontalJoystick");
        Accell = Input::GetAxis("VerticalJoystick");
        Jump = GameInput::Jump;
    }
    if (!characterController) return;
    characterController->steer = Steer;
    characterController->accel = Accell;
    characterController->jump = Jump;
}

void CharacterInput::Describe(StateWriter& w) const {
    w.Field("Steer", Steer);
    w.Field("Accell", Accell);
    w.Field("Jump", Jump);
}

}  // namespace kemudi
