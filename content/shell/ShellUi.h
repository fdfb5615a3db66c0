#pragma once
// The app shell's screens, built by code: the loading overlay that outlives scene
// loads, and the panels the menu and the drive share.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace kemudi {
class Button;
class Image;
class KeyboardNavigation;
class Scene;
class LoadingManager;
class Text;
class UIHeader;
class UIThemeManager;
namespace Ui {
struct Theme;
}
}  // namespace kemudi

namespace kemudi::content {

// The loading overlay with its progress circle, labels, full-screen fade and the
// advertising object, on one root object the LoadingManager keeps across loads.
LoadingManager& BuildLoadingManager(bool setupAds);

// The settings dialogs' rows into a dialog box, their components on `host`: an object
// that is active from the start, so stored settings apply when the scene loads, not
// when the dialog first opens. Each returns the dialog's save button.
Button& BuildGraphicsSettings(Transform& box, GameObject& host);
Button& BuildAudioSettings(Transform& box, GameObject& host);

// The drive's teleport dialog and minimap; `destinations` holds the six named places.
// The drive's shell screens; their keyboard navigation is returned for the panels beside
// the drive to join.
KeyboardNavigation& BuildPlayShell(Scene& scene, GameObject* destinations);

// Keyboard navigation of the screen under `root`, with its focus frame on a canvas of
// its own; the caller names the dialogs and the way back.
KeyboardNavigation& AddKeyboardNavigation(GameObject& root);

// The theme: registered once as the resource "UIThemeConfig"; a scene builder opens a
// theme manager, names its buttons' roles while it builds, and closes it, which styles
// them all (the builder is the theme's editing tool). In between, every widget the
// builder makes takes its colours, sprites, fonts and sizes from the theme. A builder
// called by a scene's builder may open and close it again; the outermost pair counts.
const char* BuiltinThemeText();
void RegisterUiTheme();
// Puts the theme file at `path` in the built-in one's place; false, with the reason in
// `error`, when it cannot be read or has a line the theme does not take.
bool UseUiThemeFile(const std::string& path, std::string& error);
enum class ThemeRole { Navbar, Sidebar, Main, Arrow };
UIThemeManager& BeginTheme();
Button& Themed(Button& button, ThemeRole role);
UIHeader& ThemedHeader(GameObject& host, Image* strip, Text* title, Button* yes, Button* no);
void EndTheme();
// Lists filled at run time (rooms, players, pictures) make their rows after the screen's
// builder closed the theme. KeepTheme, called inside the builder, keeps its defaults;
// InTheme runs a row maker with them and puts the ones before back.
std::shared_ptr<const Ui::Theme> KeepTheme();
void InTheme(const std::shared_ptr<const Ui::Theme>& theme, const std::function<void()>& make);

}  // namespace kemudi::content
