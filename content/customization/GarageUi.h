#pragma once
// The garage screens of the main menu: the tab bar, built-in liveries, the gallery
// livery with its file chooser, rim models and colour, the mod panels with their buttons
// on the shown vehicle, and the menu camera that orbits the vehicle or the character.
namespace kemudi {
class MenuManager;
class Scene;
class Transform;
}  // namespace kemudi

namespace kemudi::content {

// Fills the menu's garage panel; dialogs go on the canvas.
void BuildCustomizationGarage(Scene& scene, MenuManager& menu, Transform& garage, Transform& canvas,
                              bool setupAds);

}  // namespace kemudi::content
