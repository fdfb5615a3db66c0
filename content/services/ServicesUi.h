#pragma once
// The outside services' screens: the services object with the update offer, the
// promotion popup and the notification question (it outlives scene loads), and the
// account's name label, name dialog and panels of the main menu.
#include "engine/core/Transform.h"

namespace kemudi {
class AccountManager;
class MenuManager;
class ServicesManager;
}  // namespace kemudi

namespace kemudi::content {

ServicesManager& BuildServicesManager();
// Puts the account's parts on the menu canvas; the name label and button on `home`.
AccountManager& BuildAccountUi(MenuManager& menu, Transform& canvas, Transform& home);
// The gamepad panel, opened from a button in the settings box.
void BuildGamepadSettings(Transform& canvas, Transform& settingsBox);

}  // namespace kemudi::content
