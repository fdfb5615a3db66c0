#pragma once
// The screens of character mode: the walking controls beside a driving panel, and the
// character choice in the menu.
namespace kemudi {
class ButtonManager;
class GameObject;
class MenuManager;
class Transform;
}  // namespace kemudi

namespace kemudi::content {

// On a driving screen: the walking camera on the rig and the walking keys beside the
// driving keys (each added once), the walking panel ("CharacterController": joystick,
// camera pad, jump, ride and dance buttons), the walk button on the driving panel, and
// the hub's wiring of all of them and of the minimap (built before, with the shell).
void AddCharacterControls(ButtonManager& hub, Transform& canvas, GameObject& drivingPanel,
                          GameObject& rig, GameObject& keyboard);

// In the menu's character panel: the preview beside the showroom vehicle, the arrows,
// select and buy.
void AddCharacterMenu(Transform& panel, MenuManager& menu);

}  // namespace kemudi::content
